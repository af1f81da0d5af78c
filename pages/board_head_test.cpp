/*
 * Compares the script and the head with full expected texts for several cursors, then looks at the
 * reload line and line count on their own.
 */
#include "pages/board_head.h"

#include <gtest/gtest.h>

#include "pages/testing/expected_board_text.h"

namespace vorel::pages {
namespace {

using testing::ExpectedHead;
using testing::ExpectedScript;

TEST(PopupScriptTest, IsTheTwentyTwoLinesReloadingThePageItCameFrom) {
  // 45 lies between two pages and must still be written as given.
  EXPECT_EQ(PopupScript(30), ExpectedScript("30"));
  EXPECT_EQ(PopupScript(60), ExpectedScript("60"));
  EXPECT_EQ(PopupScript(45), ExpectedScript("45"));
}

TEST(PopupScriptTest, ReloadLineOfTheFirstPage) {
  const std::string script = PopupScript(30);
  EXPECT_NE(script.find("\r\n{location.href=\"sort.asp?nextrecord=30\";\r\n"), std::string::npos);
  std::size_t lines = 0;
  // Each search resumes two bytes on, past the CR LF just counted.
  for (std::size_t at = script.find("\r\n"); at != std::string::npos;
       at = script.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 22u);
  // BoardHead adds no line end after the script, so it must bring one.
  EXPECT_EQ(script.substr(script.size() - 2), "\r\n");
}

TEST(BoardHeadTest, WrapsTheScriptInTheStyleSheetTitleAndBanner) {
  EXPECT_EQ(BoardHead(PopupScript(30)), ExpectedHead("30"));
  EXPECT_EQ(BoardHead(PopupScript(60)), ExpectedHead("60"));
}

}  // namespace
}  // namespace vorel::pages
