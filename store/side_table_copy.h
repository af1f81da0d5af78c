// A board's side tables (hidden entries, bans, entry origins, moderators and
// the moderation log; never the moderators' sessions) row by row,
// every row with its ID: their columns, reading every row of one, writing
// one, and copying them from one board's database to another's, either
// engine to either, as `vorel copy`, a server's backup and an export with
// its import do beside the entries. An origin row goes without its
// likeness hash, which the target works out anew from the entries
// (entry_origins.h). The caller holds the target's transaction. Each call
// runs on the caller's connections and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/value.h"
#include "db/connection.h"
#include "db/recordset.h"

namespace vorel::store {

enum class SideTable { kHidden, kBans, kOrigins, kModerators, kModerationLog };

// In the order an export writes them.
inline constexpr SideTable kSideTables[] = {SideTable::kHidden, SideTable::kBans,
                                            SideTable::kOrigins, SideTable::kModerators,
                                            SideTable::kModerationLog};

// One column as the rows carry it: a whole number or text, and whether
// NULL is allowed. The first column of every side table is its ID.
struct SideColumn {
  std::string_view name;
  bool text = false;
  bool nullable = false;
};

// "sort_hidden", "sort_ban", "sort_origin", "sort_moderator",
// "sort_moderation_log".
std::string_view SideTableName(SideTable table);
std::optional<SideTable> SideTableNamed(std::string_view name);
std::span<const SideColumn> SideColumns(SideTable table);

// A row of a side table: its values in the order of SideColumns.
struct SideRow {
  SideTable table = SideTable::kHidden;
  std::vector<Value> values;
};

// Every row of one side table, by ID; none where the database lacks it.
class SideRowReader {
 public:
  // REQUIRES: `db` open, outliving this.
  SideRowReader(db::Connection& db, SideTable table);
  bool Next(SideRow& row);

 private:
  SideTable table_;
  db::Recordset rs_;
  bool open_ = false;
  bool started_ = false;
};

// Writes `row`. REQUIRES: a write transaction under way, the table made.
void InsertSideRow(db::Connection& db, const SideRow& row);

// Whether `table` has a row of that ID.
bool SideRowTaken(db::Connection& db, SideTable table, std::int64_t id);

// The rows of `table` on `db`. REQUIRES: the table there.
std::int64_t CountSideRows(db::Connection& db, SideTable table);

// Copies every row of `table` (none where `from` lacks it) into `to`,
// calling `every_1024_rows` after each 1024th (it may throw to stop);
// returns how many. REQUIRES: a write transaction under way on `to`, its
// message table made.
std::int64_t CopySideRows(db::Connection& from, db::Connection& to, SideTable table,
                          const std::function<void()>& every_1024_rows);

// After side rows were written with their IDs: the target's own numbering
// of new bans, moderators and log records goes on past them.
void MoveNumberingPast(db::Connection& to);

}  // namespace vorel::store
