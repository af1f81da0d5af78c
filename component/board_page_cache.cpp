#include "component/board_page_cache.h"

#include <charconv>

namespace vorel::component {
namespace {

// "board:" and the three numbers, then the location: the numbers hold no
// ':', so no two pages share a key.
std::string KeyOf(const std::string& location, const store::TableVersion& version,
                  std::int64_t nextrecord) {
  constexpr std::string_view kPrefix = "board:";
  std::string key;
  key.reserve(kPrefix.size() + 3 * 21 + location.size());
  key.append(kPrefix);
  for (const std::int64_t number : {version.stamp, version.version, nextrecord}) {
    char digits[24];
    key.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    key.push_back(':');
  }
  key.append(location);
  return key;
}

}  // namespace

std::optional<RenderedBoard> FindBoardPage(const std::string& location,
                                           const store::TableVersion& version,
                                           std::int64_t nextrecord, KeptMemory& memory) {
  std::optional<KeptMemory::Found> found = memory.Find(KeyOf(location, version, nextrecord));
  if (!found || found->texts.size() != 2) return std::nullopt;
  return RenderedBoard{std::move(found->texts[0]), std::move(found->texts[1])};
}

void KeepBoardPage(const std::string& location, const store::TableVersion& version,
                   std::int64_t nextrecord, const RenderedBoard& page, KeptMemory& memory) {
  KeptMemory::Parts parts;
  parts.texts = {page.count_line, page.page_text};
  memory.Keep(KeyOf(location, version, nextrecord), std::move(parts));
}

}  // namespace vorel::component
