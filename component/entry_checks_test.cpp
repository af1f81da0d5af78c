#include "component/entry_checks.h"

#include <gtest/gtest.h>

#include "pagehost/page_errors.h"

namespace vorel::component {
namespace {

TEST(EntryChecksTest, WebLinksAreCounted) {
  struct Case {
    const char* text;
    std::size_t links;
  } cases[] = {
      {"", 0},
      {"no links here", 0},
      {"http://a.example", 1},
      {"HTTPS://A.EXAMPLE", 1},
      {"www.a.example", 1},
      {"WWW.a.example", 1},
      {"http://www.a.example", 1},
      {"https://www.a.example/x www.b.example", 2},
      {"http://a.examplehttp://b.example", 2},
      {"see (www.a.example) and 網址www.b.example", 2},
      {"awww.a.example", 0},
      {"x.www.a.example", 0},
      {"http:/a.example", 0},
      {"ftp://a.example", 0},
      {"mailto:a@www.example", 0},
      {"http://", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CountWebLinks(c.text), c.links) << c.text;
}

store::PostedEntry WithText(std::string topic, std::string message) {
  store::PostedEntry entry;
  entry.topic = std::move(topic);
  entry.message = std::move(message);
  return entry;
}

TEST(EntryChecksTest, TheLinkCapCountsTopicAndMessageTogether) {
  struct Case {
    const char* topic;
    const char* message;
    std::size_t cap;
    bool refused;
  } cases[] = {
      {"", "http://a http://b http://c", 3, false},
      {"", "http://a http://b http://c www.d", 3, true},
      {"www.a", "http://b http://c", 3, false},
      {"www.a", "http://b http://c https://d", 3, true},
      {"", "", 0, false},
      {"", "www.a", 0, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.topic) + " / " + c.message;
    if (c.refused) {
      EXPECT_THROW(HoldToLinkCap(WithText(c.topic, c.message), c.cap), BadInputError) << label;
    } else {
      EXPECT_NO_THROW(HoldToLinkCap(WithText(c.topic, c.message), c.cap)) << label;
    }
  }
  try {
    HoldToLinkCap(WithText("", "www.a www.b"), 1);
  } catch (const BadInputError& e) {
    EXPECT_STREQ(e.what(),
                 "留言中的網址太多（最多 1 個），留言沒有存下: too many web links in the topic and "
                 "message (at most 1); nothing was saved.");
  }
}

TEST(EntryChecksTest, AnEntryNeedsATopicOrAMessageBeyondBlanks) {
  struct Case {
    const char* topic;
    const char* message;
    bool refused;
  } cases[] = {
      {"", "", true},   {" \t", "\r\n \r\n", true}, {"\u3000", "\u00A0", true},    {"a", "", false},
      {"", "b", false}, {"", " . ", false},         {"", "\u3000問\u3000", false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string("[") + c.topic + "] [" + c.message + "]";
    if (c.refused) {
      EXPECT_THROW(RequireTopicOrMessage(WithText(c.topic, c.message)), BadInputError) << label;
    } else {
      EXPECT_NO_THROW(RequireTopicOrMessage(WithText(c.topic, c.message))) << label;
    }
  }
}

}  // namespace
}  // namespace vorel::component
