#include "operators/board_rows.h"

namespace vorel::operators {

std::int64_t& BoardRows::of(store::SideTable table) {
  switch (table) {
    case store::SideTable::kHidden:
      return hidden;
    case store::SideTable::kBans:
      return bans;
    case store::SideTable::kOrigins:
      break;
  }
  return origins;
}

std::string RowsText(const BoardRows& rows) {
  std::string text = std::to_string(rows.entries) + " entries";
  if (rows.hidden == 0 && rows.bans == 0 && rows.origins == 0) return text;
  return text + ", " + std::to_string(rows.hidden) + " hidden entries, " +
         std::to_string(rows.bans) + " bans and " + std::to_string(rows.origins) + " entry origins";
}

}  // namespace vorel::operators
