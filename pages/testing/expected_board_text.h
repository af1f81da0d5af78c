// Expected board texts for tests, joined from the board's fixed fragments
// copied here one by one, with every inserted value given by the test as the
// page must show it (already escaped or encoded by hand). Never built with
// the page builders themselves. Header-only; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorel::pages::testing {

// Ends the lines of the script and the head. The paging, layout, card and ranking texts hold no
// line breaks, so they must not use it.
inline const std::string kCrLf = "\r\n";

// ---- head and pop-up script -------------------------------------------------

// The script of a page that reloads `address` ("sort.asp?nextrecord=30").
inline std::string ExpectedScriptFor(const std::string& address) {
  // The raw strings need the `~` delimiter: the setTimeout lines hold a closing parenthesis
  // followed by a double quote, which would end a plain raw string early. `address` goes unescaped
  // between double quotes in the script, so it must hold no double quote or backslash.
  const std::vector<std::string> lines = {
      R"~(<SCRIPT LANGUAGE='JavaScript'>)~",
      R"~(<!--)~",
      R"~(var EditWin;)~",
      R"~(function openWindow(aaa) {)~",
      R"~(EditWin = window.open(aaa,"new_win","resizable=no,scrollbars=yes,toolbar=no,location=no,directories=no,status=no,menubar=no,width=533,height=548,top=50,left=50");)~",
      R"~(window.setTimeout("checkclose()", 1000);)~",
      R"~(})~",
      R"~(function checkclose())~",
      std::string("{") + R"~(if (EditWin.closed))~",
      std::string("{") + R"~(location.href=")~" + address + "\";",
      R"~(//window.location.reload();)~",
      R"~( })~",
      R"~(else)~",
      R"~({)~",
      R"~( window.setTimeout("checkclose()", 1000);)~",
      R"~(})~",
      R"~(})~",
      R"~(function closeWindow() {)~",
      R"~(EditWin.close();)~",
      R"~(})~",
      R"~(-->)~",
      R"~(</script>)~",
  };
  // The last line gets its line end too, so ExpectedHeadWith can go straight on with its next
  // piece.
  std::string script;
  for (const std::string& line : lines) script += line + kCrLf;
  return script;
}

inline std::string ExpectedScript(const std::string& nextrecord) {
  return ExpectedScriptFor("sort.asp?nextrecord=" + nextrecord);
}

// The head with `script`, and a line after the title and one after the
// banner where they are not empty.
inline std::string ExpectedHeadWith(const std::string& script, const std::string& after_title,
                                    const std::string& after_banner) {
  // The order is fixed: style and title, `after_title`, the script, the body's start with the
  // banner, `after_banner`, and an empty paragraph that closes the head.
  std::string head;
  for (
      const char* piece : {
          R"~(<html><head><STYLE>A {)~",
          R"~(COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 10pt; FONT-STYLE: normal; TEXT-DECORATION: none)~",
          R"~(})~",
          R"~(A:hover {)~",
          R"~(COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 11pt; FONT-STYLE: normal; TEXT-DECORATION: underline; TEXT-TRANSFORM: capitalize})~",
          R"~(BODY {)~",
          R"~(FONT-FAMILY: arial; FONT-SIZE: 10pt})~",
          R"~(</STYLE>)~",
          R"~(<title>ZENTAK 留言版</title>)~",
      }) {
    head += std::string(piece) + kCrLf;
  }
  // An empty argument leaves out the line end as well; otherwise a head without the extra line
  // would be expected to hold a blank one.
  if (!after_title.empty()) head += after_title + kCrLf;
  head += script;
  for (
      const char* piece : {
          R"~(</head><body bgcolor=336699>)~",
          R"~(<table border="0" cellpadding="0" width="600" cellspacing="0" height="113">)~",
          R"~(<tr>)~",
          R"~(<td width="596" height="113" align="left" background="title.png"><img border="0" src="p.gif" style="position: absolute; left: 39; top: 32" width="49" height="54"><a href=sortinput.asp?windows=this><img border="0" src="b_1.gif" style="position: absolute; left: 415; top: 102" width="72" height="19"></a><a href=talvenshow.asp?answer=no><img border="0" src="b_2.gif" style="position: absolute; left: 520; top: 102" width="72" height="19"></a></td>)~",
          R"~(</tr></table>)~",
      }) {
    head += std::string(piece) + kCrLf;
  }
  if (!after_banner.empty()) head += after_banner + kCrLf;
  head += std::string("<p></p>") + kCrLf;
  return head;
}

