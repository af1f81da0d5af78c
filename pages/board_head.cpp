/*
 * Builds the fixed opening of a board page as one string. The pop-up script is made first, for the
 * page it has to reload, and BoardHead then places it between the title and the end of the head
 * element. One helper ends the fixed lines with CR LF, and text that already carries its line ends
 * is appended without it.
 */
#include "pages/board_head.h"

#include <initializer_list>

namespace vorel::pages {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Puts the line end after the last line too, so the next piece appended to `out` starts on a line
// of its own.
void AppendLines(std::string& out, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    out += line;
    out += kLineEnd;
  }
}

}  // namespace

// A cursor of 20 gives a script that ends its wait with location.href="sort.asp?nextrecord=20";
std::string PopupScript(std::int64_t nextrecord) {
  return PopupScriptFor("sort.asp?nextrecord=" + std::to_string(nextrecord));
}

// The script is a one-second poll: openWindow starts the first timer, and checkclose sets the next
// one for as long as the window is open, then loads the address.
std::string PopupScriptFor(std::string_view page_address) {
  std::string script;
  AppendLines(
      script,
      {
          "<SCRIPT LANGUAGE='JavaScript'>",
          "<!--",
          "var EditWin;",
          "function openWindow(aaa) {",
          R"~(EditWin = window.open(aaa,"new_win","resizable=no,scrollbars=yes,toolbar=no,location=no,directories=no,status=no,menubar=no,width=533,height=548,top=50,left=50");)~",
          R"~(window.setTimeout("checkclose()", 1000);)~",
          "}",
          "function checkclose()",
          "{if (EditWin.closed)",
      });
  // Pieced together by hand, because AppendLines would put a CR LF after each of the three pieces
  // and split the JavaScript string.
  script += R"~({location.href=")~";
  script += page_address;
  script += "\";";
  script += kLineEnd;
  AppendLines(script, {
                          "//window.location.reload();",
                          " }",
                          "else",
                          "{",
                          R"~( window.setTimeout("checkclose()", 1000);)~",
                          "}",
                          "}",
                          "function closeWindow() {",
                          "EditWin.close();",
                          "}",
                          "-->",
                          "</script>",
                      });
  return script;
}

std::string BoardHead(std::string_view popup_script, const HeadAdditions& additions) {
  std::string head;
  AppendLines(head, {
                        "<html><head><STYLE>A {",
                        "COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 10pt; FONT-STYLE: normal; "
                        "TEXT-DECORATION: none",
                        "}",
                        "A:hover {",
                        "COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 11pt; FONT-STYLE: normal; "
                        "TEXT-DECORATION: underline; TEXT-TRANSFORM: capitalize}",
                        "BODY {",
                        "FONT-FAMILY: arial; FONT-SIZE: 10pt}",
                        "</STYLE>",
                        "<title>ZENTAK 留言版</title>",
                    });
  // Without the test an empty addition would still write a CR LF, and so a blank line.
  if (!additions.after_title.empty()) AppendLines(head, {additions.after_title});
  // The script ends with its own CR LF; AppendLines would add an empty line here.
  head += popup_script;
  AppendLines(
      head,
      {
          "</head><body bgcolor=336699>",
          R"~(<table border="0" cellpadding="0" width="600" cellspacing="0" height="113">)~",
          "<tr>",
          R"~(<td width="596" height="113" align="left" background="title.png">)~"
          R"~(<img border="0" src="p.gif" style="position: absolute; left: 39; top: 32" width="49" height="54">)~"
          R"~(<a href=sortinput.asp?windows=this><img border="0" src="b_1.gif" style="position: absolute; left: 415; top: 102" width="72" height="19"></a>)~"
          R"~(<a href=talvenshow.asp?answer=no><img border="0" src="b_2.gif" style="position: absolute; left: 520; top: 102" width="72" height="19"></a></td>)~",
          "</tr></table>",
      });
  if (!additions.after_banner.empty()) AppendLines(head, {additions.after_banner});
  AppendLines(head, {"<p></p>"});
  return head;
}

}  // namespace vorel::pages
