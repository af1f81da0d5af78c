/*
 * Stores and looks up a page's list of pieces in the kept memory under one binary key. Both
 * functions build that key the same way, so a changed stamp, version or cursor misses instead of
 * returning another state's page.
 */
#include "component/board_page_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vorel::component {
namespace {

// A page's key: "board:", the three numbers' bytes (eight each), then the
// location. Made on the stack when it fits, as it does for every usual
// location.
class PageKey {
 public:
  PageKey(const std::string& location, const store::TableVersion& version,
          std::int64_t nextrecord) {
    constexpr std::string_view kPrefix = "board:";
    const std::int64_t numbers[] = {version.stamp, version.version, nextrecord};
    const std::size_t size = kPrefix.size() + sizeof numbers + location.size();
    // The prefix and numbers take 6 + 24 = 30 bytes, so locations up to 210 bytes stay in inline_;
    // a longer one sizes spilled_ before its address is taken.
    char* out = size <= sizeof inline_ ? inline_ : (spilled_.resize(size), spilled_.data());
    key_ = std::string_view(out, size);
    out = std::copy(kPrefix.begin(), kPrefix.end(), out);
    std::memcpy(out, numbers, sizeof numbers);
    std::copy(location.begin(), location.end(), out + sizeof numbers);
  }
  // key_ points into this object's own storage, so a copy's view would still refer to the
  // original.
  PageKey(const PageKey&) = delete;
  PageKey& operator=(const PageKey&) = delete;

  std::string_view view() const { return key_; }

 private:
  char inline_[240];
  std::string spilled_;
  std::string_view key_;
};

}  // namespace

std::optional<RenderedBoard> FindBoardPage(const std::string& location,
                                           const store::TableVersion& version,
                                           std::int64_t nextrecord, KeptMemory& memory) {
  RenderedBoard page;
  // The temporary key lives until Find returns. An entry without pieces counts as a miss.
  if (!memory.Find(PageKey(location, version, nextrecord).view(), page.pieces) ||
      page.pieces.empty()) {
    return std::nullopt;
  }
  return page;
}

void KeepBoardPage(const std::string& location, const store::TableVersion& version,
                   std::int64_t nextrecord, const RenderedBoard& page, KeptMemory& memory) {
  KeptMemory::Parts parts;
  parts.texts = page.pieces;
  memory.Keep(std::string(PageKey(location, version, nextrecord).view()), std::move(parts));
}

}  // namespace vorel::component
