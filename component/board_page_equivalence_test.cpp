// The board page as served (indexed reads, a version-keyed page cache)
// against the board's row-by-row algorithm kept here as the reference: for
// random tables and cursors both must write the same bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "component/board_page.h"
#include "component/board_page_cache.h"
#include "db/connection.h"
#include "db/recordset.h"
#include "pagehost/page_errors.h"
#include "pagehost/testing/fake_page.h"
#include "db/testing/other_process.h"
#include "pages/board_layout.h"
#include "pages/hidden_card.h"
#include "pages/paging.h"
#include "pages/ranking_panel.h"
#include "base/whole_number.h"
#include "store/listing_anchors.h"
#include "store/hidden_entries.h"
#include "store/message_row.h"
#include "store/save_entry.h"
#include "store/statements.h"
#include "store/test_database.h"

namespace vorel::component {
namespace {

const pages::ReplyCardSettings kReplyCard{"ZENTAK", "webmaster@example.com"};

// ---- the reference: every row read, as the board was first written ----

// The first N entries in thread order (N bound), all columns.
constexpr std::string_view kSelectFirstEntries =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort ORDER BY ORDER1 ASC NULLS FIRST, ID LIMIT ?";
// Every poster's rows by experience, then name.
constexpr std::string_view kSelectRanking =
    "SELECT NAME, EXPER FROM sort ORDER BY EXPER DESC NULLS LAST, NAME ASC NULLS FIRST";

std::string ReferenceThreadHead(const Value& order1) {
  const std::string key = order1.ToText();
  std::size_t end = 0;
  int characters = 0;
  for (; end < key.size(); ++end) {
    if ((static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) continue;
    if (characters == 6) break;
    ++characters;
  }
  return key.substr(0, end);
}

void OpenReadOnly(db::Recordset& rs, std::string_view statement, db::Connection& connection,
                  std::vector<Value> params = {}) {
  rs.Open(statement, connection, db::CursorType::kKeyset, db::LockType::kReadOnly, -1,
          std::move(params));
}

store::MessageRow ReadRow(db::Recordset& rs) {
  store::MessageRow row;
  std::vector<Value*> columns{&row.id,     &row.name,   &row.mail,   &row.topic,   &row.message,
                              &row.order1, &row.order2, &row.order3, &row.adddate, &row.line,
                              &row.exper,  &row.pro,    &row.icq};
  for (int i = 0; i < store::sort_column::kCount; ++i) *columns[i] = rs.Fields(i).value();
  return row;
}

void ReferenceBoardPage(IRequest& request, IResponse& response, std::string_view connect_string,
                        const std::function<void(std::int64_t)>& write_head) {
  const Value value = request.QueryString("nextrecord");
  std::int64_t nextrecord = pages::kFirstPage;
  if (!value.IsBlank()) {
    const std::optional<std::int64_t> number = ParseWholeNumber(value.ToText());
    if (!number || *number < 1 || *number > kLargestNextrecord) {
      throw BadInputError("頁次不正確: The page number is not valid.");
    }
    nextrecord = *number;
  }
  write_head(nextrecord);

  db::Connection connection;
  connection.Open(connect_string);
  db::Recordset listing;
  db::Recordset ranking;
  db::Recordset look_ahead;
  OpenReadOnly(listing, kSelectFirstEntries, connection, {Value(nextrecord)});
  OpenReadOnly(ranking, kSelectRanking, connection);
  OpenReadOnly(look_ahead, kSelectFirstEntries, connection, {Value(nextrecord + 1)});

  pages::CardState cards;
  cards.listing = pages::InitialListing(nextrecord);
  cards.row_counter = 0;

  std::int64_t ahead_count = 0;
  std::string ahead_head;
  for (; !look_ahead.Eof(); look_ahead.MoveNext()) {
    ahead_head = ReferenceThreadHead(look_ahead.Fields(store::sort_column::kOrder1).value());
    ++ahead_count;
  }
  look_ahead.Close();
  const bool has_next_page = ahead_count == nextrecord + 1;

  for (std::int64_t i = 0; i < pages::EntriesBeforePage(nextrecord); ++i) {
    if (listing.Eof()) throw BadInputError("留言版沒有這一頁: There is no such page of the board.");
    listing.MoveNext();
  }
  // Entries the operator hid show the placeholder card.
  std::set<std::int64_t> hidden;
  {
    db::Recordset hidden_ids;
    OpenReadOnly(hidden_ids, "SELECT ID FROM sort_hidden", connection);
    for (; !hidden_ids.Eof(); hidden_ids.MoveNext()) {
      hidden.insert(hidden_ids.Fields(0).value().ToInteger().value_or(0));
    }
  }
  bool thread_continues = false;
  for (; !listing.Eof(); listing.MoveNext()) {
    const store::MessageRow row = ReadRow(listing);
    thread_continues = has_next_page && ReferenceThreadHead(row.order1) == ahead_head;
    const bool is_hidden = hidden.contains(row.id.ToInteger().value_or(0));
    pages::AppendCard(is_hidden ? pages::HiddenCardRow(row) : row, kReplyCard, cards);
  }
  listing.Close();

  pages::RankingState panel;
  std::int64_t entry_count = 0;
  for (; !ranking.Eof(); ranking.MoveNext()) {
    ++entry_count;
    pages::AppendRankingLine({ranking.Fields("NAME").value(), ranking.Fields("EXPER").value()},
                             panel);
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

// ---- random tables ----

struct Written {
  std::vector<std::string> writes;
  std::optional<std::string> bad_input;
  bool operator==(const Written&) const = default;
};

void PrintTo(const Written& w, std::ostream* os) {
  *os << (w.bad_input ? "bad input: " + *w.bad_input : "page") << "\n";
  for (const std::string& write : w.writes) *os << "write: " << write << "\n";
}

using BoardWriter =
    std::function<void(IRequest&, IResponse&, const std::function<void(std::int64_t)>&)>;

Written Render(const BoardWriter& writer, const std::string& nextrecord) {
  vorel::testing::FakeRequest request;
  vorel::testing::FakeResponse response;
  request.SetQuery("nextrecord", nextrecord);
  Written written;
  try {
    writer(request, response,
           [&](std::int64_t n) { response.Write("head " + std::to_string(n) + "\n"); });
  } catch (const BadInputError& e) {
    written.bad_input = e.what();
  }
  // The head, then the page after it as one text, whatever pieces it came in.
  for (std::size_t i = 0; i < response.writes.size(); ++i) {
    if (i < 2) written.writes.push_back(response.writes[i]);
    else written.writes.back() += response.writes[i];
  }
  return written;
}

// A board of `entries` entries in threads with replies at several depths
// and more than ten siblings, a few keys given twice, posters whose names
// differ only in case, null names and null counts, equal counts in runs.
void FillBoard(store::testing::TestDatabase& board, std::mt19937& random_, int entries) {
  std::vector<std::string> names{"ann", "Ann", "ANN", "bob", "", "<b>&\"x\"", "李四"};
  for (int i = 0; i < 40; ++i) names.push_back("poster" + std::to_string(i));
  std::vector<std::string> keys;
  int root = 999999;
  while (static_cast<int>(keys.size()) < entries) {
    const std::string head = std::to_string(root--);
    std::vector<std::string> thread{head};
    const int replies = static_cast<int>(random_() % 16);
    for (int r = 0; r < replies; ++r) {
      const std::string& parent = thread[random_() % thread.size()];
      int siblings = 0;
      for (const std::string& k : thread) siblings += k.rfind(parent + "-", 0) == 0 ? 1 : 0;
      thread.push_back(parent + "-" + std::to_string(siblings + static_cast<int>(random_() % 12)));
    }
    for (const std::string& k : thread) keys.push_back(k);
  }
  keys.resize(static_cast<std::size_t>(entries));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool twice = random_() % 40 == 0 && i > 0;
    const std::string& key = twice ? keys[i - 1] : keys[i];
    const std::size_t pick = random_() % 10 < 6 ? random_() % 7 : random_() % names.size();
    const Value name = random_() % 25 == 0 ? Value::Null() : Value(names[pick]);
    const Value exper =
        random_() % 20 == 0 ? Value::Null() : Value(static_cast<std::int64_t>(random_() % 14));
    const std::int64_t depth = static_cast<std::int64_t>(std::count(key.begin(), key.end(), '-'));
    board.Run(
        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
        "EXPER, PRO, ICQ) VALUES (?, 'm@x', ?, 'body', ?, ?, 0, '2004-01-02 03:04:05', 'ASP', "
        "?, 'SQL', ?)",
        {name, Value("topic " + std::to_string(i)), Value(key), Value(depth), exper,
         random_() % 3 == 0 ? Value(static_cast<std::int64_t>(12345)) : Value::Null()});
  }
}

// Anchors close together, so that small boards have many of them.
constexpr std::int64_t kTestStride = 7;
constexpr std::int64_t kTestMaxNewRows = 10;

class BoardPageEquivalenceTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    KeptMemory::Process().Clear();
    store::ListingAnchors::Instance().Configure(kTestStride, kTestMaxNewRows);
  }
  void TearDown() override {
    store::ListingAnchors::Instance().Configure(store::ListingAnchors::kDefaultStride,
                                                store::ListingAnchors::kDefaultStride);
  }

  // A key that sorts right after the entry at `position` of the listing.
  std::string KeyAfterEntryAt(int position) {
    db::Recordset rs;
    OpenReadOnly(rs, "SELECT ORDER1 FROM sort ORDER BY ORDER1 NULLS FIRST, ID LIMIT 1 OFFSET ?",
                 db_.connection(), {Value(static_cast<std::int64_t>(position))});
    return rs.Fields(0).value().ToText() + "-77";
  }
  void AddEntry(const Value& order1) {
    db_.Run(
        "INSERT INTO sort (NAME, MAIL, TOPIC, ORDER1, ORDER2, EXPER) "
        "VALUES ('new', 'n@x', 'added', ?, 1, 4)",
        {order1});
  }

  void Fill(int entries) { FillBoard(db_, random_, entries); }

  // Every page of the board and a few cursors the links never carry.
  std::vector<std::string> Cursors(int entries) {
    std::vector<std::string> cursors{"", "30", "1", "29", "31"};
    for (int n = 60; n <= entries + 90; n += 30) cursors.push_back(std::to_string(n));
    for (int i = 0; i < 6; ++i) {
      cursors.push_back(std::to_string(1 + random_() % static_cast<unsigned>(entries + 60)));
    }
    return cursors;
  }

  void ExpectSameAsReference(int entries) {
    const std::string connect = db_.connect_string();
    const BoardWriter fast = [&](IRequest& q, IResponse& r, const auto& head) {
      WriteBoardPage(q, r, connect, kReplyCard, head);
    };
    const BoardWriter reference = [&](IRequest& q, IResponse& r, const auto& head) {
      ReferenceBoardPage(q, r, connect, head);
    };
    for (const std::string& cursor : Cursors(entries)) {
      const Written expected = Render(reference, cursor);
      EXPECT_EQ(Render(fast, cursor), expected) << entries << " entries, nextrecord " << cursor;
      EXPECT_EQ(Render(fast, cursor), expected)
          << entries << " entries, nextrecord " << cursor << ", kept page";
    }
  }

  std::mt19937 random_{20040102};
  store::testing::TestDatabase db_{GetParam()};
};

TEST_P(BoardPageEquivalenceTest, RandomBoardsOfManySizes) {
  for (int entries : {0, 1, 29, 30, 31, 59, 61, 137, 400}) {
    db_.Run("DELETE FROM sort");
    Fill(entries);
    ExpectSameAsReference(entries);
  }
}

// The pieces kept from page to page (cards by what they show, the page-jump
// list's runs) against the page worked out whole, after every step of a
// random sequence: saves of new threads and replies by a few posters (each
// raising its poster's count, and so the level and stars, on every card of
// theirs), other tools' writes on the table, hides, unhides and purges.
TEST_P(BoardPageEquivalenceTest, RandomSavesOtherToolsHidesAndPurgesKeepEveryPageWhole) {
  Fill(100);
  ExpectSameAsReference(100);
  const std::vector<std::string> posters{"ann", "bob", "李四"};
  const std::vector<std::string> addresses{"10.0.0.1", "10.0.0.2", "192.0.2.7"};
  const auto count = [&] {
    db::Recordset rs;
    OpenReadOnly(rs, "SELECT count(*) FROM sort", db_.connection());
    return static_cast<int>(rs.Fields(0).value().ToInteger().value_or(0));
  };
  const auto some_id = [&] {
    db::Recordset rs;
    OpenReadOnly(rs, "SELECT ID FROM sort ORDER BY ID LIMIT 1 OFFSET ?", db_.connection(),
                 {Value(static_cast<std::int64_t>(random_() % static_cast<unsigned>(count())))});
    return rs.Fields(0).value().ToInteger().value_or(0);
  };
  std::int64_t now = 1700000000;
  for (int step = 0; step < 40; ++step) {
    now += 60;
    std::string label;
    switch (random_() % 8) {
      case 0:
      case 1: {  // a save: a new thread or a reply
        store::PostedEntry entry;
        entry.name = posters[random_() % posters.size()];
        entry.mail = "m@x";
        entry.message = "saved <b>" + std::to_string(step) + "</b>";
        entry.topic = "topic " + std::to_string(step);
        entry.quest = "ASP";
        entry.pro = "SQL";
        if (random_() % 2 == 0) entry.replyid = std::to_string(some_id());
        store::SaveGuard guard;
        guard.address = addresses[random_() % addresses.size()];
        guard.now = now;
        const store::SaveOutcome outcome = store::SaveEntry(db_.connect_string(), entry, guard);
        ASSERT_TRUE(outcome.saved) << "step " << step;
        label = "save by " + entry.name + (entry.replyid.empty() ? "" : " to " + entry.replyid);
        break;
      }
      case 2:  // another tool raises a poster's count on all their rows
        label = "another tool's count of ann";
        db_.Run("UPDATE sort SET EXPER = EXPER + ? WHERE NAME = 'ann'",
                {Value(static_cast<std::int64_t>(random_() % 12))});
        break;
      case 3:  // another tool edits one message, keeping its size
        label = "another tool's edit";
        db_.Run("UPDATE sort SET MESSAGE = upper(MESSAGE) WHERE ID = ?", {Value(some_id())});
        break;
      case 4:
        label = "another tool's delete";
        db_.Run("DELETE FROM sort WHERE ID = ?", {Value(some_id())});
        break;
      case 5:
        label = "hide";
        store::HideEntries(db_.connection(), {some_id(), some_id()}, "test", {"test", now});
        break;
      case 6: {
        label = "unhide";
        db::Recordset rs;
        OpenReadOnly(rs, "SELECT ID FROM sort_hidden", db_.connection());
        std::vector<std::int64_t> ids;
        for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.Fields(0).value().ToInteger().value_or(0));
        rs.Close();
        if (!ids.empty()) store::UnhideEntries(db_.connection(), {ids[random_() % ids.size()]}, "",
                                                {"test", now});
        break;
      }
      default:
        label = "purge";
        store::HideEntriesFrom(db_.connection(), addresses[random_() % addresses.size()],
                               now - 600, "purge", {"test", now});
        break;
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + label);
    ExpectSameAsReference(count());
  }
}

// Changes made beside the board (as with the sqlite3 tool) reach the next
// page: the table's version moves with every insert, update and delete.
TEST_P(BoardPageEquivalenceTest, ChangesOutsideTheBoardReachTheNextPage) {
  Fill(95);
  ExpectSameAsReference(95);
  db_.Run("UPDATE sort SET NAME = 'zed', EXPER = 99 WHERE ID = 40");
  ExpectSameAsReference(95);
  db_.Run("DELETE FROM sort WHERE ID IN (3, 31, 61)");
  ExpectSameAsReference(92);
  db_.Run("INSERT INTO sort (NAME, ORDER1, EXPER) VALUES ('new', '000001', 5)");
  ExpectSameAsReference(93);
}

// Deep pages are read from the anchors kept while only new rows come (a
// thread on top, replies inside threads, a row without ORDER1), and from
// anchors found afresh after too many new rows, a delete, a moved entry or
// a row given an old ID; a change to other columns keeps them.
TEST_P(BoardPageEquivalenceTest, DeepPagesFollowEveryKindOfChange) {
  const auto builds = [] { return store::ListingAnchors::Instance().builds(); };
  Fill(300);
  ExpectSameAsReference(300);
  const std::int64_t first = builds();
  EXPECT_GE(first, 1);

  AddEntry(Value("000001"));
  AddEntry(Value(KeyAfterEntryAt(150)));
  AddEntry(Value::Null());
  ExpectSameAsReference(303);
  EXPECT_EQ(builds(), first) << "the kept anchors should have served";

  for (int i = 0; i < 12; ++i) AddEntry(Value(KeyAfterEntryAt(20 * i + 5)));
  ExpectSameAsReference(315);
  EXPECT_EQ(builds(), first + 1);

  db_.Run("DELETE FROM sort WHERE ID = 100");
  ExpectSameAsReference(314);
  EXPECT_EQ(builds(), first + 2);

  db_.Run("UPDATE sort SET ORDER1 = '000000' WHERE ID = 200");
  ExpectSameAsReference(314);
  EXPECT_EQ(builds(), first + 3);

  db_.Run("UPDATE sort SET EXPER = 3, NAME = 'moved' WHERE ID = 201");
  ExpectSameAsReference(314);
  EXPECT_EQ(builds(), first + 3);

  db_.Run("INSERT INTO sort (ID, NAME, ORDER1, EXPER) VALUES (100, 'again', ?, 2)",
          {Value(KeyAfterEntryAt(10))});
  ExpectSameAsReference(315);
  EXPECT_EQ(builds(), first + 4);
}

// A REPLACE of an entry by another tool (whose connection fires no delete
// trigger for the row it drops, as ours doesn't; on the server an insert
// that updates the entry it meets) leaves the page count as the table has
// it, and the deep pages' anchors are found afresh. (The server takes no
// upsert through a view: a tool's upsert goes to the rows' table.)
TEST_P(BoardPageEquivalenceTest, AnotherToolsReplaceOfAnEntryKeepsTheEntryCount) {
  const std::string replace =
      GetParam() == db::Dialect::kPostgres
          ? "INSERT INTO sort_entries (ID, NAME, ORDER1, EXPER) VALUES (?, 'again', ?, 2) ON "
            "CONFLICT (ID) "
            "DO UPDATE SET NAME = EXCLUDED.NAME, ORDER1 = EXCLUDED.ORDER1, EXPER = EXCLUDED.EXPER, "
            "MAIL = NULL, TOPIC = NULL, MESSAGE = NULL, ORDER2 = 0, ORDER3 = 0, LINE = NULL, "
            "PRO = NULL, ICQ = NULL"
          : "INSERT OR REPLACE INTO sort (ID, NAME, ORDER1, EXPER) VALUES (?, 'again', ?, 2)";
  Fill(30);
  ExpectSameAsReference(30);
  db_.Run(replace, {Value(5), Value(KeyAfterEntryAt(3))});
  ExpectSameAsReference(30);

  db_.Run("DELETE FROM sort");
  Fill(300);
  ExpectSameAsReference(300);
  const std::int64_t builds = store::ListingAnchors::Instance().builds();
  db_.Run(replace, {Value(40), Value(KeyAfterEntryAt(200))});
  ExpectSameAsReference(300);
  EXPECT_EQ(store::ListingAnchors::Instance().builds(), builds + 1);
}

// Another process changes the board while this one has no connection open
// (so the database's shared index is made afresh, the same as before): the
// next page shows the change, not the page kept for the table before it.
TEST_P(BoardPageEquivalenceTest, AChangeByAnotherProcessWhileTheBoardWasClosedReachesTheNextPage) {
  const auto close_every_connection = [&] {
    db_.connection().Close();
    db::ConnectionPool::Instance().CloseIdle();
  };
  Fill(45);
  close_every_connection();
  ExpectSameAsReference(45);
  close_every_connection();
  ASSERT_TRUE(vorel::testing::RunInOtherProcess(
      db_.engine(), db_.target(),
      {"UPDATE sort SET NAME = 'other', TOPIC = 'changed' WHERE ID = 3"}));
  ExpectSameAsReference(45);
}

// A thread that views the board all along, while another process commits
// entry after entry and then stays open (as a running tool would), sees
// the last of them on its next view. A commit is written to the log file
// before it becomes visible (after its sync): a check that took a sign of
// the write as "read the version now" could read the old version then, and
// with no later sign keep that page for good.
TEST_P(BoardPageEquivalenceTest, AThreadViewingAllAlongSeesEveryCommitOfAnotherProcess) {
  Fill(45);
  const std::string connect = db_.connect_string();
  const BoardWriter fast = [&](IRequest& q, IResponse& r, const auto& head) {
    WriteBoardPage(q, r, connect, kReplyCard, head);
  };
  std::atomic<bool> all_committed{false};
  Written seen_after;
  std::thread viewer([&] {
    while (!all_committed.load()) Render(fast, "30");
    seen_after = Render(fast, "30");
  });
  constexpr int kCommits = 40;
  std::vector<std::string> statements;
  if (db_.engine() == db::Dialect::kSqlite) statements.push_back("PRAGMA synchronous=FULL");
  for (int i = 0; i < kCommits; ++i) {
    statements.push_back("INSERT INTO sort (NAME, ORDER1, EXPER) VALUES ('other', '" +
                         std::to_string(100 + i) + "', 1)");
  }
  // Then a long read, which writes nothing (its end would write the file).
  statements.push_back(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) "
      "SELECT count(*) FROM c");
  bool wrote = false;
  std::thread other(
      [&] { wrote = vorel::testing::RunInOtherProcess(db_.engine(), db_.target(), statements); });
  // The last commit is visible once the table holds every new row.
  for (int waits = 0; waits < 20000; ++waits) {
    db::Recordset count;
    OpenReadOnly(count, "SELECT count(*) FROM sort", db_.connection(), {});
    if (count.Fields(0).value().ToInteger() == 45 + kCommits) break;
    count.Close();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  all_committed.store(true);
  viewer.join();
  other.join();
  ASSERT_TRUE(wrote);
  const BoardWriter reference = [&](IRequest& q, IResponse& r, const auto& head) {
    ReferenceBoardPage(q, r, connect, head);
  };
  EXPECT_EQ(seen_after, Render(reference, "30"));
}

// A kept page goes to the response by reference, the same pieces for every
// request until the table changes; then only what changed is made again:
// the page's own pieces and the card of the changed entry, while every
// other card and the page-jump list are the pieces kept before.
TEST_P(BoardPageEquivalenceTest, AKeptPageIsWrittenByReferenceAndAChangeRemakesOnlyItsPieces) {
  Fill(95);
  const auto shared_texts = [&] {
    vorel::testing::FakeRequest request;
    vorel::testing::FakeResponse response;
    request.SetQuery("nextrecord", "30");
    WriteBoardPage(request, response, db_.connect_string(), kReplyCard,
                   [&](std::int64_t) { response.Write("head\n"); });
    return response.shared_writes;
  };
  const auto first = shared_texts();
  EXPECT_EQ(shared_texts(), first);
  db::Recordset third;
  OpenReadOnly(third, "SELECT ID FROM sort ORDER BY ORDER1 NULLS FIRST, ID LIMIT 1 OFFSET 2",
               db_.connection());
  db_.Run("UPDATE sort SET TOPIC = 'changed by hand' WHERE ID = ?", {third.Fields(0).value()});
  third.Close();
  const auto changed = shared_texts();
  ASSERT_EQ(changed.size(), first.size());
  std::vector<std::string> made;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (changed[i] != first[i]) made.push_back(*changed[i]);
  }
  // The count line with the frame's top, the changed card, the frame between
  // the cards and the jump list, and the ranking panel with the footer.
  ASSERT_EQ(made.size(), 4u);
  EXPECT_NE(made[1].find("changed by hand"), std::string::npos);
  EXPECT_EQ(made[0], *first[0]);
  db_.Run("INSERT INTO sort (NAME, ORDER1, EXPER) VALUES ('new', '000001', 5)");
  EXPECT_NE(*shared_texts()[0], *first[0]);  // the count line counts the new entry
}

