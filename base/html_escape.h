// HTML-escaping of text the host or a page writes between tags or inside a
// double-quoted attribute: & < > " become &amp; &lt; &gt; &quot;; every
// other byte stays. Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

std::string HtmlEscape(std::string_view text);

}  // namespace vorel
