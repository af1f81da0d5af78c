// For the operators' tests: a small board placed row by row as saves would
// leave it (two threads, replies two deep, more than one poster), into a
// store test database. Header-only; used by the test's thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/test_database.h"

namespace vorel::operators::testing {

// The entries of the sample board by ORDER1, each with its poster.
inline const std::vector<std::pair<std::string, std::string>> kSampleEntries = {
    {"999999", "小明"},   {"999999-0", "阿華"}, {"999999-0-0", "小明"},
    {"999999-1", "小明"}, {"999998", "阿華"},   {"999997", "Tom \"T\""},
};

// Places the sample board: ORDER2 from the key, ORDER3 its replies, EXPER
// the poster's count. Returns the IDs by ORDER1.
inline std::map<std::string, std::int64_t> PlaceSampleBoard(store::testing::TestDatabase& board) {
  std::map<std::string, int> replies, posts;
  for (const auto& [key, poster] : kSampleEntries) {
    ++posts[poster];
    const auto dash = key.rfind('-');
    if (dash != std::string::npos) ++replies[key.substr(0, dash)];
  }
  std::map<std::string, std::int64_t> ids;
  for (const auto& [key, poster] : kSampleEntries) {
    std::int64_t dashes = 0;
    for (char c : key) dashes += c == '-';
    ids[key] =
        board.Place(poster, poster + "@example.com", key, dashes, replies[key], posts[poster]);
  }
  return ids;
}

}  // namespace vorel::operators::testing
