/*
 * Tests folding and counting first, then the parser built on them, with accepted queries and
 * refused ones in separate tables. The parser returns a variant, so each case first asserts which
 * alternative it holds and only then reads it.
 */
#include "base/search_query.h"

#include <gtest/gtest.h>

#include <string>

#include "base/search_folding.h"

namespace vorel {
namespace {

// In the broken case 0xE8 0xB3 starts a three-byte character that "b" cuts short: each of the two
// bytes gives its own U+FFFD and "b" survives. That literal is split before "b", which would
// otherwise be read as a hex digit of the escape.
TEST(SearchFoldingTest, LatinLettersOfEitherCaseAndWidthFoldAlikeAndNothingElseChanges) {
  const struct {
    const char* label;
    std::string typed;
    std::string folded;
  } cases[] = {
      {"capitals", "ASP Connection", "asp connection"},
      {"full-width letters and digits", "ＡＳＰ　ｃｏｎｎｅｃｔ１２", "asp connect12"},
      {"full-width signs", "＂ｎａｍｅ：＂", "\"name:\""},
      {"Chinese stays", "資料庫連線", "資料庫連線"},
      {"mixed", "ASP連線", "asp連線"},
      {"other scripts keep their case", "ÉCOLE Ωmega", "École Ωmega"},
      {"half-width katakana stays", "ｶﾀｶﾅ", "ｶﾀｶﾅ"},
      {"each byte of broken UTF-8 becomes U+FFFD", std::string("a\xE8\xB3") + "b\xFF",
       "a\uFFFD\uFFFDb\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldForSearch(c.typed), c.folded) << c.label;
}

// The first text is eight bytes but four characters; in the second, two broken bytes and "x" make
// three.
TEST(SearchFoldingTest, CountsCharactersNotBytes) {
  EXPECT_EQ(SearchCharacterCount("資料ab"), 4u);
  EXPECT_EQ(SearchCharacterCount(std::string("\xFF\xFE") + "x"), 3u);
  EXPECT_EQ(SearchCharacterCount(""), 0u);
}

using Words = std::vector<SearchWord>;
constexpr auto kText = SearchField::kText;
constexpr auto kName = SearchField::kName;
constexpr auto kLine = SearchField::kLine;

// In ab"c d"e the quote opens inside a word, so "ab", "c d" and "e" join into one word, "abc de".
// The full-width LINE case works because its colon, U+FF1A, is folded to ":" before prefixes are
// looked for.
TEST(SearchQueryTest, WordsPhrasesAndFieldsAreReadAsTyped) {
  const struct {
    const char* label;
    std::string typed;
    Words words;
  } cases[] = {
      {"one Chinese character", "資", {{kText, "資"}}},
      {"two words", "資料  連線", {{kText, "資料"}, {kText, "連線"}}},
      {"ideographic space parts words", "資料　連線", {{kText, "資料"}, {kText, "連線"}}},
      {"mixed word folded", "ASP連線", {{kText, "asp連線"}}},
      {"phrase keeps its blanks", "\"ASP  connect\" x", {{kText, "asp  connect"}, {kText, "x"}}},
      {"phrase joined to a word", "ab\"c d\"e", {{kText, "abc de"}}},
      {"name field", "name:小明 問題", {{kName, "小明"}, {kText, "問題"}}},
      {"line field, full-width", "ＬＩＮＥ：ＡＳＰ", {{kLine, "asp"}}},
      {"field with a phrase", "name:\"Big Bird\"", {{kName, "big bird"}}},
      {"quoted prefix is text", "\"name:x\"", {{kText, "name:x"}}},
      {"empty phrase left out", "\"\" a", {{kText, "a"}}},
      {"lone prefix left out", "name: a", {{kText, "a"}}},
      {"blanks alone", " \t ", {}},
      {"empty", "", {}},
      {"punctuation is a word", "!!!", {{kText, "!!!"}}},
      {"ten words", "1 2 3 4 5 6 7 8 9 10",
       {{kText, "1"}, {kText, "2"}, {kText, "3"}, {kText, "4"}, {kText, "5"},
        {kText, "6"}, {kText, "7"}, {kText, "8"}, {kText, "9"}, {kText, "10"}}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseSearchQuery(c.typed);
    // Stops the test here on a fault; std::get below would throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<SearchQuery>(parsed)) << c.label;
    // Compares field and text of every word, and their order.
    EXPECT_EQ(std::get<SearchQuery>(parsed).words, c.words) << c.label;
  }
}

// The size cases stand one past their limits, 201 characters and eleven words. In the last case
// the phrase "a" closes properly, and the quote after "b" opens another that has no end.
TEST(SearchQueryTest, QueriesBeyondTheLimitsAreRefused) {
  const struct {
    const char* label;
    std::string typed;
    SearchQueryFault fault;
  } cases[] = {
      {"201 characters", std::string(201, 'a'), SearchQueryFault::kTooLong},
      {"201 Chinese characters", [] {
         // The string constructor repeats a single byte, so a three-byte character has to be
         // appended in a loop.
         std::string s;
         for (int i = 0; i < 201; ++i) s += "資";
         return s;
       }(), SearchQueryFault::kTooLong},
      {"eleven words", "1 2 3 4 5 6 7 8 9 10 11", SearchQueryFault::kTooManyWords},
      {"unclosed quote", "\"abc", SearchQueryFault::kUnclosedQuote},
      {"unclosed after a phrase", "\"a\" b\"", SearchQueryFault::kUnclosedQuote},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseSearchQuery(c.typed);
    ASSERT_TRUE(std::holds_alternative<SearchQueryFault>(parsed)) << c.label;
    EXPECT_EQ(std::get<SearchQueryFault>(parsed), c.fault) << c.label;
  }
  // 200 Chinese characters (600 bytes) are within the limit.
  std::string two_hundred;
  for (int i = 0; i < 200; ++i) two_hundred += "資";
  // With no blank in it the text is one word, so the word limit plays no part.
  EXPECT_TRUE(std::holds_alternative<SearchQuery>(ParseSearchQuery(two_hundred)));
}

}  // namespace
}  // namespace vorel
