// The page of one thread, "sortthread.asp?id=ID": the board's head (its
// pop-up script reloads this page), a link to the board page that holds
// the thread and one to the search, then every entry of the thread as the
// board shows it (cards, levels, stars, placeholders), each card after an
// anchor <a name="eID"></a>. Each card stands in a table of its own so that
// its anchor stands where the card does. Pure function; any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "pages/message_card.h"
#include "store/message_row.h"

namespace vorel::pages {

struct ThreadPageInput {
  std::int64_t id = 0;                  // the entry asked for
  std::vector<store::MessageRow> rows;  // the thread, in the board's order
  std::set<std::int64_t> hidden;        // IDs among them that are hidden
  std::int64_t board_nextrecord = 30;   // the board page that holds the thread
  bool links_search = true;
};

// The whole page, head to footer.
std::string ThreadPage(const ThreadPageInput& input, const ReplyCardSettings& reply_card);

// "sortthread.asp?id=ID#eID": the place of entry `id` on its thread's page.
std::string ThreadPlaceAddress(std::int64_t id);

}  // namespace vorel::pages
