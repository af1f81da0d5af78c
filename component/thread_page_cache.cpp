/*
 * Stores and finds rendered thread pages in kept memory under a key made of the table's version,
 * the entry and the database's location.
 */
#include "component/thread_page_cache.h"

#include <array>

namespace vorel::component {
namespace {

// The location comes last because it may hold colons itself; the numbers before it cannot, so two
// different sets of parts never give the same key.
std::string ThreadKey(const std::string& location, const store::TableVersion& version,
                      std::int64_t id) {
  return "thread:" + std::to_string(version.stamp) + ":" + std::to_string(version.version) + ":" +
         std::to_string(id) + ":" + location;
}

}  // namespace

SharedText FindThreadPage(const std::string& location, const store::TableVersion& version,
                          std::int64_t id, KeptMemory& memory) {
  // One slot, matching the single text that KeepThreadPage stores.
  std::array<SharedText, 1> texts;
  if (!memory.Find(ThreadKey(location, version, id), texts)) return nullptr;
  return std::move(texts[0]);
}

void KeepThreadPage(const std::string& location, const store::TableVersion& version,
                    std::int64_t id, const SharedText& page, KeptMemory& memory) {
  KeptMemory::Parts parts;
  parts.texts = {page};
  memory.Keep(ThreadKey(location, version, id), std::move(parts));
}

}  // namespace vorel::component
