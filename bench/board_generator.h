// A board of N entries written straight into a database file, as years of
// saves would have left it: threads of 0 to 40 replies nesting up to depth
// 15, entries with more than ten direct replies, posters of very unequal
// activity (by default a few hundred); keys, reply counts and experience
// counts as the board makes them. Written in one transaction by one
// prepared insert, in two passes of the same random sequence (the first
// counts each poster's entries), so memory stays small at 10^7 entries.
// For the benchmarks; runs on the caller's thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vorel::bench {

// Who posts: `posters` names ("poster0" ... with "posterK@example.com"),
// the K-th (from 1) drawn with weight 1 / K^`skew` (0: all alike).
struct PosterLaw {
  int posters = 300;
  double skew = 1.0;
};

// Replaces `file` with a board of `count` entries; returns the count.
std::int64_t WriteBoard(const std::filesystem::path& file, std::int64_t count, unsigned seed = 1,
                        PosterLaw law = {});

}  // namespace vorel::bench
