/*
 * Runs PageKindOf over pairs of target and status, one for each rule or edge.
 */
#include "http/page_kinds.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(PageKindsTest, APathNamesItsKindAndAnyOtherPathIsAFileOrOther) {
  const struct {
    const char* target;
    int status;
    PageKind kind;
  } cases[] = {
      {"/sort.asp?nextrecord=30", 200, PageKind::kBoard},
      {"/SORT.ASP", 503, PageKind::kBoard},
      {"/sortinput.asp?replyid=7", 200, PageKind::kForm},
      {"/sortsave.asp", 403, PageKind::kSave},
      {"/sortthread.asp?id=7", 200, PageKind::kThread},
      {"/sortsearch.asp?q=x", 200, PageKind::kSearch},
      {"/feed.atom", 304, PageKind::kFeed},
      {"/healthz", 503, PageKind::kHealth},
      {"/images/top.gif", 200, PageKind::kStatic},
      {"/images/top.gif", 304, PageKind::kStatic},
      {"/images/none.gif", 404, PageKind::kOther},
      {"/", 302, PageKind::kOther},
      {"", 400, PageKind::kOther},
      {"http://board.example/sort.asp", 200, PageKind::kOther},
  };
  // "/SORT.ASP" stays a board page at 503 because table paths ignore the status, while the images
  // turn on it: 200 and 304 make a file, 404 makes other. The full address was answered 200 but
  // doesn't begin with a slash, so it is other.
  for (const auto& c : cases) {
    EXPECT_EQ(PageKindOf(c.target, c.status), c.kind) << c.target << " " << c.status;
  }
}

}  // namespace
}  // namespace vorel::http