inline std::string ExpectedHead(const std::string& nextrecord) {
  return ExpectedHeadWith(ExpectedScript(nextrecord), "", "");
}

// ---- paging and layout --------------------------------------------------------

// Numbers are given as the page shows them ("1.5", "-15").
inline std::string ExpectedCountLine(const std::string& entries, const std::string& pages,
                                     const std::string& page_number) {
  // The texts go in unchecked. For 31 entries at cursor 45 they are "31", "2" and "1.5": the page
  // count is rounded up to a whole number, while the current page may be a fraction.
  return std::string(R"~(<font face=Arial color=ffffff size=2>共有)~") + entries +
         R"~(筆留言,分成)~" + pages + R"~(頁,目前在第)~" + page_number + R"~(頁。</font>)~";
}

// Target and page are both written out by the test, not worked out from each other, so a wrong
// factor in the page builder can't be repeated here. Page "2" goes with target "60".
struct JumpOption {
  std::string target;  // 30 x p
  std::string page;    // p
};

// A prompt with an empty value comes first, then the options in the order given, so the caller
// must list them in the page's order. With no options the prompt alone remains.
inline std::string ExpectedJumpList(const std::vector<JumpOption>& options) {
  std::string list =
      R"~(<select name=jump onChange="location.href=this.options[this.selectedIndex].value;"><option style="BACKGROUND-COLOR: #ffffff" value=>選擇頁次</option>)~";
  for (const JumpOption& option : options) {
    list += R"~(<option style="BACKGROUND-COLOR: #ffffff" value=sort.asp?nextrecord=)~" +
            option.target + R"~(>第)~" + option.page + R"~(頁</option>)~";
  }
  return list + R"~(</select>)~";
}

// `thread_continues` changes only where the border attribute stands. For page "2" the image ends
// in `alt=到第2頁 border=0` when the thread runs on and in `border=0 alt=到第2頁` when not. A browser
// shows both alike, but a text comparison tells them apart.
inline std::string ExpectedNextBar(const std::string& next_target, const std::string& next_page,
                                   bool thread_continues) {
  return std::string(R"~(<center>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;)~") +
         R"~(<a href=sort.asp?nextrecord=)~" + next_target + R"~(>)~" +
         (thread_continues ? R"~(<img src=next.gif alt=到第)~"
                           : R"~(<img src=next.gif border=0 alt=到第)~") +
         next_page +
         (thread_continues ? R"~(頁 border=0></a></center>)~" : R"~(頁></a></center>)~");
}

// The next half can't be shared with ExpectedNextBar: here a thread that runs on puts the border
// attribute before src, not after the alt text. At cursor 60 the arguments are "30", "1", "90" and
// "3".
inline std::string ExpectedBackNextBar(const std::string& back_target, const std::string& back_page,
                                       const std::string& next_target, const std::string& next_page,
                                       bool thread_continues) {
  return std::string(R"~(<center><a href=sort.asp?nextrecord=)~") + back_target + R"~(>)~" +
         R"~(<img src=back.gif border=0 alt=到第)~" + back_page + R"~(頁></a>)~" +
         R"~(&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=sort.asp?nextrecord=)~" +
         next_target + R"~(>)~" +
         (thread_continues ? R"~(<img border=0 src=next.gif alt=到第)~"
                           : R"~(<img src=next.gif border=0 alt=到第)~") +
         next_page + R"~(頁></a></center>)~";
}

// Takes no `thread_continues`, since the flag only touches the next link and this bar has none. At
// cursor 60 the arguments are "30" and "1".
inline std::string ExpectedBackBar(const std::string& back_target, const std::string& back_page) {
  return std::string(R"~(<center><a href=sort.asp?nextrecord=)~") + back_target + R"~(>)~" +
         R"~(<img src=back.gif border=0 alt=到第)~" + back_page + R"~(頁></a></center>)~";
}

// The link leads where the next bar's does, so both take the same target: "60" on the first page.
inline std::string ExpectedNotice(const std::string& next_target) {
  return std::string(
             R"~(<font color=#c1FFFF size=2>此留言話題未完,請看<a href=sort.asp?nextrecord=)~") +
         next_target + R"~(>)~" + R"~(<font color=#c1FFFF size=2>下一頁</a></font>)~";
}

// The same tag begins ExpectedStarterCard. A page that starts with a reply has no starter card to
// open the table, so the reply's rows need this in front.
inline const std::string kInitialListingOfLaterPage =
    R"~(<table border=0 cellpadding=0 width=400 cellspacing=0 height=90>)~";

