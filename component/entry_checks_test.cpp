/*
 * Holds the link count, the link cap and the empty-entry check to tables of texts with their
 * expected outcome. The refusals are also compared word for word, since the exception's text is
 * what the visitor reads. Pairs of rows put the same text in the topic and in the message, or on
 * both sides of a limit, to show where the rules differ.
 */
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

// Sets just the two texts that the checks read; the other fields keep their defaults.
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
      // The message is markup: readers see a link written with references.
      {"", "&#104;ttp://a &#x68;ttp://b ht&#116;p://c", 2, true},
      {"", "&#104;ttp://a &#x68;ttp://b ht&#116;p://c", 3, false},
      {"", "http://a www&period;b", 1, true},
      {"", "ht&#116;ps://a", 0, true},
      // The topic is shown as typed.
      {"&#104;ttp://a", "", 0, false},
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
    // The number in the message is the cap, 1, and not the two links found.
    HoldToLinkCap(WithText("", "www.a www.b"), 1);
  } catch (const BadInputError& e) {
    EXPECT_STREQ(e.what(),
                 "留言中的網址太多（最多 1 個），留言沒有存下: too many web links in the topic and "
                 "message (at most 1); nothing was saved.");
  }
}

TEST(EntryChecksTest, AnEntryNeedsATopicOrAMessageBeyondBlanks) {
  struct Case {
    // Many of these texts can't be seen when printed, so each row has a label for the failure
    // output.
    const char* label;
    const char* topic;
    const char* message;
    bool refused;
  } cases[] = {
      {"empty", "", "", true},
      {"ASCII blanks", " \t", "\r\n \r\n", true},
      {"ideographic and no-break space", "\u3000", "\u00A0", true},
      {"em space", "\u2003", "\u2003\u2003", true},
      {"line separator", "\u2028", "\u2029", true},
      {"next line", "\u0085", "\u0085", true},
      {"zero-width space", "\u200B", "\u200B\u200B", true},
      {"byte-order mark", "\uFEFF", "\uFEFF", true},
      {"Hangul filler", "\u3164", "\u3164", true},
      {"soft hyphen and word joiner", "\u00AD", "\u2060", true},
      {"all of them", "\u2003\u200B\uFEFF", "\u3164\u2028\u0085 ", true},
      {"no-break space by name in the message", "", "&nbsp;", true},
      {"references to invisible ones", "", "&nbsp;&#x200B;&#8203;&shy;&ZeroWidthSpace;\r\n", true},
      {"a topic", "a", "", false},
      {"a message", "", "b", false},
      {"a full stop", "", " . ", false},
      {"Chinese among blanks", "", "\u3000問\u3000", false},
      {"a letter among invisible ones", "\u200B\u3164", "\u2003x\uFEFF", false},
      {"a letter by reference", "", "&nbsp;&#97;", false},
      {"a topic shows its references as typed", "&nbsp;", "", false},
      {"a reference to no known name", "", "&casino;", false},
  };
  for (const Case& c : cases) {
    if (c.refused) {
      // Caught by hand and not with EXPECT_THROW, so that the message can be compared; ADD_FAILURE
      // reports an entry that was accepted.
      try {
        RequireTopicOrMessage(WithText(c.topic, c.message));
        ADD_FAILURE() << c.label << ": taken";
      } catch (const BadInputError& e) {
        EXPECT_STREQ(e.what(),
                     "主題和留言都是空的，留言沒有存下: the topic and the message are both "
                     "empty; nothing was saved.")
            << c.label;
      }
    } else {
      // "&casino;" is accepted because an unknown name isn't decoded and readers see it as typed.
      EXPECT_NO_THROW(RequireTopicOrMessage(WithText(c.topic, c.message))) << c.label;
    }
  }
}

}  // namespace
}  // namespace vorel::component
