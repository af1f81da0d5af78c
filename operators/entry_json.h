// The lines of an export, each one flat JSON object: an entry is the
// thirteen columns by name in the table's order; text as UTF-8 strings,
// whole numbers as numbers, ADDDATE as the table holds it, NULL as null. A
// row of a side table is "table" (its name, as "sort_ban") and then its
// columns by name, alike. The export writes these lines and the import
// reads them. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "operators/entry_columns.h"
#include "store/side_table_copy.h"

namespace vorel::operators {

// What one line holds.
using ExportLine = std::variant<Entry, store::SideRow>;

// The entry's line, without a newline. Throws OperatorError for text that
// is not UTF-8.
std::string EntryToJson(const Entry& entry);
// The row's line, without a newline. Throws OperatorError as EntryToJson.
std::string SideRowToJson(const store::SideRow& row);

// The entry or row a line holds. Throws std::invalid_argument, saying what
// is wrong, for a line that is not one flat JSON object (a value that is an
// object or an array is refused as soon as it opens), a number beyond what
// a column holds, an unknown "table", a missing column, a column the table
// doesn't have, or a value of the wrong kind for its column: for an entry
// ID and ORDER2 whole numbers, ORDER1 text, other whole-number columns a
// whole number or null, text and ADDDATE text or null; for a side row as
// the table's columns are (store/side_table_copy.h).
ExportLine LineFromJson(std::string_view line);

}  // namespace vorel::operators
