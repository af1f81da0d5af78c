/*
 * Checks the extension lookup with known, unknown and missing extensions.
 */
#include "http/content_types.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(ContentTypesTest, ByExtensionWithoutRegardToCase) {
  struct Case {
    std::string_view name;
    std::string_view type;
  };
  // "A.GIF" needs the comparison that ignores case; "a.gif.bak" shows that only the last extension
  // counts, since "bak" is unknown although "gif" is not.
  const Case cases[] = {
      {"a.gif", "image/gif"},
      {"A.GIF", "image/gif"},
      {"a.png", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.css", "text/css"},
      {"a.js", "text/javascript"},
      {"a.html", "text/html"},
      {"a.ico", "image/x-icon"},
      {"a.txt", "text/plain"},
      {"book.mdb", "application/octet-stream"},
      {"noext", "application/octet-stream"},
      {"a.gif.bak", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentTypeForFileName(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace vorel::http
