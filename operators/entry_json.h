// One entry as a line of JSON: an object with the thirteen columns by name
// in the table's order; text as UTF-8 strings, whole numbers as numbers,
// ADDDATE as the table holds it, NULL as null. The export writes these
// lines and the import reads them. Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "operators/entry_columns.h"

namespace vorel::operators {

// The entry's line, without a newline. Throws OperatorError for text that
// is not UTF-8.
std::string EntryToJson(const Entry& entry);

// The entry a line holds. Throws std::invalid_argument, saying what is
// wrong, for a line that is not a JSON object, lacks a column, has a column
// the table doesn't, or a value of the wrong kind for its column: ID and
// ORDER2 whole numbers, ORDER1 text; other whole-number columns a whole
// number or null, text and ADDDATE text or null.
Entry EntryFromJson(std::string_view line);

}  // namespace vorel::operators
