#include "store/listing_anchors.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::store {

ListingAnchors& ListingAnchors::Instance() {
  static ListingAnchors anchors;  // let go with the module that holds it
  return anchors;
}

void ListingAnchors::Configure(std::int64_t stride, std::int64_t max_new_rows) {
  std::lock_guard lock(mu_);
  stride_ = std::max<std::int64_t>(stride, 1);
  max_new_rows_ = std::max<std::int64_t>(max_new_rows, 0);
  for (auto& [location, slot] : by_location_) slot.kept.reset();
}

std::int64_t ListingAnchors::builds() const {
  std::lock_guard lock(mu_);
  return builds_;
}

std::int64_t ListingAnchors::waiting() const {
  std::lock_guard lock(mu_);
  return waiting_;
}

void ListingAnchors::SetBuildObserver(std::function<void()> observer) {
  std::lock_guard lock(mu_);
  build_observer_ = std::move(observer);
}

// One walk of the ORDER1 index: the first entry with an ORDER1 (entries
// without one come first), then every stride-th entry after it.
std::shared_ptr<const ListingAnchors::Anchors> ListingAnchors::Build(
    db::Connection& db, const TableVersion& version) const {
  std::int64_t stride;
  {
    std::lock_guard lock(mu_);
    stride = stride_;
  }
  auto built = std::make_shared<Anchors>();
  built->stamp = version.stamp;
  built->version = version.version;
  built->reorders = version.reorders;
  built->entries = version.entries;
  built->largest_id = ReadWholeNumber(db, kSelectLargestId);
  std::int64_t position = ReadWholeNumber(db, kCountNullOrder1);
  db::Recordset rs;
  OpenForReading(rs, kSelectFirstAnchor, db, {Value(std::int64_t{0})});
  while (!rs.Eof()) {
    Anchor anchor{position, rs.Fields(0).value().ToText(), rs.Fields(1).value().AsInteger()};
    rs.Close();
    OpenForReading(rs, kSelectNextAnchor, db,
                   {Value(anchor.order1), Value(anchor.id), Value(stride - 1)});
    built->anchors.push_back(std::move(anchor));
    position += stride;
  }
  return built;
}

// Kept anchors are good while nothing but new rows came: the same
// database, no reorder, and the entries grown by exactly the rows whose ID
// is above the largest the anchors knew.
bool ListingAnchors::Serves(db::Connection& db, const Anchors& kept, const TableVersion& version,
                            std::int64_t max_new_rows, std::int64_t& new_rows) {
  if (kept.stamp != version.stamp || kept.reorders != version.reorders) return false;
  new_rows = ReadWholeNumber(db, kCountRowsAfterId, {Value(kept.largest_id)});
  return kept.entries + new_rows == version.entries && new_rows <= max_new_rows;
}

std::shared_ptr<const ListingAnchors::Anchors> ListingAnchors::AnchorsFor(
    db::Connection& db, const TableVersion& version, std::int64_t max_new_rows,
    std::int64_t& new_rows) {
  const std::string& location = db.location();
  for (;;) {
    std::shared_ptr<const Anchors> seen;
    {
      std::lock_guard lock(mu_);
      seen = by_location_[location].kept;
    }
    if (seen && Serves(db, *seen, version, max_new_rows, new_rows)) return seen;

    std::unique_lock lock(mu_);
    Slot& slot = by_location_[location];
    if (slot.kept != seen) continue;  // others' anchors came meanwhile: try them
    if (slot.building) {
      ++waiting_;
      walked_.wait(lock, [&] { return !slot.building; });
      --waiting_;
      // New anchors may serve; if none came (that walk failed, or was for
      // an older state of the table), this thread walks for itself.
      if (slot.kept != seen) continue;
    }
    slot.building = true;
    const std::function<void()> observer = build_observer_;
    lock.unlock();
    std::shared_ptr<const Anchors> built;
    try {
      if (observer) observer();
      built = Build(db, version);
    } catch (...) {
      lock.lock();
      slot.building = false;
      walked_.notify_all();
      throw;
    }
    lock.lock();
    slot.building = false;
    ++builds_;
    // A walk in an older snapshot than the kept anchors' serves its caller only.
    if (!slot.kept || slot.kept->stamp != built->stamp || slot.kept->version <= built->version) {
      slot.kept = built;
    }
    walked_.notify_all();
    new_rows = 0;
    return built;
  }
}

void ListingAnchors::OpenPage(db::Connection& db, const std::optional<TableVersion>& version,
                              std::int64_t skipped, std::int64_t count, db::Recordset& rows) {
  const auto open_from_top = [&] {
    OpenForReading(rows, kSelectPageEntries, db, {Value(count), Value(skipped)});
  };
  std::int64_t max_new_rows;
  {
    std::lock_guard lock(mu_);
    if (!version || skipped < stride_) return open_from_top();
    max_new_rows = max_new_rows_;
  }
  std::int64_t new_rows = 0;
  const std::shared_ptr<const Anchors> kept = AnchorsFor(db, *version, max_new_rows, new_rows);

  // The last anchor that can't stand after the page's first entry, however
  // many of the new rows came before it.
  const auto after = std::upper_bound(
      kept->anchors.begin(), kept->anchors.end(), skipped - new_rows,
      [](std::int64_t place, const Anchor& anchor) { return place < anchor.position; });
  if (after == kept->anchors.begin()) return open_from_top();
  const Anchor& anchor = *std::prev(after);
  std::int64_t place = anchor.position;
  if (new_rows > 0) {
    place += ReadWholeNumber(db, kCountRowsAfterIdBefore,
                             {Value(kept->largest_id), Value(anchor.order1), Value(anchor.id)});
  }
  OpenForReading(rows, kSelectPageEntriesFrom, db,
                 {Value(anchor.order1), Value(anchor.id), Value(count), Value(skipped - place)});
}

std::int64_t ListingAnchors::EntriesBefore(db::Connection& db,
                                          const std::optional<TableVersion>& version,
                                          const std::string& order1, std::int64_t id) {
  const auto count_from_top = [&] {
    return ReadWholeNumber(db, kCountNullOrder1) +
           ReadWholeNumber(db, kCountEntriesBefore, {Value(order1), Value(id)});
  };
  std::int64_t max_new_rows;
  {
    std::lock_guard lock(mu_);
    if (!version) return count_from_top();
    max_new_rows = max_new_rows_;
  }
  std::int64_t new_rows = 0;
  const std::shared_ptr<const Anchors> kept = AnchorsFor(db, *version, max_new_rows, new_rows);
  // The last anchor at or before the entry in the listing's order.
  const auto after = std::upper_bound(
      kept->anchors.begin(), kept->anchors.end(), std::pair(std::string_view(order1), id),
      [](const std::pair<std::string_view, std::int64_t>& entry, const Anchor& anchor) {
        return entry < std::pair(std::string_view(anchor.order1), anchor.id);
      });
  if (after == kept->anchors.begin()) return count_from_top();
  const Anchor& anchor = *std::prev(after);
  std::int64_t place = anchor.position;
  if (new_rows > 0) {
    place += ReadWholeNumber(db, kCountRowsAfterIdBefore,
                             {Value(kept->largest_id), Value(anchor.order1), Value(anchor.id)});
  }
  return place + ReadWholeNumber(db, kCountEntriesBetween,
                                 {Value(anchor.order1), Value(anchor.id), Value(order1), Value(id)});
}

}  // namespace vorel::store
