/*
 * Serves one thread's page, from kept memory when it can. The ID is checked first, then the
 * table's version is read and, with the ID, used to look for a kept page. On a miss the version
 * and the rows are read again in one read transaction, and the page is rendered, kept under that
 * version and sent. The version also goes into the entity tag.
 */
#include "component/thread_page.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/request_arrival.h"
#include "base/shared_text.h"
#include "base/whole_number.h"
#include "component/board_page.h"
#include "component/page_validators.h"
#include "component/thread_page_cache.h"
#include "component/visitor_messages.h"
#include "db/connection.h"
#include "pagehost/page_errors.h"
#include "pages/paging.h"
#include "pages/thread_page.h"
#include "store/hidden_entries.h"
#include "store/message_table.h"
#include "store/table_version.h"
#include "store/thread_entries.h"

namespace vorel::component {
namespace {

// Anything but a plain whole number from 1 names no entry.
std::int64_t ReadEntryId(IRequest& request) {
  // A missing ID, 0, 1.5 or a number too large ends with the same message as an ID that is well
  // formed but has no row.
  const std::optional<std::int64_t> id = ParseWholeNumber(request.QueryString("id").ToText());
  if (!id || *id < 1) throw NotFoundError(std::string(kNoSuchEntryMessage));
  return *id;
}

// The whole page, from the rows read in the caller's read transaction.
SharedText RenderThread(db::Connection& connection,
                        const std::optional<store::TableVersion>& version, std::int64_t id,
                        const pages::ReplyCardSettings& reply_card, bool links_search) {
  pages::ThreadPageInput input;
  input.id = id;
  input.links_search = links_search;
  input.rows = store::ReadThreadOf(connection, id);
  if (input.rows.empty()) throw NotFoundError(std::string(kNoSuchEntryMessage));
  std::vector<std::int64_t> ids;
  ids.reserve(input.rows.size());
  // A row whose ID does not read as an integer is looked up as 0.
  for (const store::MessageRow& row : input.rows) ids.push_back(row.id.ToInteger().value_or(0));
  input.hidden = store::HiddenAmong(connection, ids);
  // Rounds down to whole pages, then names the last place on the page: with 30 a page, 29 entries
  // before the thread give 30, and 30 give 60.
  const std::int64_t before = store::EntriesBefore(connection, version, input.rows.front());
  input.board_nextrecord = (before / pages::kEntriesPerPage + 1) * pages::kEntriesPerPage;
  return MakeSharedText(pages::ThreadPage(input, reply_card));
}

}  // namespace

void WriteThreadPage(IRequest& request, IResponse& response, std::string_view connect_string,
                     const pages::ReplyCardSettings& reply_card, bool links_search) {
  // Done before the connection is opened, so a malformed ID costs no database work.
  const std::int64_t id = ReadEntryId(request);
  db::Connection connection;
  connection.Open(connect_string);
  store::EnsureMessageTable(connection);
  SharedText page;
  std::optional<store::TableVersion> version =
      store::ReadTableVersionForRequest(connection, ReadReuseNow());
  if (version) page = FindThreadPage(connection.location(), *version, id);
  if (!page) {
    // One snapshot: the version read names exactly the rows read after it.
    connection.BeginReadTrans();
    // Replaces the version used for the lookup, since the table may have changed in between; the
    // key and the tag must name the rows rendered here.
    version = store::ReadTableVersion(connection);
    page = RenderThread(connection, version, id, reply_card, links_search);
    // Without a version the page is still served, but it is not kept and gets no tag.
    if (version) KeepThreadPage(connection.location(), *version, id, page);
    connection.CommitTrans();
  }
  connection.Close();

  Describe(response,
           {.content_type = {},
            .entity_tag = version ? ThreadPageTag(*version, id, reply_card, links_search) : "",
            .cache_control = kRevalidate,
            .links_feed = true});
  response.WriteShared(std::move(page));
}

}  // namespace vorel::component
