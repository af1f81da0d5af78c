// Grams (store/search_text.h) as each engine's index holds them. The
// embedded engine's FTS5 table takes tokens of ASCII letters and digits:
// a gram is the hexadecimal of its UTF-8 bytes. The server's GIN index
// takes whole numbers: a gram's 32-bit FNV-1a hash with its low byte made
// the entry's window of IDs (ID / 65,536, modulo 256), so a window's
// entries are found apart from the others' and the newest first. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/dialect.h"

namespace vorel::store {

inline constexpr int kSearchWindowShift = 16;  // IDs in a window: 2^16

// The window of IDs an ID is in.
inline std::int64_t SearchWindowOf(std::int64_t id) { return id >> kSearchWindowShift; }

// An entry's grams as its engine's insert takes them: space-parted tokens,
// or an array of whole numbers written as text ("{1,-2}").
std::string EncodeEntryGrams(db::Dialect dialect, std::int64_t id,
                             const std::vector<std::string>& grams);

// A query's grams as the engine's candidate read takes them: an FTS5
// expression that requires every one, or the array for one window.
std::string EncodeQueryGrams(db::Dialect dialect, std::int64_t window,
                             const std::vector<std::string>& grams);

}  // namespace vorel::store
