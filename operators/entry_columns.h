// The thirteen columns of the message table `sort` by name, in the table's
// own order (the order of a select of all columns), with the kind of value
// each holds. The export writes and the import reads entries by these
// names. Constants.
#pragma once

#include <array>
#include <string_view>

#include "base/value.h"
#include "store/entry_values.h"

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

// One entry: its values in the order of kEntryColumns, as the store reads
// and writes whole rows.
using Entry = store::EntryValues;
static_assert(std::tuple_size_v<Entry> == kEntryColumns.size());
}  // namespace vorel::operators
