/*
 * Reads the table version and the newest entries over a short-lived connection, then builds the
 * feed, describes it to the host and writes it.
 */
#include "component/feed_page.h"

#include <optional>
#include <string>

#include "component/book_settings.h"
#include "component/page_validators.h"
#include "db/connection.h"
#include "pages/atom_feed.h"
#include "store/message_table.h"
#include "store/newest_entries.h"
#include "store/table_version.h"

namespace vorel::component {

void WriteFeedPage(IResponse& response, std::string_view connect_string) {
  db::Connection connection;
  connection.Open(connect_string);
  store::EnsureMessageTable(connection);
  // Must come before both reads: a save landing between them could otherwise put one state's tag
  // on another state's entries.
  connection.BeginReadTrans();
  const std::optional<store::TableVersion> version = store::ReadTableVersion(connection);
  pages::FeedInput input;
  // Without a version the stamp is 0 and the tag below stays empty, which Describe leaves out.
  input.board_stamp = version ? version->stamp : 0;
  input.entries = store::ReadNewestEntries(connection, kFeedEntries);
  input.links_search = SearchSetting();
  connection.CommitTrans();
  connection.Close();

  const std::string feed = pages::AtomFeed(input);
  Describe(response, {.content_type = "application/atom+xml; charset=utf-8",
                      .entity_tag = version ? FeedTag(*version) : "",
                      .cache_control = kRevalidate,
                      .links_feed = false});
  response.Write(feed);
}

}  // namespace vorel::component
