/*
 * Gives write access to a row counter by its side table, and words the counters as one phrase that
 * grows as far as there are rows to tell of.
 */
#include "operators/board_rows.h"

namespace vorel::operators {

std::int64_t& BoardRows::of(store::SideTable table) {
  switch (table) {
    case store::SideTable::kHidden:
      return hidden;
    case store::SideTable::kBans:
      return bans;
    case store::SideTable::kModerators:
      return moderators;
    case store::SideTable::kModerationLog:
      return moderation_log;
    // Leaves the switch for the return below it, so origins is also the answer for a value outside
    // the enum.
    case store::SideTable::kOrigins:
      break;
  }
  return origins;
}

std::string RowsText(const BoardRows& rows) {
  std::string text = std::to_string(rows.entries) + " entries";
  if (rows.hidden == 0 && rows.bans == 0 && rows.origins == 0 && rows.moderators == 0 &&
      rows.moderation_log == 0) {
    return text;
  }
  // One nonzero side count brings in all three: 6 entries with 2 bans alone read "6 entries, 0
  // hidden entries, 2 bans and 0 entry origins".
  text += ", " + std::to_string(rows.hidden) + " hidden entries, " + std::to_string(rows.bans) +
          " bans and " + std::to_string(rows.origins) + " entry origins";
  if (rows.moderators == 0 && rows.moderation_log == 0) return text;
  return text + ", " + std::to_string(rows.moderators) + " moderators, " +
         std::to_string(rows.moderation_log) + " moderation log records";
}

}  // namespace vorel::operators
