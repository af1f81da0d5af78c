// The frame of a board page around its cards and ranking panel: the count
// line, the page-jump list, the navigation bars, the continuation notice,
// the page text and the credit footer. Built from values only (the cursor,
// counts, flags and the texts the card and ranking steps made). Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pages/paging.h"

namespace vorel::pages {

// The listing text a page starts with: empty on the first page, otherwise
// the opening of a thread table, since a later page may begin inside a thread.
std::string InitialListing(std::int64_t nextrecord);

// "There are so many entries in so many pages; this is page so-and-so."
std::string CountLine(std::int64_t entry_count, std::int64_t page_count, std::int64_t nextrecord);

// A select control with its prompt and one option for every page but the
// current one (CurrentPage): PageJumpListOpening, the options, then
// PageJumpListClosing.
std::string PageJumpList(std::int64_t nextrecord, std::int64_t page_count);
std::string PageJumpListOpening();
// The options of pages `first` to `last` (1, 2, ...), each of them; empty
// when `last` < `first`.
std::string PageJumpOptions(std::int64_t first, std::int64_t last);
std::string PageJumpListClosing();

// The back and next links for the page. `thread_continues` means the page's
// last entry and the next page's first one share a thread (REQUIRES:
// has_next_page when set). Empty on a first page without a next page.
std::string NavigationBar(std::int64_t nextrecord, bool has_next_page, bool thread_continues);

// "This thread goes on: see the next page."
std::string ContinuationNotice(std::int64_t nextrecord);

// What the page text is made of. The views refer to texts the caller keeps
// until PageText returns.
struct BoardLayout {
  std::int64_t nextrecord = kFirstPage;
  bool has_next_page = false;
  bool thread_continues = false;
  std::string_view listing;       // the cards, as the card step left them
  std::string_view depth_colour;  // as the page's last entry left it
  std::string_view page_jump_list;
  std::string_view ranking;  // the ranking panel's lines
};

// The cards in the board's listing table, closed by its end image in the
// last depth colour; what a thread page shows of its cards too. Its
// opening, the listing, then its closing.
std::string ListingTable(std::string_view listing, std::string_view depth_colour);
std::string ListingTableOpening();
std::string ListingTableClosing(std::string_view depth_colour);

// Everything the final write sends before the footer: ListingOpening, the
// listing, ListingClosing, the page-jump list, then PanelClosing. The three
// read the layout's other fields, never its listing or jump list.
std::string PageText(const BoardLayout& layout);
std::string ListingOpening(const BoardLayout& layout);
std::string ListingClosing(const BoardLayout& layout);
std::string PanelClosing(const BoardLayout& layout);

// The credit line and the end of the page.
std::string CreditFooter();

}  // namespace vorel::pages
