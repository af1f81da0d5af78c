/*
 * Builds the OpenSearch XML by joining fixed markup with the escaped feed title and the search
 * address.
 */
#include "pages/opensearch.h"

#include "pages/atom_feed.h"
#include "pages/xml_text.h"

namespace vorel::pages {

std::string OpenSearchDescription(std::string_view site_root) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n<ShortName>";
  out += XmlEscape(kFeedTitle);
  out += "</ShortName>\n<Description>";
  out += XmlEscape(kFeedTitle);
  out += " 搜尋: search the board</Description>\n<InputEncoding>UTF-8</InputEncoding>\n";
  out += "<Url type=\"text/html\" method=\"get\" template=\"";
  // The address is joined first and escaped whole, so an `&` in `site_root` can't break the
  // attribute.
  out += XmlEscape(std::string(site_root) + "/sortsearch.asp?q={searchTerms}");
  out += "\"/>\n</OpenSearchDescription>\n";
  return out;
}

}  // namespace vorel::pages
