// The dates of a legacy table's CSV as ADDDATE holds them: mdb-export
// writes "MM/DD/YY HH:MM:SS" by default (the year may have four digits) and
// "YYYY-MM-DD HH:MM:SS" with -D '%Y-%m-%d %H:%M:%S'; the table holds
// "YYYY-MM-DD HH:MM:SS", the board's local time. Two-digit years are read
// as strptime's %y reads them: 69 to 99 are 1969 to 1999, 00 to 68 are 2000
// to 2068. Pure function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel::operators {

// nullopt for any other text, or a date or time that doesn't exist.
std::optional<std::string> TableDateOf(std::string_view legacy);

}  // namespace vorel::operators
