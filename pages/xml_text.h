// How the feed writes a value as XML text or as a double-quoted attribute:
// the five markup characters as entities, and what XML 1.0 cannot hold at
// all (control characters but tab, line feed and carriage return, U+FFFE,
// U+FFFF, bytes that are not UTF-8) left out or replaced, so the document
// stays well-formed whatever another tool stored. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::pages {

// & < > " ' become &amp; &lt; &gt; &quot; &apos;; a control character,
// U+FFFE and U+FFFF are dropped; a byte that begins no well-formed UTF-8
// character (an overlong form, a surrogate, beyond U+10FFFF, cut short)
// becomes U+FFFD. Everything else stays as it is.
std::string XmlEscape(std::string_view text);

}  // namespace vorel::pages
