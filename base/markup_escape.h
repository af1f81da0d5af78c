// The one escaping of text written into HTML or XML, between tags or inside
// a double-quoted attribute. Both write & < > " as &amp; &lt; &gt; &quot;;
// XML, the feed's, also keeps the document well-formed whatever another
// tool stored (see Markup::kXml). Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

enum class Markup {
  // Every other byte stays as it is.
  kHtml,
  // ' also becomes &apos;; a control character but tab, line feed and
  // carriage return is dropped, and so are U+FFFE and U+FFFF; a byte that
  // begins no well-formed UTF-8 character becomes U+FFFD.
  kXml,
};

std::string EscapeMarkup(std::string_view text, Markup markup);

}  // namespace vorel
