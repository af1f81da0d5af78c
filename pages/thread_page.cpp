#include "pages/thread_page.h"

#include "pages/board_head.h"
#include "pages/board_layout.h"
#include "pages/hidden_card.h"
#include "pages/paging.h"
#include "pages/search_box.h"

namespace vorel::pages {
namespace {

constexpr std::string_view kCardTable =
    "<table border=0 cellpadding=0 width=400 cellspacing=0 height=90>";

std::string Anchor(std::int64_t id) { return "<a name=\"e" + std::to_string(id) + "\"></a>"; }

// "Back to page N of the board", and the search link when it is shown.
std::string ThreadLinks(const ThreadPageInput& input) {
  const std::string page = PageNumberText(input.board_nextrecord);
  std::string links = "<p><a href=sort.asp?nextrecord=";
  links += std::to_string(input.board_nextrecord);
  links += "><font color=#c1FFFF size=2>回到留言版第";
  links += page;
  links += "頁: back to page ";
  links += page;
  links += " of the board</font></a>";
  if (input.links_search) {
    links += "&nbsp;&nbsp;&nbsp;&nbsp;";
    links += kSearchPageLink;
  }
  links += "</p>";
  return links;
}

}  // namespace

std::string ThreadPlaceAddress(std::int64_t id) {
  const std::string number = std::to_string(id);
  return "sortthread.asp?id=" + number + "#e" + number;
}

std::string ThreadPage(const ThreadPageInput& input, const ReplyCardSettings& reply_card) {
  CardState cards;
  for (const store::MessageRow& row : input.rows) {
    const std::int64_t id = row.id.ToInteger().value_or(0);
    // A thread's first card opens its own table (after the separator that
    // closes the one before it, if any); every reply closes the table before
    // it and opens its own after its anchor.
    std::string before;
    if (row.order2.ToInteger() == 0) {
      before = Anchor(id);
    } else {
      before = (cards.row_counter == 0 ? "" : "</table>") + Anchor(id) + std::string(kCardTable);
    }
    if (input.hidden.contains(id)) {
      AppendCard(HiddenCardRow(row), reply_card, cards, before);
    } else {
      AppendCard(row, reply_card, cards, before);
    }
  }
  const HeadAdditions additions{.after_title = input.links_search ? kSearchHeadLink : "",
                                .after_banner = {}};
  std::string page =
      BoardHead(PopupScriptFor("sortthread.asp?id=" + std::to_string(input.id)), additions);
  const std::string links = ThreadLinks(input);
  page += links;
  page += ListingTable(cards.listing, cards.depth_colour);
  page += "</td></tr></table>";
  page += links;
  page += CreditFooter();
  return page;
}

}  // namespace vorel::pages
