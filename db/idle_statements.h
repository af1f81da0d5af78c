// The prepared statements a connection keeps between uses, by their text,
// at most `capacity`: a full cache lets go of the one given back longest
// ago, so the statements in use again and again stay however many others
// ran once (a schema's hundred statements at open). `Handle` is the
// engine's statement; the caller finalizes what Put and Drain hand back.
// Used by the connection's one thread.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::db {

template <typename Handle>
class IdleStatements {
 public:
  explicit IdleStatements(std::size_t capacity) : capacity_(capacity) {}

  // An idle statement of that text, taken out of the cache; nullopt if none.
  std::optional<Handle> Take(std::string_view sql) {
    const auto it = by_text_.find(sql);
    if (it == by_text_.end()) return std::nullopt;
    const Handle handle = it->second->second;
    order_.erase(it->second);
    by_text_.erase(it);
    return handle;
  }

  // Keeps `handle` as the newest idle statement of `sql`; the one let go to
  // make room for it, if the cache was full.
  std::optional<Handle> Put(std::string sql, Handle handle) {
    std::optional<Handle> evicted;
    if (capacity_ == 0) return handle;
    if (order_.size() >= capacity_) evicted = EvictOldest();
    order_.emplace_back(std::move(sql), handle);
    by_text_.emplace(order_.back().first, std::prev(order_.end()));
    return evicted;
  }

  // Every idle statement, the cache left empty.
  std::vector<Handle> Drain() {
    std::vector<Handle> all;
    for (const auto& [sql, handle] : order_) all.push_back(handle);
    by_text_.clear();
    order_.clear();
    return all;
  }

  std::size_t size() const { return order_.size(); }

 private:
  using Order = std::list<std::pair<std::string, Handle>>;

  Handle EvictOldest() {
    const typename Order::iterator oldest = order_.begin();
    auto [first, last] = by_text_.equal_range(oldest->first);
    for (; first != last; ++first) {
      if (first->second == oldest) {
        by_text_.erase(first);
        break;
      }
    }
    const Handle handle = oldest->second;
    order_.erase(oldest);
    return handle;
  }

  const std::size_t capacity_;
  Order order_;  // oldest given back first
  std::multimap<std::string, typename Order::iterator, std::less<>> by_text_;
};

}  // namespace vorel::db
