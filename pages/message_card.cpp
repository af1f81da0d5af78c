/*
 * Turns one table row into a card's markup and appends it to the listing held in the caller's
 * CardState. AppendCard moves the state on first, then picks the starter or the reply card by the
 * entry's depth. A starter opens a table for its thread and replies only add rows to it, so the
 * cards have to be appended in display order. The last depth colour and the row count carry over
 * from card to card, which lets the next starter close the thread before it.
 */
#include "pages/message_card.h"

#include <optional>
#include <string_view>

#include "pages/author_link.h"
#include "pages/depth_colour.h"
#include "pages/html_text.h"
#include "store/experience.h"

namespace vorel::pages {
namespace {

// What a card shows of the poster's entry count: the count itself, the
// level image's number and the stars. A null count adds nothing where any
// of them stands (the image is then "LEVEL.gif", as the ranking line's is
// "level.gif").
struct Experience {
  // Empty when the row has no count, so the cell shows nothing rather than 0.
  std::string count_text;
  std::string level_text;
  std::int64_t stars = 0;
};

Experience ExperienceOf(const Value& exper) {
  const std::optional<std::int64_t> count = exper.ToInteger();
  if (!count) return {"", "", 0};
  return {std::to_string(*count), std::to_string(store::ExperienceLevel(*count)),
          store::StarCount(*count)};
}

// A count of zero or less gives an empty text, as the loop never runs.
std::string Stars(std::int64_t count) {
  std::string stars;
  for (std::int64_t i = 0; i < count; ++i) {
    stars += "<img border=0 src=poststar.gif width=11 height=12>";
  }
  return stars;
}

std::string IcqCell(const Value& icq) {
  if (icq.IsBlank()) return "<img src=smile.gif>";
  std::string cell = R"(<a href="Javascript:openWindow('ICQ.asp?ICQ=)";
  cell += ScriptLinkEncode(icq.ToText());
  // The ~ delimiter is needed because the text contains a parenthesis followed by a double quote,
  // which would end a plain raw string early.
  cell += R"~(')"><img border=0 src=icq.gif width=18 height=16></a>)~";
  return cell;
}

std::string Escaped(const Value& value) { return HtmlEscape(value.ToText()); }

// Closes the table of the thread above. The rows before it must have left that table open, and the
// starter card that follows opens a new one.
void AppendThreadSeparator(std::string_view depth_colour, std::string& listing) {
  listing +=
      "<tr><td colspan=9 width=385 valign=top align=center><img border=0 src=dn_b.gif width=423 "
      "height=16 bgcolor=";
  listing += depth_colour;
  listing += "></td></tr></table><p></p>";
}

// Leaves its table open at the end: replies of the thread add their rows to it, and the next
// starter's separator or the listing's closing ends it.
void AppendStarterCard(const store::MessageRow& row, const Experience& experience,
                       std::string& out) {
  out +=
      "<table border=0 cellpadding=0 width=400 cellspacing=0 height=90><tr><td colspan=9 "
      "height=12 valign=top align=left background=up_b.gif><p style=margin-left: 20><font size=2 "
      "color=#FFFFFF>病例類別：</font><font size=2 color=#FFFF00>";
  out += Escaped(row.line);
  out +=
      R"(</font></p></td></tr><tr><td rowspan=3 width=1 height=55 valign=top align=left )"
      R"(bgcolor=#000000 background=t_bg.gif></td><td rowspan=3 width=55 height=55 )"
      R"(style="border-left: 1 solid #000000; border-top: 1 solid #000000"><img border=0 )"
      R"(src=testface.gif width=55 height=55></td><td width=29 style="border-left: 1 solid )"
      R"(#000000; border-top: 1 solid #000000" bgcolor=#CAE2FF><font size=2>主題</font></td><td )"
      R"(width=182 style="border-left: 1 solid #000000; border-top: 1 solid #000000" colspan=3 )"
      R"(bgcolor=#CAE2FF><font size=2>)";
  out += Escaped(row.topic);
  out += R"(</font></td><td width=122 style="border-right: 1 solid #000000; border-top: 1 solid )"
         R"(#000000" colspan=3 align=right bgcolor=#CAE2FF><font color=#000000 size=1 face=Arial>)";
  out += Escaped(row.adddate);
  out += "</font></td></tr><tr>";
  out +=
      R"(<td width=29 style="border-left: 1 solid #000000; border-top: 1 solid #000000" )"
      R"(bgcolor=#CAE2FF><font size=2>作者</font></td><td width=166 style="border-left: 1 solid )"
      R"(#000000; border-top: 1 solid #000000" colspan=3 bgcolor=#CAE2FF><a href=)";
  // AuthorLinkTarget brings its own double quotes, so none stand in the literal before it. For an
  // address it refuses, the link gets an empty target and the name is still shown.
  out += AuthorLinkTarget(row.mail.ToText());
  out += "><font size=2 face=Arial color=0000ff>";
  out += Escaped(row.name);
  out += R"(</font></a></td><td width=32 style="border-left: 1 solid #000000; border-top: 1 solid )"
         R"(#000000" rowspan=2 bgcolor=#CAE2FF><font size=2>經驗值</font></td><td width=66 )"
         R"(style="border-left: 1 solid #000000; border-top: 1 solid #000000" rowspan=2 )"
         R"(bgcolor=#CAE2FF><img border=0 src=LEVEL)";
  // The level text completes the image's file name: 3 gives LEVEL3.gif.
  out += experience.level_text;
  out += R"(.gif style="float: left" width=23 height=29>)";
  out += Stars(experience.stars);
  out += R"(</td><td width=26 style="border-left: 1 solid #000000; border-right: 1 solid #000000; )"
         R"(border-top: 1 solid #000000" rowspan=2 bgcolor=#CAE2FF><p align=center>)";
  out += IcqCell(row.icq);
  out += R"(</td></tr><tr><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid )"
         R"(#000000" bgcolor=#CAE2FF><font size=2>專長</font></td>)";
  out += R"(<td width=93 style="border-left: 1 solid #000000; border-top: 1 solid #000000" )"
         R"(bgcolor=#CAE2FF><font color=#000000 size=2 face=Arial>)";
  out += Escaped(row.pro);
  out += R"(</font></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" )"
         R"(width=39 bgcolor=#CAE2FF><p align=center><font size=2>留言數</font></p></td><td )"
         R"(style="border-left: 1 solid #000000; border-top: 1 solid #000000" width=38 )"
         R"(bgcolor=#CAE2FF valign=middle><p align=center><font face=Arial size=2 color=#265788>)";
  out += experience.count_text;
  out += R"(</font></td></tr><tr><td width=367 valign=top align=left bgcolor=#FFFAE6 colspan=8 )"
         R"(style="border-left: 1 solid #000000; border-top: 1 solid #000000">)";
  out += R"(<p style="margin-left: 5"><font color=#000000 size=2 face=Arial>)";
  out += row.message.ToText();
  out +=
      R"(</font></p></td><td style="border-right: 1 solid #000000; border-top: 1 solid #000000" )"
      R"(width=28 valign=bottom bgcolor=#FFFAE6><center><a )"
      R"(href="Javascript:openWindow('sortinput.asp?topic=)";
  // Encoding each value separately keeps the plain & before replyid the only separator. A topic of
  // A&B is written as A%2526B, the browser's decoding leaves A%26B in the script, and the form
  // page's query then reads A&B.
  out += ScriptLinkEncode(row.topic.ToText());
  out += "&replyid=";
  out += ScriptLinkEncode(row.id.ToText());
  out += R"~(')"><image src=response.gif border=0 width=21 height=31></a>)~";
  out += "<br><form method=post action=talvensend.asp><input type=hidden name=author value=";
  // The starter's form passes on the row's own name and address. QuotedAttribute supplies the
  // quotes, so a blank inside a name does not end the value.
  out += QuotedAttribute(row.name.ToText());
  out += "><input type=hidden name=sendmail value=";
  out += QuotedAttribute(row.mail.ToText());
  out +=
      "><input type=hidden name=sendmessage value=請問一下!!!!><br><input type=image "
      "src=remail.gif width=21 height=31 onclick=submit "
      "alt=將這篇留言寄給好朋友></form></center></td></tr>";
}

