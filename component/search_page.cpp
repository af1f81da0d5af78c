/*
 * Writes the search page and the description that tells browsers how to use the search. The search
 * page goes out in two parts with the checks between them: the head first, then the page number,
 * the query and the database reads, then the body. An exception from the middle therefore leaves
 * the head written and no body. Both writers refuse before their first write when the search is
 * off.
 */
#include "component/search_page.h"

#include <optional>
#include <string>
#include <variant>

#include "base/search_query.h"
#include "component/board_page.h"
#include "component/page_validators.h"
#include "component/visitor_messages.h"
#include "db/connection.h"
#include "pagehost/page_errors.h"
#include "pages/opensearch.h"
#include "pages/paging.h"
#include "pages/search_page.h"
#include "store/entry_search.h"
#include "store/message_table.h"
#include "store/table_version.h"

namespace vorel::component {
namespace {

std::string_view FaultMessage(SearchQueryFault fault) {
  switch (fault) {
    case SearchQueryFault::kTooLong:
      return kSearchTooLongMessage;
    case SearchQueryFault::kTooManyWords:
      return kSearchTooManyWordsMessage;
    case SearchQueryFault::kUnclosedQuote:
      return kSearchUnclosedQuoteMessage;
  }
  // Reached only by a value outside the enumerators above; it keeps each path returning a message.
  return kSearchTooLongMessage;
}

}  // namespace

void WriteSearchPage(IRequest& request, IResponse& response, std::string_view connect_string,
                     bool search_on) {
  if (!search_on) throw NotFoundError(std::string(kSearchOffMessage));
  pages::SearchPageInput input;
  input.typed = request.QueryString("q").ToText();
  response.Write(pages::SearchPageHead(input.typed));
  // Read before the query is parsed, so when both are wrong the page number is the one reported.
  input.nextrecord = ReadNextrecord(request);
  auto parsed = ParseSearchQuery(input.typed);
  if (const SearchQueryFault* fault = std::get_if<SearchQueryFault>(&parsed)) {
    throw BadInputError(std::string(FaultMessage(*fault)));
  }
  input.query = std::get<SearchQuery>(std::move(parsed));

  std::optional<store::TableVersion> version;
  // Without words the database is not opened and the version stays unset, which leaves the entity
  // tag empty below.
  if (!input.query.words.empty()) {
    db::Connection connection;
    connection.Open(connect_string);
    store::EnsureMessageTable(connection);
    // The version first: a page tagged with it holds no older rows than it names.
    version = store::ReadTableVersion(connection);
    // nextrecord counts through the page's last entry: 60 skips 30 hits and asks for up to 30
    // more.
    const std::int64_t skipped = pages::EntriesBeforePage(input.nextrecord);
    store::SearchResult result =
        store::SearchEntries(connection, input.query, skipped, input.nextrecord - skipped);
    connection.Close();
    input.hits = std::move(result.rows);
    input.count = result.count;
    input.more = result.more;
  }
  Describe(response,
           {.content_type = {},
            .entity_tag = version ? SearchPageTag(*version, input.typed, input.nextrecord) : "",
            .cache_control = kRevalidate,
            .links_feed = true});
  response.Write(pages::SearchPageBody(input));
}

void WriteOpenSearchPage(IRequest& request, IResponse& response, bool search_on) {
  if (!search_on) throw NotFoundError(std::string(kSearchOffMessage));
  const std::string host = request.ServerVariables("HTTP_HOST").ToText();
  Describe(response, {.content_type = pages::kOpenSearchContentType,
                      .entity_tag = {},
                      .cache_control = kRevalidate,
                      .links_feed = false});
  // The host goes in with its port when it has one; an empty host gives an empty string rather
  // than a bare scheme.
  response.Write(pages::OpenSearchDescription(host.empty() ? "" : "http://" + host));
}

}  // namespace vorel::component