// A database whose version row went missing is read row by row instead.
TEST_P(BoardPageEquivalenceTest, ABoardWithoutItsVersionRow) {
  Fill(75);
  db_.Run("DELETE FROM sort_version");
  ExpectSameAsReference(75);
  db_.Run("INSERT INTO sort (NAME, ORDER1, EXPER) VALUES ('new', '000001', 5)");
  ExpectSameAsReference(76);
}

// The same rows on the embedded engine and on the database server give the
// same bytes on every page: text and nulls sort alike on both.
TEST(BoardPageEnginesTest, EveryPageIsTheSameOnBothEngines) {
  KeptMemory::Process().Clear();
  store::testing::TestDatabase embedded(db::Dialect::kSqlite);
  store::testing::TestDatabase server(db::Dialect::kPostgres);
  std::mt19937 random_for_embedded{20040102};
  std::mt19937 random_for_server{20040102};
  FillBoard(embedded, random_for_embedded, 400);
  FillBoard(server, random_for_server, 400);
  const auto writer = [](const std::string& connect) -> BoardWriter {
    return [connect](IRequest& q, IResponse& r, const auto& head) {
      WriteBoardPage(q, r, connect, kReplyCard, head);
    };
  };
  for (int nextrecord = 30; nextrecord <= 450; nextrecord += 30) {
    const std::string cursor = std::to_string(nextrecord);
    EXPECT_EQ(Render(writer(server.connect_string()), cursor),
              Render(writer(embedded.connect_string()), cursor))
        << "nextrecord " << cursor;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BoardPageEquivalenceTest,
                         ::testing::ValuesIn(vorel::testing::kEngines), vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::component
