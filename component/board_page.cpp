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
#include "component/board_page_version.h"
#include "component/board_pieces.h"
#include "component/page_validators.h"
#include "component/visitor_messages.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "pagehost/page_errors.h"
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

// Appends `text` as a piece of its own unless it is empty.
void AppendPiece(std::string text, std::vector<SharedText>& pieces) {
  if (!text.empty()) pieces.push_back(MakeSharedText(std::move(text)));
}

// Works out everything the page writes after its head, from the page's
// entries and the one after them (one indexed read), the entry count and
// the leading groups of the ranking. A cursor past the table's last page
// came from the request, not from the board's own links. The page is a list
// of pieces: its cards and the page-jump list's options are the kept ones
// (board_pieces.h), made only when no page showed them before; what the
// page alone shows (the count line, the frame, the ranking panel) is made
// here. The texts are the platform's (MakeSharedText), so they may outlive
// this module.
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

  std::vector<SharedText> cards;
  cards.reserve(rows.size());
  pages::CardState state;
  state.row_counter = 0;
  bool thread_continues = false;  // for the page's last entry
  for (const store::MessageRow& row : rows) {
    thread_continues = has_next_page && store::ThreadHead(row.order1.ToText()) == next_thread_head;
    cards.push_back(hidden.contains(row.id.ToInteger().value_or(0))
                        ? KeptCard(pages::HiddenCardRow(row), reply_card, state)
                        : KeptCard(row, reply_card, state));
  }

  // Rows of one group never start a line after the group's first, so the
  // panel is made from the groups' first rows alone.
  pages::RankingState panel;
  store::VisitRankingGroups(connection, [&panel](const store::RankingRow& row) {
    pages::AppendRankingLine(row, panel);
    return panel.name_count < pages::kRankingLines;
  });
  const std::int64_t page_count = pages::PageCount(entry_count);

  pages::BoardLayout layout;
  layout.nextrecord = nextrecord;
  layout.has_next_page = has_next_page;
  layout.thread_continues = thread_continues;
  layout.depth_colour = state.depth_colour;
  layout.ranking = panel.ranking;

  RenderedBoard page;
  page.pieces.reserve(cards.size() + 8 + static_cast<std::size_t>(page_count / kJumpRunPages));
  AppendPiece(pages::CountLine(entry_count, page_count, nextrecord) +
                  pages::ListingOpening(layout) + pages::InitialListing(nextrecord),
              page.pieces);
  for (SharedText& card : cards) page.pieces.push_back(std::move(card));
  AppendPiece(pages::ListingClosing(layout) + pages::PageJumpListOpening(), page.pieces);
  const std::int64_t current = pages::CurrentPage(nextrecord);
  if (current >= 1 && current <= page_count) {
    AppendKeptJumpOptions(1, current - 1, page.pieces);
    AppendKeptJumpOptions(current + 1, page_count, page.pieces);
  } else {
    AppendKeptJumpOptions(1, page_count, page.pieces);
  }
  AppendPiece(pages::PageJumpListClosing() + pages::PanelClosing(layout) + pages::CreditFooter(),
              page.pieces);
  std::erase_if(page.pieces, [](const SharedText& piece) { return piece->empty(); });
  return page;
}

// The version the page is made for (component/board_page_version.h: exact,
// within the freshness, or stale while the database is away) and the page
// kept for it; when none is kept, the page worked out afresh in one
// snapshot (the version read names exactly the rows read after it) and
// kept. A table without its version row has no version; its page is worked
// out every time.
struct ChosenPage {
  std::optional<store::TableVersion> version;
  RenderedBoard page;
  std::optional<std::int64_t> stale_seconds;  // served stale, so old
};

ChosenPage ChoosePage(db::Connection& connection, std::string_view connect_string,
                      const PageFreshness& freshness, IRequest& request, std::int64_t nextrecord,
                      const pages::ReplyCardSettings& reply_card) {
  const std::string location = db::Connection::LocationOf(connect_string);
  const KeptFor kept = [&](const store::TableVersion& candidate) {
    return FindBoardPage(location, candidate, nextrecord).has_value();
  };
  ViewVersion view = VersionForView(connection, connect_string, freshness, request, kept);
  ChosenPage chosen;
  chosen.version = view.version;
  std::optional<RenderedBoard> page;
  if (chosen.version) page = FindBoardPage(location, *chosen.version, nextrecord);
  if (!page && !view.stale_seconds) {
    try {
      if (!connection.IsOpen()) connection.Open(connect_string);
      store::EnsureMessageTable(connection);
      const auto began = std::chrono::steady_clock::now();
      connection.BeginReadTrans();
      chosen.version = store::ReadTableVersion(connection);
      const std::int64_t entry_count =
          chosen.version ? chosen.version->entries : store::CountEntries(connection);
      page = RenderBoard(connection, chosen.version, nextrecord, entry_count, reply_card);
      if (chosen.version) KeepBoardPage(connection.location(), *chosen.version, nextrecord, *page);
      connection.CommitTrans();
      tallies::kPageRenderSeconds.Observe({}, tallies::SecondsSince(began));
    } catch (const db::DatabaseError&) {
      // The database went away between the version read and the rows.
      connection.Close();
      view = StaleAfter(std::current_exception(), connect_string, freshness, kept);
      chosen.version = view.version;
      page = FindBoardPage(location, *chosen.version, nextrecord);
    }
  }
  if (view.stale_seconds) {
    if (!page) std::rethrow_exception(view.failure);
    NoteServedStale(view);
    chosen.stale_seconds = view.stale_seconds;
  }
  chosen.page = std::move(*page);
  return chosen;
}

}  // namespace

void WriteBoardPage(IRequest& request, IResponse& response, std::string_view connect_string,
                    const pages::ReplyCardSettings& reply_card,
                    const std::function<void(std::int64_t)>& write_head, bool search_box,
                    const PageFreshness& freshness) {
  const std::int64_t nextrecord = ReadNextrecord(request);
  write_head(nextrecord);

  db::Connection connection;
  ChosenPage chosen =
      ChoosePage(connection, connect_string, freshness, request, nextrecord, reply_card);
  connection.Close();

  // The page's bytes are the version's (a table without its version row
  // has no validator).
  Describe(response,
           {.content_type = {},
            .entity_tag = chosen.version
                              ? BoardPageTag(*chosen.version, nextrecord, reply_card, search_box)
                              : "",
            .cache_control = kRevalidate,
            .links_feed = true});
  if (chosen.stale_seconds) DescribeAge(response, *chosen.stale_seconds);

  // The kept pieces go out by reference: the page shares them, unchanged.
  for (SharedText& piece : chosen.page.pieces) response.WriteShared(std::move(piece));
}

}  // namespace vorel::component
