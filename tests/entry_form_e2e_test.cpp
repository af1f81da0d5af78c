// The entry form over real HTTP from a running `vorel serve`: new topic and
// reply, with and without the poster's cookie, byte for byte.
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

// Compares whole response bodies with a page built independently by ExpectedForm, so one changed
// byte of markup fails a test. Quoted adds only the surrounding double quotes and ExpectedForm
// escapes nothing, so a test passes values as they must appear in the HTML, such as &quot; for a
// typed quote. The fixture starts a server on a temporary folder of its own for each test; the
// tests then vary the query string and the cookie and state which form should come back.
std::string Quoted(const std::string& escaped) { return "\"" + escaped + "\""; }

// The form page, joined from its fixed pieces; inserted values are given
// already escaped. `reply_topic` is used when `is_reply`.
std::string ExpectedForm(const std::string& name, const std::string& windows,
                         const std::string& mail, const std::string& icq, bool is_reply,
                         const std::string& reply_topic, const std::string& replyid) {
  std::string page =
      "<html><head><meta http-equiv=\"Content-Language\" content=\"zh-tw\"><meta "
      "http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">"
      "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\"><meta name=\"ProgId\" "
      "content=\"FrontPage.Editor.Document\">"
      "<title>ZENTAK 留言版</title></head><body><div align=\"center\">"
      "<CENTER> <form method=post action=sortsave.asp><TABLE bgColor=#000000 border=0 "
      "cellPadding=0 cellSpacing=0 width=296>"
      "<TBODY><TR><TD width=\"438\"><div align=\"center\"><center>"
      "<TABLE border=0 cellPadding=1 cellSpacing=1 width=\"134\" nowrap height=\"173\">"
      "<TBODY><TR>"
      "<TD align=right bgColor=#dddddd noWrap width=77 height=\"25\"><font face=\"新細明體\" "
      "size=\"2\">姓名:</font></TD>"
      "<TD bgColor=#dddddd noWrap colspan=\"2\" height=\"25\"><input type=\"text\" "
      "name=\"Name\" size=\"20\" value=";
  // Quotes are written even around an empty value, so a poster without a cookie must get value=""
  // and not a missing attribute.
  page += Quoted(name);
  page += "></TD></TR>";
  page += "<TR><input type=hidden name=windows value=";
  page += Quoted(windows);
  page += ">";
  page +=
      "<TD align=right bgColor=#dddddd noWrap width=77 height=\"25\"><font face=\"新細明體\" "
      "size=\"2\">E-Mail:</font></TD>"
      "<TD bgColor=#dddddd noWrap colspan=\"2\" height=\"25\"><input type=\"text\" "
      "name=\"E-Mail\" size=\"20\" value=";
  page += Quoted(mail);
  page += "></TD></TR>";
  page +=
      "<TR><TD align=right bgColor=#dddddd noWrap width=77 height=\"25\"><font "
      "face=\"新細明體\" size=\"2\">ICQ:</font></TD>"
      "<TD bgColor=#dddddd noWrap colspan=\"2\" height=\"25\"><input type=\"text\" name=\"icq\" "
      "size=\"20\" value=";
  page += Quoted(icq);
  page += "></TD></TR>";
  // Each option of "pro" is marked selected, while only the first of "quest" is. The comparison is
  // by bytes, so tidying this markup here alone would make the tests fail.
  page +=
      "<TR><TD align=right bgColor=#dddddd noWrap width=77 height=\"25\"><font "
      "face=\"新細明體\" size=\"2\">個人專長:</font></TD>"
      "<TD bgColor=#dddddd noWrap colspan=\"2\" height=\"25\"><select name=\"pro\"><option "
      "value=\"還在學習\" selected>還在學習</option><option value=\"ASP\" "
      "selected>ASP</option><option value=\"SQL\" selected>SQL</option><option "
      "value=\"DHTML\" selected>DHTML</option></select></TD></TR>"
      "<TR><TD align=right bgColor=#dddddd noWrap width=77 height=\"25\"><font "
      "face=\"新細明體\" size=\"2\">這個問題是屬於:</font></TD>"
      "<TD bgColor=#dddddd noWrap colspan=\"2\" height=\"25\"><select name=\"quest\"><option "
      "value=\"隨便聊聊\" selected>隨便聊聊</option><option value=\"ASP\">ASP</option><option "
      "value=\"SQL\">SQL</option><option value=\"DHTML\">DHTML</option></select></TD></TR>";
  // A reply carries its subject in a hidden field and has no visible subject row. A new topic gets
  // an empty text box instead, and reply_topic is then ignored.
  if (is_reply) {
    page += "<input type=hidden name=topic value=" + Quoted(reply_topic) + ">";
  } else {
    page +=
        "<TR><TD align=right bgColor=#dddddd noWrap width=77 height=\"25\"><font "
        "face=\"新細明體\" size=\"2\">留言主題:</font></TD>"
        "<TD bgColor=#dddddd noWrap colspan=\"2\" height=\"25\"><input type=\"text\" "
        "name=\"topic\" size=\"20\"></TD></TR>";
  }
  page +=
      "<TR><TD align=right bgColor=#dddddd noWrap vAlign=top width=77 height=\"39\"><font "
      "face=\"新細明體\" size=\"2\">留言內容:</font>"
      "<p></TD><TD bgColor=#ffffff noWrap vAlign=top colspan=\"2\" height=\"39\"><textarea "
      "rows=\"10\" name=\"message\" cols=\"30\"></textarea>"
      "</TD></TR><input type=hidden name=replyid value=";
  // The hidden replyid is written in both kinds of form; for a new topic the tests expect it to be
  // empty.
  page += Quoted(replyid);
  page += ">";
  page +=
      "<TR><TD align=right bgColor=#dddddd noWrap vAlign=top width=77 height=\"25\"><input "
      "type=\"submit\" value=\"加入留言\"></TD>"
      "<TD bgColor=#dddddd noWrap vAlign=top colspan=\"2\" height=\"25\"><input type=reset "
      "value=重寫 noWrap>"
      " </TD></TR></TBODY></TABLE></center></div></TD></TR></TBODY></TABLE></CENTER></form></"
      "div></body></html>";
  return page;
}

