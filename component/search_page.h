// The search page "sortsearch.asp?q=WORDS[&nextrecord=N]" and the search's
// description for browsers "/opensearch.xml", as the class's `search` and
// `opensearch` methods write them. The search page writes its head and box
// first, then reads the query: one it does not take fails after them
// (BadInputError, so the visitor sees the box with the reason), one of no
// words is the box alone, any other is answered from the store's search
// (store/entry_search.h). Runs on the page's thread; opens and closes its own
// connection. Throws NotFoundError (the search turned off), BadInputError,
// SearchNotReady, DatabaseError, HostError.
#pragma once

#include <string_view>

#include "pagehost/page_objects.h"

namespace vorel::component {

void WriteSearchPage(IRequest& request, IResponse& response, std::string_view connect_string,
                     bool search_on);

void WriteOpenSearchPage(IRequest& request, IResponse& response, bool search_on);

}  // namespace vorel::component
