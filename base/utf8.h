// Strict UTF-8, the one decoder the host, the pages and the operators share:
// shortest forms only, no surrogates, nothing above U+10FFFF, no character
// cut short. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel {

// The length (1 to 4 bytes) of the well-formed character at the front of
// `text`, its code point then in `code_point`; 0 when the front begins no
// well-formed character or `text` is empty (`code_point` is then unset).
std::size_t DecodeUtf8(std::string_view text, char32_t& code_point);

// Whether the whole of `text` is well-formed characters.
bool IsValidUtf8(std::string_view text);

// `code_point` (at most U+10FFFF, no surrogate) appended to `out` as UTF-8.
void AppendCodePoint(char32_t code_point, std::string& out);

}  // namespace vorel
