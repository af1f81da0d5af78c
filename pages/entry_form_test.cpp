/*
 * Compares the whole form page with a text put together here, so a change of a single byte in the
 * markup fails a test. ExpectedForm holds the fixed markup and leaves gaps for the values; its
 * topic part is either kTopicRow or the result of HiddenTopic. The expected values are typed in
 * already quoted and escaped, so the tests do not lean on the escaping functions that the page
 * itself uses.
 */
#include "pages/entry_form.h"

#include <gtest/gtest.h>

namespace vorel::pages {
namespace {

// The new topic's visible topic row.
const std::string kTopicRow =
    std::string(
        R"~(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" size="2">留言主題:</font></TD>)~") +
    R"~(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="topic" size="20"></TD></TR>)~";

// A reply's hidden topic; `quoted_topic` with its quotes, escaped.
std::string HiddenTopic(const std::string& quoted_topic) {
  // No quotes are added around the argument, so the caller has to include them.
  return R"~(<input type=hidden name=topic value=)~" + quoted_topic + R"~(>)~";
}

// The whole form; every value with its quotes, escaped by the test.
std::string ExpectedForm(const std::string& name, const std::string& windows,
                         const std::string& mail, const std::string& icq,
                         const std::string& topic_part, const std::string& replyid) {
  // The arguments come in the order the page shows them (name, windows, mail, icq), while
  // EntryFormInput begins with windows. All of them are strings, so two swapped arguments would
  // still compile and show up only as a failed comparison. The first literal is wrapped in
  // std::string because two plain literals cannot be joined with `+`.
  return std::string(
             R"~(<html><head><meta http-equiv="Content-Language" content="zh-tw"><meta http-equiv="Content-Type" content="text/html; charset=big5">)~") +
         R"~(<meta name="GENERATOR" content="Microsoft FrontPage 4.0"><meta name="ProgId" content="FrontPage.Editor.Document">)~" +
         R"~(<title>ZENTAK 留言版</title></head><body><div align="center">)~" +
         R"~(<CENTER> <form method=post action=sortsave.asp><TABLE bgColor=#000000 border=0 cellPadding=0 cellSpacing=0 width=296>)~" +
         R"~(<TBODY><TR><TD width="438"><div align="center"><center>)~" +
         R"~(<TABLE border=0 cellPadding=1 cellSpacing=1 width="134" nowrap height="173">)~" +
         R"~(<TBODY><TR>)~" +
         R"~(<TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" size="2">姓名:</font></TD>)~" +
         R"~(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="Name" size="20" value=)~" +
         name + R"~(></TD></TR>)~" + R"~(<TR><input type=hidden name=windows value=)~" + windows +
         R"~(>)~" +
         R"~(<TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" size="2">E-Mail:</font></TD>)~" +
         R"~(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="E-Mail" size="20" value=)~" +
         mail + R"~(></TD></TR>)~" +
         R"~(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" size="2">ICQ:</font></TD>)~" +
         R"~(<TD bgColor=#dddddd noWrap colspan="2" height="25"><input type="text" name="icq" size="20" value=)~" +
         icq + R"~(></TD></TR>)~" +
         R"~(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" size="2">個人專長:</font></TD>)~" +
         R"~(<TD bgColor=#dddddd noWrap colspan="2" height="25"><select name="pro"><option value="還在學習" selected>還在學習</option><option value="ASP" selected>ASP</option><option value="SQL" selected>SQL</option><option value="DHTML" selected>DHTML</option></select></TD></TR>)~" +
         R"~(<TR><TD align=right bgColor=#dddddd noWrap width=77 height="25"><font face="新細明體" size="2">這個問題是屬於:</font></TD>)~" +
         R"~(<TD bgColor=#dddddd noWrap colspan="2" height="25"><select name="quest"><option value="隨便聊聊" selected>隨便聊聊</option><option value="ASP">ASP</option><option value="SQL">SQL</option><option value="DHTML">DHTML</option></select></TD></TR>)~" +
         topic_part +
         R"~(<TR><TD align=right bgColor=#dddddd noWrap vAlign=top width=77 height="39"><font face="新細明體" size="2">留言內容:</font>)~" +
         R"~(<p></TD><TD bgColor=#ffffff noWrap vAlign=top colspan="2" height="39"><textarea rows="10" name="message" cols="30"></textarea>)~" +
         R"~(</TD></TR><input type=hidden name=replyid value=)~" + replyid + R"~(>)~" +
         R"~(<TR><TD align=right bgColor=#dddddd noWrap vAlign=top width=77 height="25"><input type="submit" value="加入留言"></TD>)~" +
         R"~(<TD bgColor=#dddddd noWrap vAlign=top colspan="2" height="25"><input type=reset value=重寫 noWrap>)~" +
         R"~( </TD></TR></TBODY></TABLE></center></div></TD></TR></TBODY></TABLE></CENTER></form></div></body></html>)~";
}