class EntryFormE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { server_ = std::make_unique<ServerProcess>(folder_.path()); }
  // Declared before server_ so that it is destroyed after it: the folder stays in place until the
  // server that works in it is gone.
  TempFolder folder_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(EntryFormE2eTest, NewTopicFormWithoutCookie) {
  HttpClient client(server_->port());
  HttpReply reply = client.Get("/sortinput.asp?windows=this");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.Header("content-type"), "text/html; charset=utf-8");
  // The windows parameter must come back in its hidden field; the poster's fields are empty
  // because no cookie was sent.
  EXPECT_EQ(reply.body, ExpectedForm("", "this", "", "", false, "", ""));
  // Without any query string the hidden values are empty.
  EXPECT_EQ(client.Get("/sortinput.asp").body, ExpectedForm("", "", "", "", false, "", ""));
}

TEST_F(EntryFormE2eTest, ReplyFormWithTheCookiesValuesEscaped) {
  HttpClient client(server_->port());
  const std::string topic = "A \"quoted\" <b>&</b> 問題";
  // One cookie, talven, holds all three fields as name=value pairs joined by &. FormEncode leaves
  // a hyphen alone, so the key E-Mail is encoded by hand as E%2DMail, which makes the server
  // decode keys as well as values.
  HttpReply reply = client.Get("/sortinput.asp?topic=" + FormEncode(topic) + "&replyid=42",
                               {"Cookie: talven=Name=" + FormEncode("小明 \"M\"") +
                                "&E%2DMail=" + FormEncode("m@x.tw") + "&icq=12345"});
  EXPECT_EQ(reply.status, 200);
  // Escaping must happen exactly once: the < typed in the topic becomes &lt; and not &amp;lt;. The
  // query has no windows parameter, so that hidden value is empty although the cookie is there.
  EXPECT_EQ(reply.body,
            ExpectedForm("小明 &quot;M&quot;", "", "m@x.tw", "12345", true,
                         "回應:A &quot;quoted&quot; &lt;b&gt;&amp;&lt;/b&gt; 問題", "42"));
}

// The kind of form depends on replyid having a value, not on its being present or on topic: with
// an empty replyid, the given topic x shows up nowhere on the page.
TEST_F(EntryFormE2eTest, ReplyIdPresentButEmptyGivesTheNewTopicForm) {
  HttpClient client(server_->port());
  EXPECT_EQ(client.Get("/sortinput.asp?replyid=&topic=x").body,
            ExpectedForm("", "", "", "", false, "", ""));
  // replyid without topic: the hidden topic is the reply prefix alone.
  EXPECT_EQ(client.Get("/sortinput.asp?replyid=7").body,
            ExpectedForm("", "", "", "", true, "回應:", "7"));
}

}  // namespace
}  // namespace vorel::testing
