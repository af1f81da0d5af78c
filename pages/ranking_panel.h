// The ranking step of the board page: walks the posters by experience (most
// first, then by name) and appends one ranking line per run of rows with
// the same name, at most thirty lines: level image, name and a bar as wide
// as the experience count. Pure: works on the row and the state handed in.
#pragma once

#include <cstdint>
#include <string>

#include "store/message_row.h"

namespace vorel::pages {

inline constexpr std::int64_t kRankingLines = 30;

// One ranking pass; start a fresh one for every page.
struct RankingState {
  std::string previous_name;    // the name of the last line
  std::int64_t name_count = 0;  // lines so far
  std::string ranking;          // the lines; only appended to
};

// Appends a line when the row's name differs from the previous one (exactly,
// case counts) and fewer than thirty lines stand. A null name adds nothing.
void AppendRankingLine(const store::RankingRow& row, RankingState& state);

}  // namespace vorel::pages
