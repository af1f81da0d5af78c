/*
 * Builds the form page by appending fixed markup and the input's values to one string, from the
 * top of the page to its end. Values pass through QuotedAttribute on the way, so they arrive
 * escaped and with quotes of their own. The one branch, on a blank replyid, chooses between a
 * topic the user types and a topic carried in a hidden input. Nothing is kept between calls.
 */
#include "pages/entry_form.h"

#include "pages/html_text.h"

namespace vorel::pages {
namespace {

// The result brings its own double quotes, which is why the markup before each call ends in a bare
// `value=`. Quotes added there would be doubled.
std::string Quoted(const Value& value) { return QuotedAttribute(value.ToText()); }

}  // namespace

std::string EntryFormPage(const EntryFormInput& input) {
  std::string page;
  page += R"(<html><head><meta http-equiv="Content-Language" content="zh-tw"><meta )"
          R"(http-equiv="Content-Type" content="text/html; charset=big5">)";
  page += R"(<meta name="GENERATOR" content="Microsoft FrontPage 4.0"><meta name="ProgId" )"
          R"(content="FrontPage.Editor.Document">)";
  page += R"(<title>ZENTAK 留言版</title></head><body><div align="center">)";
  page +=
      "<CENTER> <form method=post action=sortsave.asp><TABLE bgColor=#000000 border=0 "
      "cellPadding=0 cellSpacing=0 width=296>";
  page += R"(<TBODY><TR><TD width="438"><div align="center"><center>)";
  page += R"(<TABLE border=0 cellPadding=1 cellSpacing=1 width="134" nowrap height="173">)";
  page += "<TBODY><TR>";
  page += R"(<TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" )"
          R"(size="2">姓名:</font></TD>)";
  page += R"(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="Name" )"
          R"(size="20" value=)";
  page += Quoted(input.cookie_name);
  page += "></TD></TR>";
  // This row is opened ahead of the hidden input, so the E-Mail label cell below starts without a
  // <TR>, unlike the ICQ row's.
  page += "<TR><input type=hidden name=windows value=";
  page += Quoted(input.windows);
  page += ">";
  page += R"(<TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" )"
          R"(size="2">E-Mail:</font></TD>)";
  page += R"(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="E-Mail" )"
          R"(size="20" value=)";
  page += Quoted(input.cookie_mail);
  page += "></TD></TR>";
  page += R"(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font )"
          R"(face="新細明體" size="2">ICQ:</font></TD>)";
  page += R"(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="icq" )"
          R"(size="20" value=)";
  page += Quoted(input.cookie_icq);
  page += "></TD></TR>";
  page += R"(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font )"
          R"(face="新細明體" size="2">個人專長:</font></TD>)";
  page += R"(<TD bgColor=#dddddd noWrap colspan="2" height="25"><select name="pro"><option )"
          R"(value="還在學習" selected>還在學習</option><option value="ASP" selected>ASP</option>)"
          R"(<option value="SQL" selected>SQL</option><option value="DHTML" )"
          R"(selected>DHTML</option></select></TD></TR>)";
  page += R"(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font )"
          R"(face="新細明體" size="2">這個問題是屬於:</font></TD>)";
  page += R"(<TD bgColor=#dddddd noWrap colspan="2" height="25"><select name="quest"><option )"
          R"(value="隨便聊聊" selected>隨便聊聊</option><option value="ASP">ASP</option><option )"
          R"(value="SQL">SQL</option><option value="DHTML">DHTML</option></select></TD></TR>)";
  // An empty text counts as blank just as an unset value does. In this branch input.topic is not
  // written at all, even when it is set.
  if (input.replyid.IsBlank()) {
    page += R"(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font )"
            R"(face="新細明體" size="2">留言主題:</font></TD>)";
    page += R"(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="topic" )"
            R"(size="20"></TD></TR>)";
  } else {
    page += "<input type=hidden name=topic value=";
    // The prefix is joined on before quoting, so that prefix and topic share one pair of quotes:
    // "Hello world" becomes "回應:Hello world". It is added whatever the topic already begins with,
    // and an empty topic leaves the prefix alone.
    page += QuotedAttribute("回應:" + input.topic.ToText());
    page += ">";
  }
  page += R"(<TR><TD align=right bgColor=#dddddd noWrap vAlign=top width=77 height="39"><font )"
          R"(face="新細明體" size="2">留言內容:</font>)";
  // The text area starts empty for a reply too; nothing of the entry answered is shown in it.
  page += R"(<p></TD><TD bgColor=#ffffff noWrap vAlign=top colspan="2" height="39"><textarea )"
          R"(rows="10" name="message" cols="30"></textarea>)";
  // Written in both cases, so the posted form always has a replyid field: "17" for a reply to
  // entry 17, an empty value for a new topic.
  page += "</TD></TR><input type=hidden name=replyid value=";
  page += Quoted(input.replyid);
  page += ">";
  page += R"(<TR><TD align=right bgColor=#dddddd noWrap vAlign=top width=77 height="25"><input )"
          R"(type="submit" value="加入留言"></TD>)";
  page += R"(<TD bgColor=#dddddd noWrap vAlign=top colspan="2" height="25"><input type=reset )"
          R"(value=重寫 noWrap>)";
  page +=
      " </TD></TR></TBODY></TABLE></center></div></TD></TR></TBODY></TABLE></CENTER></form></"
      "div></body></html>";
  return page;
}

}  // namespace vorel::pages
