// Expected texts of the thread and search pages for tests, joined from
// their fixed fragments copied here one by one (beside the board's, in
// expected_board_text.h), every inserted value given by the test as the page
// must show it. Never built with the page builders. Header-only; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "pages/testing/expected_board_text.h"

namespace vorel::pages::testing {

inline const std::string kSearchHeadLinkText =
    R"~(<link rel="search" type="application/opensearchdescription+xml" href="/opensearch.xml" title="ZENTAK 留言版">)~";
inline const std::string kBoardSearchBoxText =
    R"~(<form method=get action=sortsearch.asp style="margin: 4px 0 0 0"><input type=search name=q size=24 maxlength=200 title="搜尋留言: search the board"><input type=submit value="搜尋 Search"></form>)~";
inline const std::string kSearchPageLinkText =
    R"~(<a href=sortsearch.asp><font color=#c1FFFF size=2>搜尋留言: search the board</font></a>)~";

// ---- the thread page ------------------------------------------------------------

inline std::string ExpectedAnchor(std::int64_t id) {
  return "<a name=\"e" + std::to_string(id) + "\"></a>";
}
// What stands before a reply's card: the table before it closed, its
// anchor, its own table.
inline std::string ExpectedReplyOpening(std::int64_t id, bool first = false) {
  return std::string(first ? "" : "</table>") + ExpectedAnchor(id) +
         "<table border=0 cellpadding=0 width=400 cellspacing=0 height=90>";
}

inline std::string ExpectedThreadLinks(const std::string& nextrecord, const std::string& page,
                                       bool with_search) {
  std::string links = "<p><a href=sort.asp?nextrecord=" + nextrecord +
                      "><font color=#c1FFFF size=2>回到留言版第" + page + "頁: back to page " +
                      page + " of the board</font></a>";
  if (with_search) links += "&nbsp;&nbsp;&nbsp;&nbsp;" + kSearchPageLinkText;
  return links + "</p>";
}

inline std::string ExpectedThreadPage(std::int64_t id, const std::string& links,
                                      const std::string& listing, const std::string& depth_colour,
                                      bool with_search = true) {
  return ExpectedHeadWith(ExpectedScriptFor("sortthread.asp?id=" + std::to_string(id)),
                          with_search ? kSearchHeadLinkText : "", "") +
         links + "<table border=0 width=600 cellpadding=0 cellspacing=0><tr><td width=600>" +
         listing +
         "<tr><td colspan=9 width=300 valign=top align=center><img border=0 src=dn_b.gif "
         "width=430 height=16 bgcolor=" +
         depth_colour + "></td></tr></table><p></p></td></tr></table>" + links + kFooter;
}

// ---- the search page --------------------------------------------------------------

// `typed_attr`: the box's value as the page writes it, with its quotes.
inline std::string ExpectedSearchHead(const std::string& typed_attr) {
  return ExpectedHeadWith(ExpectedScript("30"), kSearchHeadLinkText, "") +
         R"~(<form method=get action=sortsearch.asp><font color=#c1FFFF size=2>搜尋留言: search the board</font> <input type=search name=q size=40 maxlength=200 value=)~" +
         typed_attr +
         R"~( autofocus><input type=submit value="搜尋 Search"><br><font color=#c1FFFF size=1>每個詞都要找到；"…" 找整句；name: 找作者，line: 找病例類別: every word must be found; "…" finds a phrase; name: looks in the author, line: in the category.</font></form>)~";
}

// `said`: "找到2筆留言: 2 entries found." and the like.
inline std::string ExpectedHitCount(const std::string& said) {
  return "<p><font face=Arial color=ffffff size=2>" + said + "</font></p>";
}

// Every field as the card must show it, marks and all.
struct HitText {
  std::string topic;
  std::string adddate;
  std::string name;
  std::string line;
  std::string message;
  std::int64_t id = 0;
};

inline std::string ExpectedHitCard(const HitText& h) {
  const std::string id = std::to_string(h.id);
  return std::string(
             R"~(<table border=0 cellpadding=2 width=600 cellspacing=0 style="border: 1 solid #000000"><tr><td bgcolor=#CAE2FF><font size=2>主題：)~") +
         h.topic +
         R"~(</font></td><td bgcolor=#CAE2FF align=right><font color=#000000 size=1 face=Arial>)~" +
         h.adddate + R"~(</font></td></tr><tr><td bgcolor=#CAE2FF><font size=2>作者：)~" + h.name +
         R"~(</font></td><td bgcolor=#CAE2FF align=right><font size=2>病例類別：)~" + h.line +
         R"~(</font></td></tr><tr><td colspan=2 bgcolor=#FFFAE6><font color=#000000 size=2 face=Arial>)~" +
         h.message +
         R"~(</font></td></tr><tr><td colspan=2 bgcolor=#FFFAE6 align=right><a href="sortthread.asp?id=)~" +
         id + "#e" + id +
         R"~("><font color=#0000ff size=2>看整個討論串: see the whole thread</font></a></td></tr></table><p></p>)~";
}

// `encoded`: the query URL-encoded; empty targets: no such link.
inline std::string ExpectedSearchPageLinks(const std::string& encoded, const std::string& back,
                                           const std::string& next) {
  std::string links = "<p><center>";
  if (!back.empty()) {
    links += "<a href=\"sortsearch.asp?q=" + encoded + "&amp;nextrecord=" + back +
             "\"><font color=#c1FFFF size=2>上一頁: previous page</font></a>";
  }
  if (!back.empty() && !next.empty()) links += "&nbsp;&nbsp;&nbsp;&nbsp;";
  if (!next.empty()) {
    links += "<a href=\"sortsearch.asp?q=" + encoded + "&amp;nextrecord=" + next +
             "\"><font color=#c1FFFF size=2>下一頁: next page</font></a>";
  }
  return links + "</center></p>";
}

inline const std::string kSearchPageEnd =
    std::string(
        R"~(<p><a href=sort.asp?nextrecord=30><font color=#c1FFFF size=2>回到留言版: back to the board</font></a></p>)~") +
    kFooter;

}  // namespace vorel::pages::testing
