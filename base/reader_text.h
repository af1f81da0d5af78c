// Text as a reader sees it, for telling whether two texts look alike and
// whether a text shows anything at all: what no reader sees (the
// default-ignorable characters: zero-width, soft hyphen, fillers) is left
// out, and what a reader can't tell apart is made one. Pure functions; any
// thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

// The form two texts are compared in: default-ignorable characters
// removed, compatibility-normalised (NFKC: full-width letters, composed and
// decomposed forms, U+3000 and no-break spaces alike) and case-folded;
// blanks (Unicode's White_Space) trimmed off both ends and each run of them
// within made one space. A byte that begins no well-formed UTF-8 character
// is taken as U+FFFD.
std::string TextAsSeen(std::string_view text);

// Whether the text shows nothing: it holds only White_Space and
// default-ignorable characters (or nothing at all).
bool ShowsNothing(std::string_view text);

}  // namespace vorel
