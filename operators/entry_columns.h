// The thirteen columns of the message table `sort` by name, in the table's
// own order (the order of a select of all columns), with the kind of value
// each holds; the statements that read every entry and write one whole.
// The export writes and the import reads entries by these names. Constants.
#pragma once

#include <array>
#include <string_view>

#include "host/value.h"

namespace vorel::operators {

enum class ColumnKind { kWholeNumber, kText, kDate };

struct EntryColumn {
  std::string_view name;
  ColumnKind kind;
};

inline constexpr std::array<EntryColumn, 13> kEntryColumns = {{
    {"ID", ColumnKind::kWholeNumber},
    {"NAME", ColumnKind::kText},
    {"MAIL", ColumnKind::kText},
    {"TOPIC", ColumnKind::kText},
    {"MESSAGE", ColumnKind::kText},
    {"ORDER1", ColumnKind::kText},
    {"ORDER2", ColumnKind::kWholeNumber},
    {"ORDER3", ColumnKind::kWholeNumber},
    {"ADDDATE", ColumnKind::kDate},
    {"LINE", ColumnKind::kText},
    {"EXPER", ColumnKind::kWholeNumber},
    {"PRO", ColumnKind::kText},
    {"ICQ", ColumnKind::kWholeNumber},
}};

// One entry: its values in the order of kEntryColumns.
using Entry = std::array<Value, kEntryColumns.size()>;

// Every entry in the board's order (ORDER1, one without it first, then ID:
// the listing's order, which an index of each engine gives), all columns.
inline constexpr std::string_view kSelectEveryEntry =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort ORDER BY ORDER1 NULLS FIRST, ID";
// One entry with every column given, its ID too, then NAME and MAIL again.
// Into the rows' own table, so a value given as null stays null (through
// the view a null ORDER2, ORDER3 or ADDDATE takes the column's default);
// the row holds EXPER as of its poster's raises so far.
inline constexpr std::string_view kInsertWholeEntry =
    "INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, "
    "LINE, EXPER, PRO, ICQ, RAISED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "(SELECT coalesce(max(RAISES), 0) FROM sort_posters WHERE NAME = ? AND MAIL = ?))";

}  // namespace vorel::operators