// An attribute value of two quotes with nothing between them, which is what an unset input value
// is expected to become.
const std::string kEmpty = "\"\"";

// The braces leave each value of the input default-constructed. An unset replyid has to count as
// blank, so the visible topic row is expected here.
TEST(EntryFormTest, NoCookieAndNoQueryGiveTheEmptyNewTopicForm) {
  EXPECT_EQ(EntryFormPage({}), ExpectedForm(kEmpty, kEmpty, kEmpty, kEmpty, kTopicRow, kEmpty));
}

// The values all differ, so one that lands in the wrong input is noticed. The hidden windows input
// is filled and checked along with the three from the cookie.
TEST(EntryFormTest, CookieValuesFillTheThreeInputs) {
  EntryFormInput input;
  input.windows = Value("this");
  input.cookie_name = Value("Amy");
  input.cookie_mail = Value("amy@example.com");
  input.cookie_icq = Value("12345");
  EXPECT_EQ(EntryFormPage(input), ExpectedForm("\"Amy\"", "\"this\"", "\"amy@example.com\"",
                                               "\"12345\"", kTopicRow, kEmpty));
}

// Setting replyid is what switches the form to a reply. The ID comes back in the hidden input near
// the end of the page, and the prefix has to stand inside the topic's quotes, not before them.
TEST(EntryFormTest, ReplyCarriesItsTopicHidden) {
  EntryFormInput input;
  input.replyid = Value("17");
  input.topic = Value("Hello world");
  EXPECT_EQ(EntryFormPage(input), ExpectedForm(kEmpty, kEmpty, kEmpty, kEmpty,
                                               HiddenTopic("\"回應:Hello world\""), "\"17\""));
}

// The topic is left unset while replyid is filled: the hidden topic input must still be written,
// with only the prefix in it.
TEST(EntryFormTest, ReplyWithoutTopicHasTheReplyPrefixAlone) {
  EntryFormInput input;
  input.replyid = Value("17");
  EXPECT_EQ(EntryFormPage(input),
            ExpectedForm(kEmpty, kEmpty, kEmpty, kEmpty, HiddenTopic("\"回應:\""), "\"17\""));
}

// The topic is set on purpose. With an empty replyid it must not turn up in the page, neither as a
// hidden input nor as the starting text of the visible one.
TEST(EntryFormTest, EmptyReplyIdMeansANewTopic) {
  EntryFormInput input;
  input.replyid = Value("");
  input.topic = Value("ignored");
  EXPECT_EQ(EntryFormPage(input), ExpectedForm(kEmpty, kEmpty, kEmpty, kEmpty, kTopicRow, kEmpty));
}

// Each of the six fields holds at least one character that needs escaping. The replyid 1"><script>
// would end its attribute and its tag if it were written as it is; it has to come out as
// 1&quot;&gt;&lt;script&gt;. The topic also shows that escaping happens once: its & becomes &amp;
// and not &amp;amp;.
TEST(EntryFormTest, EveryInsertedValueIsEscapedInsideItsQuotes) {
  EntryFormInput input;
  input.windows = Value("a\"b");
  input.replyid = Value("1\"><script>");
  input.topic = Value("Q & A \"<x>\"");
  input.cookie_name = Value("Tom \"T\"");
  input.cookie_mail = Value("<m@x>");
  input.cookie_icq = Value("1&2");
  EXPECT_EQ(EntryFormPage(input),
            ExpectedForm("\"Tom &quot;T&quot;\"", "\"a&quot;b\"", "\"&lt;m@x&gt;\"", "\"1&amp;2\"",
                         HiddenTopic("\"回應:Q &amp; A &quot;&lt;x&gt;&quot;\""),
                         "\"1&quot;&gt;&lt;script&gt;\""));
}

}  // namespace
}  // namespace vorel::pages
