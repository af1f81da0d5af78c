// "/opensearch.xml": the board's search described for browsers (OpenSearch
// 1.1), so one can be added to a browser's search field. Its address is
// relative to the site, as `site_root` ("http://host:port") gives it. Pure
// function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::pages {

inline constexpr std::string_view kOpenSearchContentType =
    "application/opensearchdescription+xml; charset=utf-8";

std::string OpenSearchDescription(std::string_view site_root);

}  // namespace vorel::pages