// ExpectedPageText joins these as they are: a member left empty leaves its place empty, and an
// empty `depth_colour` leaves a bare `bgcolor=`.
struct PageTextParts {
  // Written twice, before the outer table and at the very end.
  std::string bar;
  // The cards with their separators, the last thread's table still open: ExpectedPageText closes
  // it.
  std::string listing;
  // Colours only the bar under the listing; reply cards and separators are given their own colour.
  std::string depth_colour;
  std::string notice;  // empty, or ExpectedNotice(...)
  std::string jump_list;
  std::string ranking;
};

// The row after the listing ends the last thread's table, so `listing` must not end with an
// ExpectedSeparator, which would close it first. The two closing rows aren't interchangeable: this
// one has widths 300 and 430, the separator 385 and 423.
inline std::string ExpectedPageText(const PageTextParts& parts) {
  return parts.bar +
         R"~(<table border=0 width=600 cellpadding=0 cellspacing=0><tr><td width=600>)~" +
         parts.listing + R"~(<tr><td colspan=9 width=300 valign=top align=center>)~" +
         R"~(<img border=0 src=dn_b.gif width=430 height=16 bgcolor=)~" + parts.depth_colour +
         R"~(></td></tr></table><p></p>)~" + parts.notice + R"~(</td><td>&nbsp;</td>)~" +
         R"~(<td width=400 valign=top bgcolor=999999 align=center style="border: 1 solid #000000">)~" +
         parts.jump_list + R"~(<br><font color=#c1FFFF size=2>魔教十大長老)~" + R"~(</font>)~" +
         parts.ranking + R"~(</td></tr></table></td></tr></table></table>)~" + parts.bar;
}

// Our own credit line, then the end of the page.
inline const std::string kFooter = std::string("Powered by vorel") + R"~(<br></p></body></html>)~";

// ---- cards --------------------------------------------------------------------

inline std::string ExpectedStars(int count) {
  // A count of zero or less gives an empty string.
  std::string stars;
  for (int i = 0; i < count; ++i)
    stars += R"~(<img border=0 src=poststar.gif width=11 height=12>)~";
  return stars;
}

inline const std::string kSmile = R"~(<img src=smile.gif>)~";

