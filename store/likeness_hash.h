// A stable 64-bit hash of what makes two entries alike (name, mail, topic,
// stored message, parent), kept in each entry's origin row so the save
// finds an earlier same entry by an index. Stable across builds and both
// engines (FNV-1a over length-prefixed fields). Pure; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel::store {

// Equal fields give an equal hash; a different hash means different fields
// (equal hashes may still differ: the caller compares the fields).
std::int64_t LikenessHash(std::string_view name, std::string_view mail, std::string_view topic,
                          std::string_view stored_message, std::optional<std::int64_t> parent);

}  // namespace vorel::store
