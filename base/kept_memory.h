// One memory budget and one least-recently-used order for all the process
// keeps of its pages (board pages, gzip forms, memfds of large texts); an
// entry goes with every entry using its texts. What is kept is made by the
// platform or the host, never a module. One per process; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/shared_text.h"

namespace vorel {

class KeptMemory {
 public:
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t{128} << 20;
  // Charged to every entry besides its bytes: its key, nodes and lists.
  static constexpr std::size_t kEntryOverheadBytes = 256;

  // What one entry keeps.
  struct Parts {
    // Its own texts, charged to it.
    std::vector<SharedText> texts;
    // Texts of other entries that it holds: it goes when their entry goes.
    // One that no entry keeps becomes its own and is charged to it.
    std::vector<SharedText> uses;
    // Anything else it keeps (an in-memory file), charged `extra_bytes`.
    // Made by the host's code, which stays loaded while the process runs.
    std::shared_ptr<const void> extra;
    std::size_t extra_bytes = 0;
  };

  // The one the process's pages and host share.
  static KeptMemory& Process();

  explicit KeptMemory(std::size_t budget_bytes = kDefaultBudgetBytes);
  ~KeptMemory();
  KeptMemory(const KeptMemory&) = delete;
  KeptMemory& operator=(const KeptMemory&) = delete;

  // Whether an entry is kept under `key`. When one is, it becomes the most
  // recently used, its first own texts fill `texts` (as many as it has room
  // for) and its extra `*extra`.
  bool Find(std::string_view key, std::span<SharedText> texts = {},
            std::shared_ptr<const void>* extra = nullptr);
  // The same, with all its texts (those of other entries it holds among
  // them) in `texts`, in the order it was kept with.
  bool Find(std::string_view key, std::vector<SharedText>& texts);
  // Keeps `parts` under `key` as the most recently used entry; the least
  // recently used entries (and those using their texts) go until it fits,
  // but for the entries owning the texts it uses. False, keeping nothing,
  // when `key` is kept already or it doesn't fit beside those owners.
  bool Keep(std::string key, Parts parts);

  // Keeps at most `max_entries` entries whose keys begin with `prefix` (as
  // many open files as the process may hold); the least recently used of
  // them go first. Applies to entries kept from then on.
  void LimitEntries(std::string prefix, std::size_t max_entries);
  // Lets entries go until what is kept fits the new budget.
  void SetBudget(std::size_t bytes);
  void Clear();

  std::size_t budget() const;
  std::size_t kept_bytes() const;
  std::size_t entry_count() const;

  // What one kind of entry (the part of their keys before the first ':',
  // "board", "gzip", "file") holds and how it fared since the start.
  struct KindFigures {
    std::string kind;
    std::size_t bytes = 0;  // charged to its entries now
    std::uint64_t hits = 0, misses = 0;
    std::uint64_t evictions = 0;  // entries let go to make room (not by Clear)
  };
  // The kinds met so far, in the order first met.
  std::vector<KindFigures> figures() const;

 private:
  struct Entry;
  struct Limit {
    std::string prefix;
    std::size_t max_entries;
    std::size_t entries = 0;
  };
  using Gone = std::vector<std::unique_ptr<Entry>>;  // freed outside the lock

  // REQUIRES: mu_ held.
  Entry* OwnerOf(const std::string* text) const;
  std::size_t Settle(Entry& entry, bool link);
  std::vector<Entry*> OwnersOf(const Entry& entry) const;  // and their owners
  void Remove(Entry& entry, Gone& gone);                   // with the entries using its texts
  // The least recently used entry (of `limit`, when given) but those `kept`;
  // false when there is none.
  bool RemoveOldest(std::optional<std::size_t> limit, const std::vector<Entry*>& kept, Gone& gone);

  KindFigures& FiguresOf(std::string_view key);  // REQUIRES: mu_ held

  mutable std::mutex mu_;
  std::vector<KindFigures> kinds_;  // guarded by mu_
  std::size_t budget_;              // guarded by mu_
  std::size_t bytes_ = 0;           // guarded by mu_
  // By key, a view of the entry's own; guarded by mu_.
  std::unordered_map<std::string_view, std::unique_ptr<Entry>> entries_;
  std::list<Entry*> order_;                                  // most recent first; guarded by mu_
  std::unordered_map<const std::string*, Entry*> owner_of_;  // text -> its entry; guarded by mu_
  std::vector<Limit> limits_;                                // guarded by mu_
};

}  // namespace vorel
