#include "component/board_page_cache.h"

#include <utility>

namespace vorel::component {
namespace {

std::size_t SizeOf(const RenderedBoard& page) {
  return page.count_line.size() + page.page_text.size();
}

}  // namespace

BoardPageCache& BoardPageCache::Instance() {
  // Lives as long as the module: freed when the module is unloaded.
  static BoardPageCache cache;
  return cache;
}

std::shared_ptr<const RenderedBoard> BoardPageCache::Find(const std::string& location,
                                                          const store::TableVersion& version,
                                                          std::int64_t nextrecord) {
  std::lock_guard lock(mu_);
  auto it = pages_.find(Key(location, version.stamp, version.version, nextrecord));
  if (it == pages_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.page;
}

void BoardPageCache::Keep(const std::string& location, const store::TableVersion& version,
                          std::int64_t nextrecord, std::shared_ptr<const RenderedBoard> page) {
  const std::size_t size = SizeOf(*page);
  if (size > kMaxBytes) return;
  Key key(location, version.stamp, version.version, nextrecord);
  std::lock_guard lock(mu_);
  if (pages_.contains(key)) return;
  while (!uses_.empty() && (pages_.size() >= kMaxPages || bytes_ + size > kMaxBytes)) {
    auto oldest = pages_.find(uses_.back());
    bytes_ -= SizeOf(*oldest->second.page);
    pages_.erase(oldest);
    uses_.pop_back();
  }
  uses_.push_front(key);
  pages_.emplace(std::move(key), Slot{std::move(page), uses_.begin()});
  bytes_ += size;
}

void BoardPageCache::Clear() {
  std::lock_guard lock(mu_);
  pages_.clear();
  uses_.clear();
  bytes_ = 0;
}

}  // namespace vorel::component
