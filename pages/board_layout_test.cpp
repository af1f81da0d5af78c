/*
 * Tests the paging arithmetic first and then each piece of the page frame, ending with whole page
 * texts. Most tests are tables of inputs with the text expected for them, and the expected markup
 * comes from shared helpers that take numbers as strings, so a wrongly formatted number shows.
 * Cursors that are not whole pages recur throughout, since the code accepts them.
 */
#include "pages/board_layout.h"

#include <gtest/gtest.h>

#include "pages/paging.h"
#include "pages/testing/expected_board_text.h"

namespace vorel::pages {
namespace {

using testing::ExpectedBackBar;
using testing::ExpectedBackNextBar;
using testing::ExpectedCountLine;
using testing::ExpectedJumpList;
using testing::ExpectedNextBar;
using testing::ExpectedNotice;
using testing::ExpectedPageText;
using testing::JumpOption;

// The cases sit on both sides of each boundary: 30 entries fill one page, 31 need a second, and
// 100 take four because three pages hold just 90.
TEST(PagingTest, PageCountRoundsUpToWholePages) {
  const struct {
    std::int64_t entries;
    std::int64_t pages;
  } cases[] = {{0, 0}, {1, 1}, {29, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {100, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(PageCount(c.entries), c.pages) << c.entries << " entries";
  }
}

// A page's cursor counts through its last entry, so 45 has 15 entries before it. Cursors 15 and 1
// would give a negative number and are held at 0.
TEST(PagingTest, EntriesBeforeThePageAreNeverNegative) {
  EXPECT_EQ(EntriesBeforePage(30), 0);
  EXPECT_EQ(EntriesBeforePage(15), 0);
  EXPECT_EQ(EntriesBeforePage(1), 0);
  EXPECT_EQ(EntriesBeforePage(45), 15);
  EXPECT_EQ(EntriesBeforePage(90), 60);
}

// Page numbers are the cursor divided by 30 without rounding to a whole page: 45 gives 1.5, and
// 100 gives 3.33333333333333, cut at fifteen significant digits.
TEST(CountLineTest, NamesEntriesPagesAndThePageNumberInRealDivision) {
  const struct {
    const char* label;
    std::int64_t entries, pages, nextrecord;
    std::string expected;
  } cases[] = {
      {"empty board", 0, 0, 30, ExpectedCountLine("0", "0", "1")},
      {"second page", 45, 2, 60, ExpectedCountLine("45", "2", "2")},
      {"between pages", 100, 4, 45, ExpectedCountLine("100", "4", "1.5")},
      {"third of a page", 100, 4, 100, ExpectedCountLine("100", "4", "3.33333333333333")},
      {"below the first page", 3, 1, 15, ExpectedCountLine("3", "1", "0.5")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountLine(c.entries, c.pages, c.nextrecord), c.expected) << c.label;
  }
}

// A page is left out only on an exact match with the cursor. With 45 or with 90 on a two-page
// board nothing matches, so every page is offered.
TEST(PageJumpListTest, OffersEveryPageButTheCurrentOne) {
  const struct {
    const char* label;
    std::int64_t nextrecord, pages;
    std::string expected;
  } cases[] = {
      {"no pages", 30, 0, ExpectedJumpList({})},
      {"only the current page", 30, 1, ExpectedJumpList({})},
      {"second of two", 60, 2, ExpectedJumpList({{"30", "1"}})},
      {"first of three", 30, 3, ExpectedJumpList({{"60", "2"}, {"90", "3"}})},
      {"between pages lists all", 45, 4,
       ExpectedJumpList({{"30", "1"}, {"60", "2"}, {"90", "3"}, {"120", "4"}})},
      {"past the last page", 90, 2, ExpectedJumpList({{"30", "1"}, {"60", "2"}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageJumpList(c.nextrecord, c.pages), c.expected) << c.label;
  }
}

// The flag for a continuing thread changes just the form of the next image, so it is tried with
// and without a back link. Cursor 15 is not the first page and therefore gets a back link, to -15
// and page -0.5.
TEST(NavigationBarTest, FourCasesAndTheTwoImageForms) {
  const struct {
    const char* label;
    std::int64_t nextrecord;
    bool has_next, continues;
    std::string expected;
  } cases[] = {
      {"first page alone", 30, false, false, ""},
      {"first page, next", 30, true, false, ExpectedNextBar("60", "2", false)},
      {"first page, next, thread goes on", 30, true, true, ExpectedNextBar("60", "2", true)},
      {"later page, next", 60, true, false, ExpectedBackNextBar("30", "1", "90", "3", false)},
      {"later page, next, thread goes on", 60, true, true,
       ExpectedBackNextBar("30", "1", "90", "3", true)},
      {"later page alone", 60, false, false, ExpectedBackBar("30", "1")},
      {"between pages", 45, true, false, ExpectedBackNextBar("15", "0.5", "75", "2.5", false)},
      {"below the first page", 15, false, false, ExpectedBackBar("-15", "-0.5")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NavigationBar(c.nextrecord, c.has_next, c.continues), c.expected) << c.label;
  }
}

// Every field is set and each supplied text is distinct, so swapped or dropped pieces would change
// the result. The notice must point to 90, the same target as the bar's next link.
TEST(PageTextTest, FramesListingAndRankingBetweenTwoCopiesOfTheBar) {
  BoardLayout layout;
  layout.nextrecord = 60;
  layout.has_next_page = true;
  layout.thread_continues = true;
  layout.listing = "<cards>";
  layout.depth_colour = "#ccffcc";
  layout.page_jump_list = "<jump>";
  layout.ranking = "<ranking>";
  testing::PageTextParts expected;
  expected.bar = ExpectedBackNextBar("30", "1", "90", "3", true);
  expected.listing = "<cards>";
  expected.depth_colour = "#ccffcc";
  expected.notice = ExpectedNotice("90");
  expected.jump_list = "<jump>";
  expected.ranking = "<ranking>";
  EXPECT_EQ(PageText(layout), ExpectedPageText(expected));
}

// Fields left at their defaults are part of the test: without a next page the bar is empty, and
// the unset colour must come out as nothing.
TEST(PageTextTest, EmptyFirstPageHasNoBarNoNoticeAndAnEmptyColour) {
  BoardLayout layout;
  layout.nextrecord = 30;
  layout.page_jump_list = "<jump>";
  testing::PageTextParts expected;
  expected.jump_list = "<jump>";
  EXPECT_EQ(PageText(layout), ExpectedPageText(expected));
}

// A next page alone brings the bar but not the notice, which depends on thread_continues.
TEST(PageTextTest, NoNoticeWhenTheThreadEndsOnThePage) {
  BoardLayout layout;
  layout.nextrecord = 30;
  layout.has_next_page = true;
  testing::PageTextParts expected;
  expected.bar = ExpectedNextBar("60", "2", false);
  EXPECT_EQ(PageText(layout), ExpectedPageText(expected));
}

// Cursor 15 lies below the first page, yet it opens a table like a later one because just 30
// counts as first.
TEST(InitialListingTest, OnlyLaterPagesOpenATable) {
  EXPECT_EQ(InitialListing(30), "");
  EXPECT_EQ(InitialListing(60), testing::kInitialListingOfLaterPage);
  EXPECT_EQ(InitialListing(15), testing::kInitialListingOfLaterPage);
}

TEST(CreditFooterTest, EndsThePage) { EXPECT_EQ(CreditFooter(), testing::kFooter); }

}  // namespace
}  // namespace vorel::pages