// The value sits in single quotes in a script call, itself inside a double-quoted attribute, so
// the caller must hand it over already URL-encoded.
inline std::string ExpectedIcqLink(const std::string& encoded_icq) {
  return std::string(R"~(<a href="Javascript:openWindow('ICQ.asp?ICQ=)~") + encoded_icq +
         R"~(')"><img border=0 src=icq.gif width=18 height=16></a>)~";
}

// Ends the open thread's table, so the next starter card can open its own. A starter card that is
// the page's first entry has none before it.
inline std::string ExpectedSeparator(const std::string& depth_colour) {
  return std::string(
             R"~(<tr><td colspan=9 width=385 valign=top align=center><img border=0 src=dn_b.gif width=423 height=16 bgcolor=)~") +
         depth_colour + R"~(></td></tr></table><p></p>)~";
}

// Every field as the card must show it.
struct CardText {
  std::string line;         // escaped (starter card only)
  std::string topic;        // escaped
  std::string adddate;      // escaped
  // The card writes a bare `href=` before it, which is why the quotes belong to the value and an
  // empty address is still two quotes.
  std::string mail_target;  // with its quotes, e.g. "\"a@b.c\"" or "\"\""
  std::string name;         // escaped
  std::string level;        // "0", "10"
  int stars = 0;
  std::string icq_cell;       // kSmile or ExpectedIcqLink(...)
  std::string pro;            // escaped
  std::string exper;          // "7"
  // Holds markup, so it must not be escaped like the other texts: a stored line break tag appears
  // as that tag.
  std::string message;        // as stored
  // The topic a second time, for the reply link's address: a topic `A&B` is `A&amp;B` in `topic`
  // but `A%26B` here.
  std::string topic_in_link;  // URL-encoded
  std::string id_in_link;     // URL-encoded
  // Only the starter card's send form reads this and `mail_attr`; a reply card takes both texts
  // from ExpectedReplyCard's arguments.
  std::string name_attr;      // with its quotes (starter card only)
  std::string mail_attr;      // with its quotes (starter card only)
};

// Opens a new table and leaves it open for the rows of the replies; ExpectedSeparator or
// ExpectedPageText closes it. Its cells have fixed colours, so there is no colour argument as in
// ExpectedReplyCard.
inline std::string ExpectedStarterCard(const CardText& c) {
  // Each row fills nine columns, counting cells that reach down from rows above. The topic row has
  // 1 + 1 + 1 + 3 + 3, the author row 1 + 3 + 1 + 1 + 1 beside two cells from above, the message
  // row 8 + 1. A changed colspan or rowspan has to keep these sums.
  return std::string(
             R"~(<table border=0 cellpadding=0 width=400 cellspacing=0 height=90><tr><td colspan=9 height=12 valign=top align=left background=up_b.gif><p style=margin-left: 20><font size=2 color=#FFFFFF>病例類別：</font><font size=2 color=#FFFF00>)~") +
         c.line +
         R"~(</font></p></td></tr><tr><td rowspan=3 width=1 height=55 valign=top align=left bgcolor=#000000 background=t_bg.gif></td><td rowspan=3 width=55 height=55 style="border-left: 1 solid #000000; border-top: 1 solid #000000"><img border=0 src=testface.gif width=55 height=55></td><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=#CAE2FF><font size=2>主題</font></td><td width=182 style="border-left: 1 solid #000000; border-top: 1 solid #000000" colspan=3 bgcolor=#CAE2FF><font size=2>)~" +
         c.topic +
         R"~(</font></td><td width=122 style="border-right: 1 solid #000000; border-top: 1 solid #000000" colspan=3 align=right bgcolor=#CAE2FF><font color=#000000 size=1 face=Arial>)~" +
         c.adddate + R"~(</font></td></tr><tr>)~" +
         R"~(<td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=#CAE2FF><font size=2>作者</font></td><td width=166 style="border-left: 1 solid #000000; border-top: 1 solid #000000" colspan=3 bgcolor=#CAE2FF><a href=)~" +
         c.mail_target + R"~(><font size=2 face=Arial color=0000ff>)~" + c.name +
         R"~(</font></a></td><td width=32 style="border-left: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 bgcolor=#CAE2FF><font size=2>經驗值</font></td><td width=66 style="border-left: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 bgcolor=#CAE2FF><img border=0 src=LEVEL)~" +
         c.level + R"~(.gif style="float: left" width=23 height=29>)~" + ExpectedStars(c.stars) +
         R"~(</td><td width=26 style="border-left: 1 solid #000000; border-right: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 bgcolor=#CAE2FF><p align=center>)~" +
         c.icq_cell +
         R"~(</td></tr><tr><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=#CAE2FF><font size=2>專長</font></td>)~" +
         R"~(<td width=93 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=#CAE2FF><font color=#000000 size=2 face=Arial>)~" +
         c.pro +
         R"~(</font></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" width=39 bgcolor=#CAE2FF><p align=center><font size=2>留言數</font></p></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" width=38 bgcolor=#CAE2FF valign=middle><p align=center><font face=Arial size=2 color=#265788>)~" +
         c.exper +
         R"~(</font></td></tr><tr><td width=367 valign=top align=left bgcolor=#FFFAE6 colspan=8 style="border-left: 1 solid #000000; border-top: 1 solid #000000">)~" +
         R"~(<p style="margin-left: 5"><font color=#000000 size=2 face=Arial>)~" + c.message +
         R"~(</font></p></td><td style="border-right: 1 solid #000000; border-top: 1 solid #000000" width=28 valign=bottom bgcolor=#FFFAE6><center><a href="Javascript:openWindow('sortinput.asp?topic=)~" +
         c.topic_in_link + R"~(&replyid=)~" + c.id_in_link +
         R"~(')"><image src=response.gif border=0 width=21 height=31></a>)~" +
         R"~(<br><form method=post action=talvensend.asp><input type=hidden name=author value=)~" +
         c.name_attr + R"~(><input type=hidden name=sendmail value=)~" + c.mail_attr +
         R"~(><input type=hidden name=sendmessage value=請問一下!!!!><br><input type=image src=remail.gif width=21 height=31 onclick=submit alt=將這篇留言寄給好朋友></form></center></td></tr>)~";
}

// This and `kReplyMail` are defaults of ExpectedReplyCard. They match a page only when the test
// gives its ReplyCardSettings the same two values.
inline const std::string kReplyAuthor = "ZENTAK";
inline const std::string kReplyMail = "webmaster@example.com";

