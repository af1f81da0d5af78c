// Grams (store/search_text.h) as each engine's index holds them. The
// embedded engine's FTS5 table takes tokens of ASCII letters and digits:
// each gram of up to three characters as the hexadecimal of its UTF-8
// bytes. The server's GIN index takes whole numbers: each gram of up to
// two characters as its 32-bit FNV-1a hash with its low byte
// made a tag of the entry's window of IDs, once for its small window (4,096
// IDs) and once for its large one (262,144 IDs), so a search reads the
// newest windows first. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/search_query.h"
#include "base/value.h"
#include "db/dialect.h"
#include "store/search_text.h"

namespace vorel::store {

inline constexpr int kSmallWindowShift = 12;
inline constexpr int kLargeWindowShift = 18;

// An entry's values for the engine's insert or delete of its grams: its
// ID, then the tokens parted by spaces, or the array as text ("{1,-2}").
std::vector<Value> EncodeEntry(db::Dialect dialect, std::int64_t id, const SearchableText& text);

// The embedded engine's FTS5 expression that requires every gram of the
// query.
std::string EncodeMatch(const SearchQuery& query);

// The server's array of the query's grams for the window `window` of the
// size `shift` gives.
std::string EncodeWindowGrams(const SearchQuery& query, int shift, std::int64_t window);

}  // namespace vorel::store
