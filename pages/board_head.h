// The head of every board page: the style sheet, the title, the pop-up
// script and the banner with its two buttons, leaving the body open. The
// script opens the entry form in a small window and reloads the board page
// it came from once that window is closed. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::pages {

// The pop-up script of the board page whose cursor is `nextrecord`: 22 lines,
// each followed by CR LF.
std::string PopupScript(std::int64_t nextrecord);
// The same script for another page of the board, `page_address` (relative,
// "sortthread.asp?id=7"), which it reloads instead.
std::string PopupScriptFor(std::string_view page_address);

// What a page may add to the head: lines after the title (each written with
// CR LF), and a line after the banner. Empty for the board page as it always was.
struct HeadAdditions {
  std::string_view after_title;
  std::string_view after_banner;
};

// The whole head around `popup_script` (as PopupScript returns it): every
// piece but the script followed by CR LF.
std::string BoardHead(std::string_view popup_script, const HeadAdditions& additions = {});

}  // namespace vorel::pages
