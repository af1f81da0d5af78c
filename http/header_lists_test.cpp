/*
 * Walks NextListItem through whole lists and compares the items gathered, in order, with those
 * each table row expects. A blank left on an item or an empty item let through makes the vectors
 * differ.
 */
#include "http/header_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::http {
namespace {

TEST(NextListItemTest, SplitsAtCommasTrimsBlanksAndSkipsEmptyItems) {
  struct Case {
    const char* label;
    std::string_view list;
    std::vector<std::string_view> items;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"only blanks and commas", " ,\t, ", {}},
      {"one", "chunked", {"chunked"}},
      {"blanks and tabs around", " \tgzip ,\tchunked\t", {"gzip", "chunked"}},
      {"empty items", ",GET,, HEAD,", {"GET", "HEAD"}},
      {"parameters stay with their item", "gzip;q=0.5, br", {"gzip;q=0.5", "br"}},
      {"inner blanks stay", "gzip chunked", {"gzip chunked"}},
  };
  for (const Case& c : cases) {
    // NextListItem shortens the view it is given, so the loop consumes a copy and ends at the
    // first nullopt.
    std::string_view rest = c.list;
    std::vector<std::string_view> items;
    while (std::optional<std::string_view> item = NextListItem(rest)) items.push_back(*item);
    EXPECT_EQ(items, c.items) << c.label;
  }
}

}  // namespace
}  // namespace vorel::http
