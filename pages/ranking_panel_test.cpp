/*
 * Runs rows through AppendRankingLine in the order written and compares the full text with lines
 * spelled out by the test. Nothing sorts the rows here, so each test decides which names are
 * adjacent and so where a run ends.
 */
#include "pages/ranking_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "pages/testing/expected_board_text.h"

namespace vorel::pages {
namespace {

using testing::ExpectedRankingLine;

store::RankingRow Row(Value name, std::int64_t exper) { return {std::move(name), Value(exper)}; }

// Each call starts from a fresh state; `out` receives the final one for tests that check its
// counter and last name.
std::string RankingOf(const std::vector<store::RankingRow>& rows, RankingState* out = nullptr) {
  RankingState state;
  for (const store::RankingRow& row : rows) AppendRankingLine(row, state);
  if (out != nullptr) *out = state;
  return state.ranking;
}

TEST(RankingPanelTest, NoRowsNoLines) { EXPECT_EQ(RankingOf({}), ""); }

// Amy's third row has 24, but it belongs to the same run and is dropped, so the bar stays 25 wide
// with level 3.
TEST(RankingPanelTest, OneLinePerRunWithTheFirstRowsCount) {
  EXPECT_EQ(RankingOf({Row("Amy", 25), Row("Amy", 25), Row("Amy", 24), Row("Bob", 10)}),
            ExpectedRankingLine("3", "Amy", "25") + ExpectedRankingLine("1", "Bob", "10"));
}

TEST(RankingPanelTest, SameNameSeparatedByAnotherGetsALinePerRun) {
  EXPECT_EQ(RankingOf({Row("Amy", 30), Row("Bob", 20), Row("Amy", 9)}),
            ExpectedRankingLine("3", "Amy", "30") + ExpectedRankingLine("2", "Bob", "20") +
                ExpectedRankingLine("0", "Amy", "9"));
}

TEST(RankingPanelTest, NamesDifferingInCaseAreDifferentPosters) {
  EXPECT_EQ(RankingOf({Row("amy", 5), Row("Amy", 5), Row("AMY", 5)}),
            ExpectedRankingLine("0", "amy", "5") + ExpectedRankingLine("0", "Amy", "5") +
                ExpectedRankingLine("0", "AMY", "5"));
}

// Level 0 lasts up to 9; from 10 on the count is divided by ten and rounded up, so 25 and 30 both
// give 3.
TEST(RankingPanelTest, LevelImageAndBarWidth) {
  const struct {
    std::int64_t exper;
    const char* level;
  } cases[] = {{0, "0"}, {9, "0"}, {10, "1"}, {11, "2"}, {25, "3"}, {30, "3"}, {250, "25"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RankingOf({Row("Amy", c.exper)}),
              ExpectedRankingLine(c.level, "Amy", std::to_string(c.exper)))
        << "EXPER " << c.exper;
  }
}

TEST(RankingPanelTest, NameIsEscaped) {
  EXPECT_EQ(RankingOf({Row("<b>Tom</b> & \"T\"", 3)}),
            ExpectedRankingLine("0", "&lt;b&gt;Tom&lt;/b&gt; &amp; &quot;T&quot;", "3"));
}

TEST(RankingPanelTest, EmptyFirstNameEqualsTheStartAndAddsNothing) {
  EXPECT_EQ(RankingOf({Row("", 40), Row("Amy", 3)}), ExpectedRankingLine("0", "Amy", "3"));
}

TEST(RankingPanelTest, NullNameAddsNothingAndDoesNotEndARun) {
  EXPECT_EQ(RankingOf({Row("Amy", 8), Row(Value::Null(), 8), Row("Amy", 8)}),
            ExpectedRankingLine("0", "Amy", "8"));
}

TEST(RankingPanelTest, NullCountWritesNothingForLevelAndWidth) {
  EXPECT_EQ(RankingOf({{Value("Amy"), Value::Null()}}), ExpectedRankingLine("", "Amy", ""));
}

// Names are numbered from 100, so the thirtieth is poster129. The thirty-first row must change
// neither the text, the counter nor previous_name.
TEST(RankingPanelTest, StopsAtThirtyNames) {
  std::vector<store::RankingRow> rows;
  std::string thirty;
  for (int i = 0; i < 31; ++i) {
    const std::string name = "poster" + std::to_string(100 + i);
    rows.push_back(Row(Value(name), 5));
    if (i < 30) thirty += ExpectedRankingLine("0", name, "5");
  }
  RankingState state;
  const std::vector<store::RankingRow> exactly_thirty(rows.begin(), rows.begin() + 30);
  EXPECT_EQ(RankingOf(exactly_thirty, &state), thirty);
  EXPECT_EQ(state.name_count, 30);
  EXPECT_EQ(RankingOf(rows, &state), thirty);
  EXPECT_EQ(state.name_count, 30);
  EXPECT_EQ(state.previous_name, "poster129");
}

}  // namespace
}  // namespace vorel::pages
