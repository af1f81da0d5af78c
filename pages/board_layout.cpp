/*
 * Writes the markup that surrounds a board page's cards, from counts, flags and finished texts.
 * PageText joins the pieces in page order, and they depend on that order, since one piece opens
 * table cells that a later one closes. Links carry a record cursor, while the visible labels carry
 * a page number. The same navigation bar is written above the listing and below the ranking panel.
 */
#include "pages/board_layout.h"

#include <algorithm>

namespace vorel::pages {
namespace {

std::string Whole(std::int64_t number) { return std::to_string(number); }

}  // namespace

// The table is left open for the rows of a reply card that comes first; AppendThreadSeparator or
// ListingTableClosing writes its end tag later.
std::string InitialListing(std::int64_t nextrecord) {
  if (IsFirstPage(nextrecord)) return {};
  return "<table border=0 cellpadding=0 width=400 cellspacing=0 height=90>";
}

std::string CountLine(std::int64_t entry_count, std::int64_t page_count, std::int64_t nextrecord) {
  std::string line = "<font face=Arial color=ffffff size=2>共有";
  line += Whole(entry_count);
  line += "筆留言,分成";
  line += Whole(page_count);
  line += "頁,目前在第";
  line += PageNumberText(nextrecord);
  line += "頁。</font>";
  return line;
}

std::string PageJumpListOpening() {
  return R"(<select name=jump onChange="location.href=this.options[this.selectedIndex].value;">)"
         R"(<option style="BACKGROUND-COLOR: #ffffff" value=>選擇頁次</option>)";
}

std::string PageJumpOptions(std::int64_t first, std::int64_t last) {
  std::string options;
  constexpr std::size_t kOptionBytes = 100;  // one option with numbers of up to ten digits
  // The clamp matters for a reversed range: pages 5 to 2 give a count of -2, which as size_t would
  // become huge and make reserve throw.
  options.reserve(static_cast<std::size_t>(std::max<std::int64_t>(last - first + 1, 0)) *
                  kOptionBytes);
  for (std::int64_t page = first; page <= last; ++page) {
    options += R"(<option style="BACKGROUND-COLOR: #ffffff" value=sort.asp?nextrecord=)";
    // The option's address holds the cursor, page times kEntriesPerPage, and its label the bare
    // page number.
    options += Whole(page * kEntriesPerPage);
    options += ">第";
    options += Whole(page);
    options += "頁</option>";
  }
  return options;
}

std::string PageJumpListClosing() { return "</select>"; }

std::string PageJumpList(std::int64_t nextrecord, std::int64_t page_count) {
  const std::int64_t current = CurrentPage(nextrecord);
  std::string list = PageJumpListOpening();
  // With 5 pages and page 3 current, the two ranges are 1 to 2 and 4 to 5; on page 1 the first
  // range is 1 to 0 and adds nothing. A current page outside 1 to page_count has no option to
  // leave out, and splitting there could offer pages past the last one.
  if (current >= 1 && current <= page_count) {
    list += PageJumpOptions(1, current - 1);
    list += PageJumpOptions(current + 1, page_count);
  } else {
    list += PageJumpOptions(1, page_count);
  }
  list += PageJumpListClosing();
  return list;
}

// The flag `thread_continues` changes only where border=0 stands inside the next image's tag;
// links and page numbers are the same either way.
std::string NavigationBar(std::int64_t nextrecord, bool has_next_page, bool thread_continues) {
  const std::string next_target = Whole(NextTarget(nextrecord));
  const std::string next_page = PageNumberText(NextTarget(nextrecord));
  std::string bar;
  if (IsFirstPage(nextrecord)) {
    if (!has_next_page) return bar;
    bar += "<center>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    bar += "<a href=sort.asp?nextrecord=";
    bar += next_target;
    bar += ">";
    bar += thread_continues ? "<img src=next.gif alt=到第" : "<img src=next.gif border=0 alt=到第";
    bar += next_page;
    bar += thread_continues ? "頁 border=0></a></center>" : "頁></a></center>";
    return bar;
  }
  bar += "<center><a href=sort.asp?nextrecord=";
  bar += Whole(BackTarget(nextrecord));
  bar += ">";
  bar += "<img src=back.gif border=0 alt=到第";
  bar += PageNumberText(BackTarget(nextrecord));
  if (!has_next_page) {
    bar += "頁></a></center>";
    return bar;
  }
  bar += "頁></a>";
  bar += "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=sort.asp?nextrecord=";
  bar += next_target;
  bar += ">";
  bar += thread_continues ? "<img border=0 src=next.gif alt=到第"
                          : "<img src=next.gif border=0 alt=到第";
  bar += next_page;
  bar += "頁></a></center>";
  return bar;
}

std::string ContinuationNotice(std::int64_t nextrecord) {
  std::string notice = "<font color=#c1FFFF size=2>此留言話題未完,請看<a href=sort.asp?nextrecord=";
  notice += Whole(NextTarget(nextrecord));
  notice += ">";
  notice += "<font color=#c1FFFF size=2>下一頁</a></font>";
  return notice;
}

std::string ListingTableOpening() {
  return "<table border=0 width=600 cellpadding=0 cellspacing=0><tr><td width=600>";
}

// Ends the table that the last card left open. The outer cell from ListingTableOpening stays open,
// and on a board page ListingClosing ends it.
std::string ListingTableClosing(std::string_view depth_colour) {
  std::string text = "<tr><td colspan=9 width=300 valign=top align=center>";
  text += "<img border=0 src=dn_b.gif width=430 height=16 bgcolor=";
  text += depth_colour;
  text += "></td></tr></table><p></p>";
  return text;
}

std::string ListingTable(std::string_view listing, std::string_view depth_colour) {
  std::string text = ListingTableOpening();
  text += listing;
  text += ListingTableClosing(depth_colour);
  return text;
}

std::string ListingOpening(const BoardLayout& layout) {
  std::string text = NavigationBar(layout.nextrecord, layout.has_next_page, layout.thread_continues);
  text += ListingTableOpening();
  return text;
}

std::string ListingClosing(const BoardLayout& layout) {
  std::string text = ListingTableClosing(layout.depth_colour);
  // Must come before the closing td, so the notice stands in the listing's cell under the last
  // card and not in the gap beside the panel.
  if (layout.thread_continues) text += ContinuationNotice(layout.nextrecord);
  text += "</td><td>&nbsp;</td>";
  text +=
      R"(<td width=400 valign=top bgcolor=999999 align=center style="border: 1 solid #000000">)";
  return text;
}

// Starts inside the panel cell that ListingClosing opened, and ends that cell and the tables
// around it before the second navigation bar.
std::string PanelClosing(const BoardLayout& layout) {
  std::string text = "<br><font color=#c1FFFF size=2>魔教十大長老";
  text += "</font>";
  text += layout.ranking;
  text += "</td></tr></table></td></tr></table></table>";
  text += NavigationBar(layout.nextrecord, layout.has_next_page, layout.thread_continues);
  return text;
}

std::string PageText(const BoardLayout& layout) {
  std::string text = ListingOpening(layout);
  text += layout.listing;
  text += ListingClosing(layout);
  text += layout.page_jump_list;
  text += PanelClosing(layout);
  return text;
}

std::string CreditFooter() { return "Powered by vorel<br></p></body></html>"; }

}  // namespace vorel::pages
