// Reading a page of the board's listing (entries by ORDER1, then ID) without
// walking the index from the top: every `stride`-th entry's place is kept
// per database (an anchor), and a page is read from the nearest anchor
// before it. Anchors stay good across table versions while the only changes
// were new rows (their places then shift by the new rows before them, which
// are few and found by ID) and are found afresh, in one walk of the index,
// after a delete, a new ORDER1 or ID, or too many new rows. Thread-safe:
// threads that find a database's anchors stale while another walks the
// index for them wait for that walk instead of making their own. The reads
// run on the caller's connection, in its read transaction.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/recordset.h"
#include "store/table_version.h"

namespace vorel::store {

class ListingAnchors {
 public:
  static constexpr std::int64_t kDefaultStride = 1024;

  // The one the board uses.
  static ListingAnchors& Instance();

  // Anchors every `stride` entries, found afresh once more than `max_new_rows`
  // rows are new since they were found. For tests and benchmarks; forgets
  // the anchors kept so far.
  void Configure(std::int64_t stride, std::int64_t max_new_rows);

  // Opens `rows` on up to `count` entries of the listing from position
  // `skipped` (0 for the first entry), all columns in the table's order.
  // `version` is the table's version read in the same read transaction;
  // without one the listing is walked from the top.
  // REQUIRES: a read transaction under way on `db`. Throws DatabaseError.
  void OpenPage(db::Connection& db, const std::optional<TableVersion>& version,
                std::int64_t skipped, std::int64_t count, db::Recordset& rows);

  // How many entries of the listing stand before the entry whose ORDER1 is
  // `order1` (not null) and whose ID is `id`: counted from the nearest
  // anchor before it. `version` as for OpenPage.
  // REQUIRES: a read transaction under way on `db`. Throws DatabaseError.
  std::int64_t EntriesBefore(db::Connection& db, const std::optional<TableVersion>& version,
                             const std::string& order1, std::int64_t id);

  // How many times anchors were found afresh, for tests.
  std::int64_t builds() const;
  // For tests: how many threads wait for another's walk of the index, and
  // a call made by a thread just before it walks the index (none: nothing).
  std::int64_t waiting() const;
  void SetBuildObserver(std::function<void()> observer);

 private:
  struct Anchor {
    std::int64_t position;  // entries before it in the listing when found
    std::string order1;
    std::int64_t id;
  };
  struct Anchors {
    std::int64_t stamp = 0;
    std::int64_t version = 0;
    std::int64_t reorders = 0;
    std::int64_t entries = 0;
    std::int64_t largest_id = 0;
    std::vector<Anchor> anchors;  // by position
  };

  // A database's anchors, and whether a thread is walking the index for it.
  struct Slot {
    std::shared_ptr<const Anchors> kept;
    bool building = false;
  };

  // Whether `kept` serves `version` (nothing but at most `max_new_rows` new
  // rows since); sets `new_rows`. Reads on `db`.
  static bool Serves(db::Connection& db, const Anchors& kept, const TableVersion& version,
                     std::int64_t max_new_rows, std::int64_t& new_rows);
  // Anchors that serve `version`: the kept ones, those of a walk another
  // thread makes meanwhile, or found afresh by this thread.
  std::shared_ptr<const Anchors> AnchorsFor(db::Connection& db, const TableVersion& version,
                                            std::int64_t max_new_rows, std::int64_t& new_rows);
  std::shared_ptr<const Anchors> Build(db::Connection& db, const TableVersion& version) const;

  mutable std::mutex mu_;
  std::int64_t stride_ = kDefaultStride;        // guarded by mu_
  std::int64_t max_new_rows_ = kDefaultStride;  // guarded by mu_
  std::condition_variable walked_;              // a walk of the index has ended
  // Slots are never erased, so a reference to one outlives the lock.
  std::map<std::string, Slot, std::less<>> by_location_;  // guarded by mu_
  std::int64_t builds_ = 0;                               // guarded by mu_
  std::int64_t waiting_ = 0;                              // guarded by mu_
  std::function<void()> build_observer_;                  // guarded by mu_
};

}  // namespace vorel::store
