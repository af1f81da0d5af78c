// The one rule by which searched text and the words of a query are made
// comparable, the same whichever engine holds the board: full-width ASCII
// forms (U+FF01..U+FF5E) become their ASCII letters and signs, the
// ideographic space U+3000 a space, and ASCII capitals small letters.
// Nothing else changes: Chinese characters, other scripts and marks stay as
// they are, so a folded word is found in a folded text exactly where the
// typed word is found in the text, letter case and width aside. Pure
// functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel {

// `text` folded. A byte that begins no well-formed UTF-8 character becomes
// U+FFFD, so the result is always well-formed.
std::string FoldForSearch(std::string_view text);

// The number of characters (code points) of well-formed UTF-8 `text`, a
// byte that begins none counted as one.
std::size_t SearchCharacterCount(std::string_view text);

}  // namespace vorel