// `colour` goes into the label and value cells above the message; the message row keeps fixed
// colours. The members `line`, `name_attr` and `mail_attr` aren't read, so a test may leave them
// empty.
inline std::string ExpectedReplyCard(const CardText& c, const std::string& colour,
                                     const std::string& author = kReplyAuthor,
                                     const std::string& mail = kReplyMail) {
  // Begins with a row, not a table, so it only fits behind a starter card, another reply or
  // `kInitialListingOfLaterPage`. The nine columns hold here too: the message row is 1 + 7 + 1.
  return std::string(
             R"~(<tr><td rowspan=3 width=1 height=55 bgcolor=#000000 valign=top align=left></td><td rowspan=3 width=55 height=55 style="border-left: 1 solid #000000; border-top: 1 solid #000000"><img border=0 src=testface.gif width=55 height=55></td><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=)~") +
         colour +
         R"~(><font size=2>主題</font></td><td width=182 style="border-left: 1 solid #000000; border-top: 1 solid #000000" colspan=3 bgcolor=)~" +
         colour + R"~(><font color=#000000 size=2>)~" + c.topic +
         R"~(</font></td><td width=122 style="border-right: 1 solid #000000; border-top: 1 solid #000000" colspan=3 align=right bgcolor=)~" +
         colour + R"~(><font color=#000000 size=1 face=Arial>)~" + c.adddate +
         R"~(</font><font color=#000000 size=2>)~" +
         R"~(</font></td></tr><tr><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=)~" +
         colour +
         R"~(><font size=2>作者</font></td><td width=166 style="border-left: 1 solid #000000; border-top: 1 solid #000000" colspan=3 bgcolor=)~" +
         colour + R"~(>)~" + R"~(<a href=)~" + c.mail_target +
         R"~(><font color=0000ff face=arial size=2>)~" + c.name +
         R"~(</font></a></td><td width=32 style="border-left: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 bgcolor=)~" +
         colour +
         R"~(><font size=2>經驗值</font></td><td width=66 style="border-left: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 bgcolor=)~" +
         colour + R"~(><img border=0 src=LEVEL)~" + c.level +
         R"~(.gif style="float: left" width=23 height=29>)~" + ExpectedStars(c.stars) +
         R"~(</td><td width=26 style="border-left: 1 solid #000000; border-right: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 bgcolor=)~" +
         colour + R"~(><p align=center>)~" + c.icq_cell +
         R"~(</td></tr><tr><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=)~" +
         colour +
         R"~(><font size=2>專長</font></td><td width=93 style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=)~" +
         colour + R"~(><font size=2>)~" + c.pro +
         R"~(</font></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" width=39 bgcolor=)~" +
         colour +
         R"~(><p align=center><font size=2>回應數</font></p></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" width=38 bgcolor=)~" +
         colour + R"~( valign=middle><p align=center><font color=#000000 size=2 face=Arial>)~" +
         c.exper +
         R"~(</font></td></tr><tr><td width=18 valign=top align=center bgcolor=#000000><font color=#000000><br></font></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" colspan=7 width=349 valign=top align=left bgcolor=#ECF7FF><font color=#000000 size=2 face=Arial>)~" +
         c.message + R"~(</font></td>)~" +
         R"~(<td style="border-right: 1 solid #000000; border-top: 1 solid #000000" width=28 valign=bottom bgcolor=#ECF7FF><center><a href="Javascript:openWindow('sortinput.asp?topic=)~" +
         c.topic_in_link + R"~(&replyid=)~" + c.id_in_link +
         R"~(')"><image src=response.gif border=0 width=21 height=31></a><br><form method=post action=talvensend.asp><input type=hidden name=author value=)~" +
         author + R"~(><input type=hidden name=sendmail value=)~" + mail +
         R"~(><input type=hidden name=sendmessage value=><input type=image src=remail.gif width=21 height=31 onclick=submit alt=將這篇留言寄給好朋友></center></td></tr></form>)~";
}

// ---- ranking panel --------------------------------------------------------------

inline std::string ExpectedRankingLine(const std::string& level, const std::string& name,
                                       const std::string& exper) {
  // Each line is a whole table, so lines join with nothing between them. The image name is in
  // lower case, level10.gif, where the cards write LEVEL10.gif. `exper` is the bar's width: "7"
  // draws 7 pixels.
  return std::string(R"~(<br><table border=0 width="100%"><tr><td width="50%" align=right>)~") +
         R"~(<img src=level)~" + level + R"~(.gif width=23 height=29></td><td width="50%">)~" +
         R"~(<font color=#FFFFFF size=2>)~" + name + R"~(</td></tr><tr>)~" +
         R"~(<td width="100%" olspan=2>)~" +
         R"~(&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;)~" +
         R"~(&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;)~" +
         R"~(<img  border=0 src=rank.gif width=)~" + exper + R"~( height=10></td></tr></table>)~";
}

}  // namespace vorel::pages::testing
