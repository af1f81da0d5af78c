// How a page writes a value it did not make itself: HTML-escaped between
// tags, as a double-quoted escaped attribute value, or percent-encoded inside
// a link's query string. Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::pages {

// & < > " become &amp; &lt; &gt; &quot;; every other byte stays.
std::string HtmlEscape(std::string_view text);

// A double quote, the text HTML-escaped, a double quote.
std::string QuotedAttribute(std::string_view text);

// Every byte but A-Z, a-z, 0-9 and -_.~ as %XX (uppercase hex), so a value
// reaches its page whole and no quote ends the script string around a link.
std::string UrlEncode(std::string_view text);

// A value in the query string of a "Javascript:" link's address. The browser
// percent-decodes such a link once before it runs the script, so the value is
// URL-encoded twice: the script then holds the once-encoded value, no quote
// ends its string, and "&", "+", "%" or "#" in the value reach the page whole.
std::string ScriptLinkEncode(std::string_view text);

}  // namespace vorel::pages
