// The character references of HTML text decoded as a browser decodes them
// between tags: named ones ("&nbsp;", "&shy;", the whole list browsers know,
// and the few old ones taken without ";"), decimal and hex ones ("&#97;",
// "&#x61;", ";" optional). Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

// Every other byte stays as it is, a "&" that begins no reference too. A
// number naming no character (0, a surrogate, past U+10FFFF) gives U+FFFD,
// one of 128 to 159 the Windows-1252 character browsers show for it.
std::string DecodeCharacterReferences(std::string_view text);

}  // namespace vorel
