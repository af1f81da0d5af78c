/*
 * Runs SiteFiles against a real folder tree that is built afresh for each test. Served paths go
 * through Load, where the bytes tell which file was picked, and refused ones go through Find. The
 * tree relies on a file system that distinguishes case and supports symbolic links.
 */
#include "http/site_files.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace vorel::http {
namespace {
namespace fs = std::filesystem;

// A site folder with look-alike names, a data folder inside it, and links
// that point inside and outside of it.
class SiteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(site_ / "sub");
    fs::create_directories(base_ / "outside");
    scratch_.Put("site/LEVEL3.gif", "upper");
    scratch_.Put("site/level3.gif", "lower");
    scratch_.Put("site/Banner.GIF", "banner");
    scratch_.Put("site/css/Board.CSS", "css");
    scratch_.Put("site/space name.txt", "spaced");
    scratch_.Put("site/data/book.db", "rows");
    scratch_.Put("outside/secret.txt", "secret");
    scratch_.Put("site_evil/x.txt", "evil");
    // A relative target is resolved from the folder holding the link, so "../outside" here means
    // base_/outside.
    fs::create_directory_symlink("../outside", site_ / "link_out");
    fs::create_symlink("../outside/secret.txt", site_ / "secret_link.txt");
    // "site_evil" starts with the characters of "site", so a plain string prefix test would take
    // it for the site folder.
    fs::create_symlink("../site_evil/x.txt", site_ / "prefix_link.txt");
    fs::create_symlink("LEVEL3.gif", site_ / "ok_link.gif");
    fs::create_symlink("data/book.db", site_ / "data_link.db");
  }

  // Declaration order matters: base_ is initialized from scratch_, and site_ from base_.
  vorel::testing::TempFolder scratch_;
  const fs::path base_ = scratch_.path();
  const fs::path site_ = base_ / "site";
};

TEST_F(SiteFilesTest, MatchesEachSegmentWithoutRegardToCaseExactFirst) {
  const SiteFiles files(site_, site_ / "data");
  struct Case {
    const char* label;
    std::string_view path;
    std::string expected;
  };
  const Case cases[] = {
      {"exact upper", "/LEVEL3.gif", "upper"},
      {"exact lower", "/level3.gif", "lower"},
      {"neither exact: first in byte order", "/Level3.GIF", "upper"},
      {"other case", "/banner.gif", "banner"},
      {"folder and file in other case", "/CSS/board.css", "css"},
      {"escaped blank", "/space%20name.txt", "spaced"},
      {"link inside the site", "/ok_link.gif", "upper"},
  };
  for (const Case& c : cases) {
    const std::optional<SiteFile> file = files.Load(c.path);
    // An assertion that ends the test here keeps the next line from dereferencing an empty
    // optional.
    ASSERT_TRUE(file.has_value()) << c.label;
    EXPECT_EQ(file->bytes, c.expected) << c.label;
  }
  EXPECT_EQ(files.Load("/LEVEL3.gif")->content_type, "image/gif");
  EXPECT_EQ(files.Load("/css/Board.CSS")->content_type, "text/css");
}

TEST_F(SiteFilesTest, NeverServesAnythingOutsideTheSiteOrInsideTheData) {
  const SiteFiles files(site_, site_ / "data");
  struct Case {
    const char* label;
    std::string_view path;
  };
  // The rows down to "empty" are for DecodeSegments to refuse; "/css/../LEVEL3.gif" is among them
  // although it would stay inside the site, as ".." is rejected and not resolved. "/sub" exists
  // but is no regular file. The link rows are found by name and fail on their real path, and
  // "/DATA/BOOK.DB" first matches data/book.db without regard to case.
  const Case cases[] = {
      {"dot-dot", "/../outside/secret.txt"},
      {"dot-dot inside", "/css/../LEVEL3.gif"},
      {"dot", "/./LEVEL3.gif"},
      {"encoded dot-dot", "/%2e%2e/outside/secret.txt"},
      {"encoded dot-dot and slashes", "/%2E%2E%2Foutside%2Fsecret.txt"},
      {"encoded slash", "/css%2fBoard.CSS"},
      {"encoded backslash", "/css%5cBoard.CSS"},
      {"backslash", "/css\\Board.CSS"},
      {"encoded NUL", "/LEVEL3.gif%00.txt"},
      {"malformed escape", "/%zz"},
      {"empty segment", "//LEVEL3.gif"},
      {"trailing slash", "/css/"},
      {"the site folder itself", "/"},
      {"no leading slash", "LEVEL3.gif"},
      {"empty", ""},
      {"a folder", "/sub"},
      {"missing", "/missing.gif"},
      {"folder link escapes", "/link_out/secret.txt"},
      {"file link escapes", "/secret_link.txt"},
      {"link to a sibling sharing the prefix", "/prefix_link.txt"},
      {"data folder", "/data/book.db"},
      {"data folder in other case", "/DATA/BOOK.DB"},
      {"link into the data folder", "/data_link.db"},
  };
  for (const Case& c : cases) EXPECT_FALSE(files.Find(c.path).has_value()) << c.label;
}

TEST_F(SiteFilesTest, DataFolderNamedThroughALinkIsStillRefused) {
  // The constructor resolves the alias to site/data, which is what the real path of the requested
  // file is compared with.
  fs::create_directory_symlink(site_ / "data", base_ / "data_alias");
  const SiteFiles files(site_, base_ / "data_alias");
  EXPECT_FALSE(files.Find("/data/book.db").has_value());
  EXPECT_TRUE(files.Find("/LEVEL3.gif").has_value());
}

TEST_F(SiteFilesTest, MissingSiteFolderIsAnError) {
  // Throws before the empty data path is looked at.
  EXPECT_THROW(SiteFiles(base_ / "nothere", {}), std::runtime_error);
}

}  // namespace
}  // namespace vorel::http
