// The ways a page of the board leads to its search: the head's link to the
// search's description for browsers, the small form the board head may
// carry, the search page's own box and the plain link to the search page.
// Constants and a pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::pages {

// The search page's address, relative as the board's links are.
inline constexpr std::string_view kSearchPageAddress = "sortsearch.asp";

// In a page's head: where a browser finds how to search the board.
inline constexpr std::string_view kSearchHeadLink =
    R"(<link rel="search" type="application/opensearchdescription+xml" href="/opensearch.xml" )"
    R"(title="ZENTAK 留言版">)";

// The small form under the board's banner.
inline constexpr std::string_view kBoardSearchBox =
    R"(<form method=get action=sortsearch.asp style="margin: 4px 0 0 0"><input type=search )"
    R"(name=q size=24 maxlength=200 title="搜尋留言: search the board"><input type=submit )"
    R"(value="搜尋 Search"></form>)";

// A link to the search page, in the board's light text.
inline constexpr std::string_view kSearchPageLink =
    "<a href=sortsearch.asp><font color=#c1FFFF size=2>搜尋留言: search the board</font></a>";

// The search page's box holding `typed` (as the visitor typed it), with a
// line on how words are written.
std::string SearchForm(std::string_view typed);

}  // namespace vorel::pages
