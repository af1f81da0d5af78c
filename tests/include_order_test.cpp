// Folders are layers: a production file includes its own folder's headers
// and those of the folders below it, never one above. The order, lowest
// first, is kLayers (docs/architecture.md gives the same); tests, test
// support (`testing/` folders), benchmarks and fuzz targets may include
// any layer and are not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The place of a folder in this array is its rank, and both tests come down to comparing two
// ranks. LayerOf turns a folder name into its index, and UpwardIncludes sets the index of each
// quoted include against that of the file's own folder. One test feeds it short texts with known
// counts; the other walks each listed folder, lets IsProductionFile drop the exempt files and
// reports each offending line as its own failure. A new folder is checked only once it is listed
// here, in its place.
constexpr std::array<std::string_view, 10> kLayers = {
    "base", "db", "com", "pagehost", "http", "store", "pages", "component", "console", "operators"};

std::optional<std::size_t> LayerOf(std::string_view folder) {
  // A folder that is not listed gives nullopt rather than a rank, so an include such as
  // "gtest/x.h" is passed over instead of counted.
  const auto at = std::find(kLayers.begin(), kLayers.end(), folder);
  if (at == kLayers.end()) return std::nullopt;
  return static_cast<std::size_t>(at - kLayers.begin());
}

// "FOLDER/…" includes of `text` (a file of layer `own`) that point above it,
// one "line: include" each.
std::vector<std::string> UpwardIncludes(std::size_t own, const std::string& text) {
  // Only the first path component is captured, so "db/testing/x.h" counts as db. Angle-bracket
  // includes and quoted names without a folder do not match.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([a-z_]+)/[^"]*")re");
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    // The comparison is strict, so a folder may include itself. From http (4), store (5) and pages
    // (6) are reported and base (0) is not.
    const std::optional<std::size_t> layer = LayerOf(m[1].str());
    if (layer && *layer > own) found.push_back(std::to_string(number) + ": " + line);
  }
  return found;
}

bool IsProductionFile(const fs::path& relative) {
  const std::string name = relative.filename().string();
  const std::string ext = relative.extension().string();
  if (ext != ".h" && ext != ".cpp") return false;
  if (name.ends_with("_test.cpp")) return false;
  // Whole components are compared at any depth, so a folder named "testing_tools" would not be
  // exempt.
  for (const fs::path& part : relative) {
    if (part == "testing") return false;
  }
  return true;
}

TEST(IncludeOrderTest, TheCheckFindsAnIncludeThatPointsUp) {
  struct Case {
    const char* label;
    std::string_view layer;
    std::string text;
    std::size_t upward;
  };
  const Case cases[] = {
      {"own folder and below", "store", "#include \"store/a.h\"\n#include \"db/b.h\"\n", 0},
      {"the store reaching the component", "store", "#include \"component/book.h\"\n", 1},
      {"the ground floor reaching the commands", "base", "#  include \"operators/commands.h\"\n", 1},
      {"system headers and unknown folders", "db", "#include <sqlite3.h>\n#include \"gtest/x.h\"\n", 0},
      {"two upward of three", "http", "#include \"store/x.h\"\n#include \"base/v.h\"\n#include \"pages/p.h\"\n", 2},
  };
  for (const Case& c : cases) {
    // The dereference needs each case's layer to be listed in kLayers.
    EXPECT_EQ(UpwardIncludes(*LayerOf(c.layer), c.text).size(), c.upward) << c.label;
  }
}

TEST(IncludeOrderTest, NoProductionFileIncludesAFolderAboveItsOwn) {
  const fs::path top = VOREL_SOURCE_DIR;
  std::size_t read = 0;
  for (std::size_t own = 0; own < kLayers.size(); ++own) {
    const fs::path folder = top / kLayers[own];
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      // Taken relative to the source root, so that a folder named testing above the checkout
      // cannot exempt every file.
      const fs::path relative = fs::relative(entry.path(), top);
      if (!entry.is_regular_file() || !IsProductionFile(relative)) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      ++read;
      for (const std::string& include : UpwardIncludes(own, text.str())) {
        ADD_FAILURE() << relative.string() << ":" << include << " points above " << kLayers[own];
      }
    }
  }
  // Reading no files would also mean finding no violations, so a floor on the count keeps the test
  // from passing on an empty tree.
  EXPECT_GT(read, 100u) << "the tree was not found where the build says";
}

}  // namespace
