// The board pages this process has rendered, kept per database, table
// version and cursor, so a page is worked out once per state of the table.
// Bounded: the least recently used pages go first once kMaxPages pages or
// kMaxBytes of text are kept. Thread-safe; pages are shared read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "store/table_version.h"

namespace vorel::component {

// What a board page writes after its head.
struct RenderedBoard {
  std::string count_line;
  std::string page_text;  // with the footer
};

class BoardPageCache {
 public:
  static constexpr std::size_t kMaxPages = 512;
  static constexpr std::size_t kMaxBytes = 48u << 20;

  static BoardPageCache& Instance();

  std::shared_ptr<const RenderedBoard> Find(const std::string& location,
                                            const store::TableVersion& version,
                                            std::int64_t nextrecord);
  void Keep(const std::string& location, const store::TableVersion& version,
            std::int64_t nextrecord, std::shared_ptr<const RenderedBoard> page);
  void Clear();

 private:
  using Key = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;
  struct Slot {
    std::shared_ptr<const RenderedBoard> page;
    std::list<Key>::iterator use;
  };

  std::mutex mu_;
  std::map<Key, Slot> pages_;  // guarded by mu_
  std::list<Key> uses_;        // most recent first; guarded by mu_
  std::size_t bytes_ = 0;      // guarded by mu_
};

}  // namespace vorel::component