// Writes rows only, so a table must already be open, either from the thread's starter or from
// InitialListing on a later page. Unlike the starter it has no category row, and its head cells
// take `colour` where the starter's have a fixed one.
void AppendReplyCard(const store::MessageRow& row, const Experience& experience,
                     std::string_view colour, const ReplyCardSettings& reply_card,
                     std::string& out) {
  out += R"(<tr><td rowspan=3 width=1 height=55 bgcolor=#000000 valign=top align=left></td><td )"
         R"(rowspan=3 width=55 height=55 style="border-left: 1 solid #000000; border-top: 1 solid )"
         R"(#000000"><img border=0 src=testface.gif width=55 height=55></td><td width=29 )"
         R"(style="border-left: 1 solid #000000; border-top: 1 solid #000000" bgcolor=)";
  out += colour;
  out += R"(><font size=2>主題</font></td><td width=182 style="border-left: 1 solid #000000; )"
         R"(border-top: 1 solid #000000" colspan=3 bgcolor=)";
  out += colour;
  out += "><font color=#000000 size=2>";
  out += Escaped(row.topic);
  out += R"(</font></td><td width=122 style="border-right: 1 solid #000000; border-top: 1 solid )"
         R"(#000000" colspan=3 align=right bgcolor=)";
  out += colour;
  out += "><font color=#000000 size=1 face=Arial>";
  out += Escaped(row.adddate);
  out += "</font><font color=#000000 size=2>";
  out += R"(</font></td></tr><tr><td width=29 style="border-left: 1 solid #000000; border-top: 1 )"
         R"(solid #000000" bgcolor=)";
  out += colour;
  out += R"(><font size=2>作者</font></td><td width=166 style="border-left: 1 solid #000000; )"
         R"(border-top: 1 solid #000000" colspan=3 bgcolor=)";
  out += colour;
  out += ">";
  out += "<a href=";
  out += AuthorLinkTarget(row.mail.ToText());
  out += "><font color=0000ff face=arial size=2>";
  out += Escaped(row.name);
  out += R"(</font></a></td><td width=32 style="border-left: 1 solid #000000; border-top: 1 solid )"
         R"(#000000" rowspan=2 bgcolor=)";
  out += colour;
  out += R"(><font size=2>經驗值</font></td><td width=66 style="border-left: 1 solid #000000; )"
         R"(border-top: 1 solid #000000" rowspan=2 bgcolor=)";
  out += colour;
  out += "><img border=0 src=LEVEL";
  out += experience.level_text;
  out += R"(.gif style="float: left" width=23 height=29>)";
  out += Stars(experience.stars);
  out += R"(</td><td width=26 style="border-left: 1 solid #000000; border-right: 1 solid #000000; )"
         R"(border-top: 1 solid #000000" rowspan=2 bgcolor=)";
  out += colour;
  out += "><p align=center>";
  out += IcqCell(row.icq);
  out += R"(</td></tr><tr><td width=29 style="border-left: 1 solid #000000; border-top: 1 solid )"
         R"(#000000" bgcolor=)";
  out += colour;
  out += R"(><font size=2>專長</font></td><td width=93 style="border-left: 1 solid #000000; )"
         R"(border-top: 1 solid #000000" bgcolor=)";
  out += colour;
  out += "><font size=2>";
  out += Escaped(row.pro);
  out += R"(</font></td><td style="border-left: 1 solid #000000; border-top: 1 solid #000000" )"
         R"(width=39 bgcolor=)";
  out += colour;
  out += R"(><p align=center><font size=2>回應數</font></p></td><td style="border-left: 1 solid )"
         R"(#000000; border-top: 1 solid #000000" width=38 bgcolor=)";
  out += colour;
  out += " valign=middle><p align=center><font color=#000000 size=2 face=Arial>";
  out += experience.count_text;
  out += R"(</font></td></tr><tr><td width=18 valign=top align=center bgcolor=#000000><font )"
         R"(color=#000000><br></font></td><td style="border-left: 1 solid #000000; border-top: 1 )"
         R"(solid #000000" colspan=7 width=349 valign=top align=left bgcolor=#ECF7FF><font )"
         R"(color=#000000 size=2 face=Arial>)";
  out += row.message.ToText();
  out += "</font></td>";
  out += R"(<td style="border-right: 1 solid #000000; border-top: 1 solid #000000" width=28 )"
         R"(valign=bottom bgcolor=#ECF7FF><center><a )"
         R"(href="Javascript:openWindow('sortinput.asp?topic=)";
  out += ScriptLinkEncode(row.topic.ToText());
  out += "&replyid=";
  out += ScriptLinkEncode(row.id.ToText());
  out += R"~(')"><image src=response.gif border=0 width=21 height=31></a><br><form method=post )~"
         R"~(action=talvensend.asp><input type=hidden name=author value=)~";
  // Both values come from the settings and not from the row, so they are the same on every reply
  // card written with those settings.
  out += reply_card.author_name;
  out += "><input type=hidden name=sendmail value=";
  out += reply_card.mail_address;
  out +=
      "><input type=hidden name=sendmessage value=><input type=image src=remail.gif width=21 "
      "height=31 onclick=submit alt=將這篇留言寄給好朋友></center></td></tr></form>";
}

}  // namespace

