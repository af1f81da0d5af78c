#include "component/board_page.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/db/connection.h"
#include "host/db/recordset.h"
#include "host/page_errors.h"
#include "pages/board_layout.h"
#include "pages/paging.h"
#include "pages/ranking_panel.h"
#include "store/decimal_digits.h"
#include "store/message_row.h"
#include "store/message_table.h"
#include "store/statements.h"

namespace vorel::component {
namespace {

constexpr int kThreadHeadLength = 6;

// Missing or empty means the first page; anything but decimal digits, or a
// number out of range, is the visitor's mistake.
std::int64_t ReadNextrecord(IRequest& request) {
  const Value value = request.QueryString("nextrecord");
  if (value.IsBlank()) return pages::kFirstPage;
  const std::optional<std::int64_t> number = store::ParseDecimalDigits(value.ToText());
  if (!number || *number < 1 || *number > kLargestNextrecord) {
    throw BadInputError("The page number is not valid.");
  }
  return *number;
}

// The first six characters of a thread key (UTF-8 aware; keys are digits).
std::string ThreadHead(const Value& order1) {
  const std::string key = order1.ToText();
  std::size_t end = 0;
  int characters = 0;
  for (; end < key.size(); ++end) {
    const bool starts_character = (static_cast<unsigned char>(key[end]) & 0xC0) != 0x80;
    if (!starts_character) continue;
    if (characters == kThreadHeadLength) break;
    ++characters;
  }
  return key.substr(0, end);
}

void OpenReadOnly(db::Recordset& rs, std::string_view statement, db::Connection& connection,
                  std::vector<Value> params = {}) {
  rs.Open(statement, connection, db::CursorType::kKeyset, db::LockType::kReadOnly, -1,
          std::move(params));
}

store::MessageRow ReadMessageRow(db::Recordset& rs) {
  namespace column = store::sort_column;
  store::MessageRow row;
  row.id = rs.Fields(column::kId).value();
  row.name = rs.Fields(column::kName).value();
  row.mail = rs.Fields(column::kMail).value();
  row.topic = rs.Fields(column::kTopic).value();
  row.message = rs.Fields(column::kMessage).value();
  row.order1 = rs.Fields(column::kOrder1).value();
  row.order2 = rs.Fields(column::kOrder2).value();
  row.order3 = rs.Fields(column::kOrder3).value();
  row.adddate = rs.Fields(column::kAdddate).value();
  row.line = rs.Fields(column::kLine).value();
  row.exper = rs.Fields(column::kExper).value();
  row.pro = rs.Fields(column::kPro).value();
  row.icq = rs.Fields(column::kIcq).value();
  return row;
}

// What the entries up to one past the page tell: whether an entry follows
// the page, and the thread that entry belongs to.
struct LookAhead {
  std::int64_t count = 0;
  std::string last_thread_head;
};

LookAhead PassLookAhead(db::Recordset& rs) {
  LookAhead ahead;
  while (!rs.Eof()) {
    ahead.last_thread_head = ThreadHead(rs.Fields(store::sort_column::kOrder1).value());
    ++ahead.count;
    rs.MoveNext();
  }
  return ahead;
}

// Steps over the entries of earlier pages; a cursor past the table's last
// page came from the request, not from the board's own links.
void SkipEarlierPages(db::Recordset& rs, std::int64_t nextrecord) {
  for (std::int64_t i = 0; i < pages::EntriesBeforePage(nextrecord); ++i) {
    if (rs.Eof()) throw BadInputError("There is no such page of the board.");
    rs.MoveNext();
  }
}

}  // namespace

void WriteBoardPage(IRequest& request, IResponse& response, std::string_view connect_string,
                    const pages::ReplyCardSettings& reply_card,
                    const std::function<void(std::int64_t)>& write_head) {
  const std::int64_t nextrecord = ReadNextrecord(request);
  write_head(nextrecord);

  db::Connection connection;
  connection.Open(connect_string);
  store::EnsureMessageTable(connection);
  db::Recordset listing;
  db::Recordset ranking;
  db::Recordset look_ahead;
  OpenReadOnly(listing, store::kSelectFirstEntries, connection, {Value(nextrecord)});
  OpenReadOnly(ranking, store::kSelectRanking, connection);
  OpenReadOnly(look_ahead, store::kSelectFirstEntries, connection, {Value(nextrecord + 1)});

  pages::CardState cards;
  cards.listing = pages::InitialListing(nextrecord);
  cards.row_counter = 0;

  const LookAhead ahead = PassLookAhead(look_ahead);
  look_ahead.Close();
  const bool has_next_page = ahead.count == nextrecord + 1;

  SkipEarlierPages(listing, nextrecord);
  bool thread_continues = false;  // for the page's last entry
  while (!listing.Eof()) {
    const store::MessageRow row = ReadMessageRow(listing);
    thread_continues = has_next_page && ThreadHead(row.order1) == ahead.last_thread_head;
    pages::AppendCard(row, reply_card, cards);
    listing.MoveNext();
  }
  listing.Close();

  // Every entry counts, also those of posters the full panel leaves out.
  pages::RankingState panel;
  std::int64_t entry_count = 0;
  while (!ranking.Eof()) {
    ++entry_count;
    pages::AppendRankingLine({ranking.Fields("NAME").value(), ranking.Fields("EXPER").value()},
                             panel);
    ranking.MoveNext();
  }
  ranking.Close();
  const std::int64_t page_count = pages::PageCount(entry_count);

  response.Write(pages::CountLine(entry_count, page_count, nextrecord));

  const std::string page_jump_list = pages::PageJumpList(nextrecord, page_count);
  pages::BoardLayout layout;
  layout.nextrecord = nextrecord;
  layout.has_next_page = has_next_page;
  layout.thread_continues = thread_continues;
  layout.listing = cards.listing;
  layout.depth_colour = cards.depth_colour;
  layout.page_jump_list = page_jump_list;
  layout.ranking = panel.ranking;
  const std::string page_text = pages::PageText(layout);

  connection.Close();
  response.Write(page_text + pages::CreditFooter());
}

}  // namespace vorel::component
