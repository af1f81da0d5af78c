/*
 * Checks how writes are split into pieces, and that comparing and joining see one continuous text
 * whatever the split.
 */
#include "http/body_chunks.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

std::shared_ptr<const std::string> Shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

TEST(BodyChunksTest, OwnedWritesJoinAndSharedTextsStayWhereTheyAre) {
  const auto page = Shared("<table>entries</table>");
  BodyChunks body;
  body.Append("<html>");
  body.Append("<head></head>");
  body.AppendShared(page);
  // None of the next three calls may add a piece; the closing tag then becomes the third one, as
  // it can't join the shared page before it.
  body.AppendShared(Shared(""));
  body.AppendShared(nullptr);
  body.Append("");
  body.Append("</html>");
  // Stops the test here on a wrong count, because the lines below index the pieces.
  ASSERT_EQ(body.chunks().size(), 3u);
  EXPECT_EQ(body.chunks()[0].text(), "<html><head></head>");
  EXPECT_EQ(body.chunks()[1].shared, page);  // the same text, not a copy
  EXPECT_EQ(body.chunks()[2].text(), "</html>");
  EXPECT_EQ(body.size(), std::string("<html><head></head><table>entries</table></html>").size());
  EXPECT_EQ(body, "<html><head></head><table>entries</table></html>");
  EXPECT_EQ(body.Text(), "<html><head></head><table>entries</table></html>");
}

TEST(BodyChunksTest, ComparesTheWholeTextAcrossPieces) {
  BodyChunks body;
  body.Append("ab");
  body.AppendShared(Shared("cd"));
  struct Case {
    const char* label;
    std::string_view text;
    bool equal;
  };
  // "xbcd" fails in the owned piece "ab", "abcx" only in the shared piece "cd"; the shorter and
  // longer texts already differ in size.
  const Case cases[] = {
      {"same", "abcd", true},     {"split elsewhere", "abcd", true}, {"shorter", "abc", false},
      {"longer", "abcde", false}, {"other first", "xbcd", false},    {"other last", "abcx", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(body == c.text, c.equal) << c.label;
  EXPECT_TRUE(BodyChunks() == "");
  EXPECT_TRUE(BodyChunks(std::string()).chunks().empty());
}

}  // namespace
}  // namespace vorel::http
