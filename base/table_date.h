// The dates the board reads, as ADDDATE holds them: the table's own form
// "YYYY-MM-DD HH:MM:SS" (the board's local time), and the legacy table's
// from its CSV, where mdb-export writes "MM/DD/YY HH:MM:SS" by default (the
// year may have four digits). Two-digit years are read as strptime's %y
// reads them: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068. The
// import and the feed read dates with it. Pure function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// nullopt for any other text, or a date or time that doesn't exist.
std::optional<std::string> TableDateOf(std::string_view legacy);

}  // namespace vorel
