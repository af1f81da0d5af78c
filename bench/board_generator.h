// A board of N entries written straight into a database file, as years of
// saves would have left it: threads of 0 to 40 replies nesting up to depth
// 15, entries with more than ten direct replies, a few hundred posters of
// very unequal activity; keys, reply counts and experience counts as the
// board makes them. For the benchmarks; runs on the caller's thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vorel::bench {

// Replaces `file` with a board of `count` entries; returns the count.
std::int64_t WriteBoard(const std::filesystem::path& file, std::int64_t count, unsigned seed = 1);

}  // namespace vorel::bench
