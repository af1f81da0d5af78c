// How many rows of a board an export wrote or an import stored: its
// entries and the rows of each side table, and how a command's closing
// line tells them. A plain value type.
#pragma once

#include <cstdint>
#include <string>

#include "store/side_table_copy.h"

namespace vorel::operators {

struct BoardRows {
  std::int64_t entries = 0;
  std::int64_t hidden = 0;
  std::int64_t bans = 0;
  std::int64_t origins = 0;
  std::int64_t moderators = 0;
  std::int64_t moderation_log = 0;

  std::int64_t& of(store::SideTable table);
};

// "6 entries" without side rows, else "6 entries, 2 hidden entries, 4
// bans and 6 entry origins", and ", 1 moderators, 9 moderation log
// records" after that when there are any.
std::string RowsText(const BoardRows& rows);

}  // namespace vorel::operators
