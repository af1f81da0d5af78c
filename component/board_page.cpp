#include "component/board_page.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/board_tallies.h"
#include "base/shared_text.h"
#include "base/whole_number.h"
#include "component/board_page_cache.h"
#include "component/page_validators.h"
#include "component/visitor_messages.h"
#include "db/connection.h"
#include "db/recordset.h"
#include "pagehost/page_errors.h"
#include "base/request_arrival.h"
#include "pages/board_layout.h"
#include "pages/hidden_card.h"
#include "pages/paging.h"
#include "pages/ranking_panel.h"
#include "store/hidden_entries.h"
#include "store/listing_anchors.h"
#include "store/message_row_reading.h"
#include "store/message_table.h"
#include "store/ranking_groups.h"
#include "store/statements.h"
#include "store/table_version.h"
#include "store/thread_keys.h"

namespace vorel::component {

// Missing or empty means the first page; anything but decimal digits, or a
// number out of range, is the visitor's mistake.
std::int64_t ReadNextrecord(IRequest& request) {
  const Value value = request.QueryString("nextrecord");
  if (value.IsBlank()) return pages::kFirstPage;
  const std::optional<std::int64_t> number = ParseWholeNumber(value.ToText());
  if (!number || *number < 1 || *number > kLargestNextrecord) {
    throw BadInputError(std::string(kBadPageNumberMessage));
  }
  return *number;
}

namespace {

// Works out everything the page writes after its head, from the page's
// entries and the one after them (one indexed read), the entry count and
// the leading groups of the ranking. A cursor past the table's last page
// came from the request, not from the board's own links. The texts are the
// platform's (MakeSharedText), so they may outlive this module.
RenderedBoard RenderBoard(db::Connection& connection,
                          const std::optional<store::TableVersion>& version,
                          std::int64_t nextrecord, std::int64_t entry_count,
                          const pages::ReplyCardSettings& reply_card) {
  const std::int64_t skipped = pages::EntriesBeforePage(nextrecord);
  if (skipped > entry_count) throw BadInputError(std::string(kNoSuchBoardPageMessage));
  const std::int64_t page_rows = nextrecord - skipped;

  std::vector<store::MessageRow> rows;
  {
    db::Recordset listing;
    store::ListingAnchors::Instance().OpenPage(connection, version, skipped, page_rows + 1,
                                               listing);
    for (; !listing.Eof(); listing.MoveNext()) rows.push_back(store::ReadMessageRow(listing));
  }
  const bool has_next_page = static_cast<std::int64_t>(rows.size()) == page_rows + 1;
  std::string next_thread_head;  // of the next page's first entry
  if (has_next_page) {
    next_thread_head = store::ThreadHead(rows.back().order1.ToText());
    rows.pop_back();
  }

  // Entries the operator hid keep their place, with a placeholder card.
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const store::MessageRow& row : rows) ids.push_back(row.id.ToInteger().value_or(0));
  const std::set<std::int64_t> hidden = store::HiddenAmong(connection, ids);

  pages::CardState cards;
  cards.listing = pages::InitialListing(nextrecord);
  cards.row_counter = 0;
  bool thread_continues = false;  // for the page's last entry
  for (const store::MessageRow& row : rows) {
    thread_continues = has_next_page && store::ThreadHead(row.order1.ToText()) == next_thread_head;
    if (hidden.contains(row.id.ToInteger().value_or(0))) {
      pages::AppendCard(pages::HiddenCardRow(row), reply_card, cards);
    } else {
      pages::AppendCard(row, reply_card, cards);
    }
  }

  // Rows of one group never start a line after the group's first, so the
  // panel is made from the groups' first rows alone.
  pages::RankingState panel;
  store::VisitRankingGroups(connection, [&panel](const store::RankingRow& row) {
    pages::AppendRankingLine(row, panel);
    return panel.name_count < pages::kRankingLines;
  });
  const std::int64_t page_count = pages::PageCount(entry_count);

  const std::string count_line = pages::CountLine(entry_count, page_count, nextrecord);
  const std::string page_jump_list = pages::PageJumpList(nextrecord, page_count);
  pages::BoardLayout layout;
  layout.nextrecord = nextrecord;
  layout.has_next_page = has_next_page;
  layout.thread_continues = thread_continues;
  layout.listing = cards.listing;
  layout.depth_colour = cards.depth_colour;
  layout.page_jump_list = page_jump_list;
  layout.ranking = panel.ranking;
  return RenderedBoard{MakeSharedText(count_line),
                       MakeSharedText(pages::PageText(layout) + pages::CreditFooter())};
}

}  // namespace

void WriteBoardPage(IRequest& request, IResponse& response, std::string_view connect_string,
                    const pages::ReplyCardSettings& reply_card,
                    const std::function<void(std::int64_t)>& write_head, bool search_box) {
  const std::int64_t nextrecord = ReadNextrecord(request);
  write_head(nextrecord);

  db::Connection connection;
  connection.Open(connect_string);
  store::EnsureMessageTable(connection);
  // A page already made for the table's present version needs that one read
  // (of the version row, as last committed by any process before the
  // request arrived; one read serves the requests a worker took in before it).
  std::optional<RenderedBoard> page;
  std::optional<store::TableVersion> version =
      store::ReadTableVersionForRequest(connection, ReadReuseNow());
  if (version) page = FindBoardPage(connection.location(), *version, nextrecord);
  if (!page) {
    // One snapshot: the version read names exactly the rows read after it.
    const auto began = std::chrono::steady_clock::now();
    connection.BeginReadTrans();
    version = store::ReadTableVersion(connection);
    const std::int64_t entry_count = version ? version->entries : store::CountEntries(connection);
    page = RenderBoard(connection, version, nextrecord, entry_count, reply_card);
    if (version) KeepBoardPage(connection.location(), *version, nextrecord, *page);
    connection.CommitTrans();
    tallies::kPageRenderSeconds.Observe({}, tallies::SecondsSince(began));
  }
  connection.Close();

  // The page's bytes are the version's (a table without its version row
  // has no validator).
  Describe(response, {.content_type = {},
                      .entity_tag = version ? BoardPageTag(*version, nextrecord, reply_card, search_box) : "",
                      .cache_control = kRevalidate,
                      .links_feed = true});

  // The kept texts go out by reference: the page shares them, unchanged.
  response.WriteShared(std::move(page->count_line));
  response.WriteShared(std::move(page->page_text));
}

}  // namespace vorel::component
