// The thirteen columns of the message table `sort` by name, in the table's
// own order (the order of a select of all columns), with the kind of value
// each holds; the statement that reads every entry.
// The export writes and the import reads entries by these names. Constants.
#pragma once

#include <array>
#include <string_view>

#include "base/value.h"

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
}  // namespace vorel::operators
