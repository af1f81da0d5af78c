#include "component/board_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::component {
namespace {

// One page's option, from the board's fixed fragment.
std::string ExpectedOption(std::int64_t page) {
  return R"~(<option style="BACKGROUND-COLOR: #ffffff" value=sort.asp?nextrecord=)~" +
         std::to_string(page * 30) + R"~(>第)~" + std::to_string(page) + R"~(頁</option>)~";
}

// The page-jump list's options come in kept runs of 1024 pages: any range
// of pages gives its options in order, one piece per run it meets, and the
// same range again gives the same kept pieces.
TEST(BoardPiecesTest, JumpOptionsComeInKeptRunsOf1024Pages) {
  KeptMemory memory;
  const struct {
    const char* label;
    std::int64_t first, last;
    std::size_t pieces;
  } cases[] = {
      {"none", 1, 0, 0},
      {"one page", 1, 1, 1},
      {"a whole run", 1, 1024, 1},
      {"one past a run", 1, 1025, 2},
      {"after a current page at a run's end", 1025, 3000, 2},
      {"across three runs", 1000, 3073, 4},
      {"both sides of a run's edge", 1024, 1025, 2},
  };
  for (const auto& c : cases) {
    std::vector<SharedText> pieces;
    AppendKeptJumpOptions(c.first, c.last, pieces, memory);
    std::string joined;
    for (const SharedText& piece : pieces) joined += *piece;
    std::string expected;
    for (std::int64_t page = c.first; page <= c.last; ++page) expected += ExpectedOption(page);
    EXPECT_EQ(pieces.size(), c.pieces) << c.label;
    EXPECT_EQ(joined, expected) << c.label;
    std::vector<SharedText> again;
    AppendKeptJumpOptions(c.first, c.last, again, memory);
    EXPECT_EQ(again, pieces) << c.label;
  }
}

}  // namespace
}  // namespace vorel::component