// For rows of depth 0, 1, 2 and 0, with a counter that began at 0, the first opens a table without
// a separator, the next two add rows in the colours of depths 1 and 2, and the fourth closes the
// table with an image in depth 2's colour before it opens its own.
void AppendCard(const store::MessageRow& row, const ReplyCardSettings& reply_card,
                CardState& state, std::string_view before_card) {
  const Experience experience = ExperienceOf(row.exper);
  // Has to run before the card is written: a reply uses its own depth's colour, and the test on
  // row_counter below counts this row. A starter has no depth colour, so the separator still gets
  // the one left by the thread above.
  MoveCardStateOn(row, state);
  // An order2 that gives no integer does not equal 0, so such an entry is written as a reply.
  const bool starts_thread = row.order2.ToInteger() == 0;
  if (starts_thread && state.row_counter > 1) {
    AppendThreadSeparator(state.depth_colour, state.listing);
  }
  // Placed after the separator, so the text stands with this card and not in the thread above. It
  // must not be a view into state.listing, whose buffer the separator may have moved.
  state.listing += before_card;
  if (starts_thread) {
    AppendStarterCard(row, experience, state.listing);
  } else {
    AppendReplyCard(row, experience, state.depth_colour, reply_card, state.listing);
  }
}

// Leaves the listing alone, so calling it for a row that is not shown keeps colour and count as if
// the card had been written.
void MoveCardStateOn(const store::MessageRow& row, CardState& state) {
  // A depth without a colour keeps the previous one: a reply at depth 14 after one at depth 13 is
  // shown in depth 13's colour.
  if (const std::optional<std::string_view> colour = DepthColour(row.order2)) {
    state.depth_colour = *colour;
  }
  ++state.row_counter;
}

}  // namespace vorel::pages
