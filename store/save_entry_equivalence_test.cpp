// A save as served (the poster's count raised once, every row of the poster
// showing it) against the save's steps as first written, kept here as the
// reference (the poster's rows read through a recordset and raised one at a
// time, in a plain table `sort` as boards of earlier builds hold it, on the
// same engine; a new thread numbered from the smallest key of the board's
// making): from the same rows both must leave every row of `sort` the same,
// failed saves included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "base/whole_number.h"
#include "store/message_markup.h"
#include "store/save_entry.h"
#include "store/statements.h"
#include "store/table_schema.h"
#include "store/test_database.h"
#include "store/testing/earlier_boards.h"
#include "store/thread_keys.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

using db::CursorType;
using db::LockType;

// ---- the reference: the save's steps, one row at a time ----

struct ReferenceRefused {};

// Null or anything else without a whole number counts as 0, so such a count is raised to 1.
std::int64_t ReferenceWholeNumber(const Value& value) { return value.ToInteger().value_or(0); }

// A count plus 1 as the plain table's column takes it: a real beyond the
// whole numbers stays a real; past the largest whole number the embedded
// engine goes on with a real, the server's column refuses the value.
Value ReferenceRaised(const Value& value, db::Dialect engine) {
  // Only a real with no whole number of its own stays real; 1e20 plus 1 is 1e20 again, since
  // doubles that large lie further apart than 1. Other reals go on below and come out as whole
  // numbers.
  if (value.kind() == ValueKind::kReal && !value.ToInteger()) {
    return Value::Real(*value.ToReal() + 1);
  }
  const std::int64_t count = ReferenceWholeNumber(value);
  // Tested before adding, because adding 1 to the largest std::int64_t is undefined. Its cast to
  // double rounds up to 9223372036854775808.0, where the next double is 2048 away, so the added 1
  // leaves that same value.
  if (count == std::numeric_limits<std::int64_t>::max()) {
    if (engine == db::Dialect::kPostgres) throw ReferenceRefused{};
    return Value::Real(static_cast<double>(count) + 1);
  }
  return Value(count + 1);
}

void ReferenceRun(db::Connection& db, std::string_view sql, std::vector<Value> params) {
  db::Recordset rs;
  rs.Open(sql, db, CursorType::kStatic, LockType::kOptimistic, -1, std::move(params));
}

// Works in the order raise, ICQ check, insert, and may throw ReferenceRefused part way, when the
// poster's counts are already raised. Call it only inside a transaction that is undone on a throw,
// as ReferenceSave does.
void ReferenceSaveSteps(db::Connection& db, const PostedEntry& entry) {
  Value exper(std::int64_t{1});
  {
    db::Recordset rs;
    rs.Open(
        "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, "
        "ICQ FROM sort WHERE NAME = ? AND MAIL = ? ORDER BY ORDER1 ASC NULLS FIRST, ID",
        db, CursorType::kStatic, LockType::kOptimistic, -1, {Value(entry.name), Value(entry.mail)});
    // Each pass overwrites `exper`, so the new row gets the raised count of the last row in thread
    // order. Counts 9, 2 and 5 at keys 999990, 999992 and 999995 become 10, 3 and 6, and the new
    // row takes 6. Without earlier rows the 1 set above stands.
    for (; !rs.Eof(); rs.MoveNext()) {
      // EXPER by its position in the SELECT, counted from 0; changing the column list moves it,
      // and likewise the parent's fields below.
      db::Field field = rs.Fields(10);
      exper = ReferenceRaised(field.value(), db.dialect());
      field.SetValue(exper);
      rs.Update();
    }
  }
  Value icq = Value::Null();
  if (!entry.icq.empty()) {
    const std::optional<std::int64_t> number = ParseWholeNumber(entry.icq);
    if (!number) throw ReferenceRefused{};
    icq = Value(*number);
  }
  const std::string message = MessageMarkup(entry.message);
  if (entry.replyid.empty()) {
    std::optional<std::string> smallest;
    {
      // The first key in thread order that is of the board's making.
      db::Recordset rs;
      rs.Open("SELECT ORDER1 FROM sort WHERE ORDER1 IS NOT NULL ORDER BY ORDER1 ASC", db,
              CursorType::kKeyset, LockType::kReadOnly);
      for (; !rs.Eof() && !smallest; rs.MoveNext()) {
        const std::string key = rs.Fields(0).value().ToText();
        // Only the part before the first dash is judged, so a reply's key such as "999990-0" can
        // be the one found. Keys of another form are passed over, and if none fits, NextRootKey
        // gets nullopt.
        if (IsBoardRootKey(key.substr(0, key.find('-')))) smallest = key;
      }
    }
    ReferenceRun(
        db,
        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message),
         Value(NextRootKey(smallest)), Value(entry.quest), exper, Value(entry.pro), icq});
    return;
  }
  const std::optional<std::int64_t> parent_id = ParseWholeNumber(entry.replyid);
  if (!parent_id) throw ReferenceRefused{};
  std::string key;
  std::int64_t depth = 0;
  {
    // Opened only after the raising loop, so a parent written by the same poster is read with its
    // count already raised.
    db::Recordset parent;
    parent.Open(
        "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, "
        "ICQ FROM sort WHERE ID = ?",
        db, CursorType::kStatic, LockType::kOptimistic, -1, {Value(*parent_id)});
    if (parent.Eof()) throw ReferenceRefused{};
    const std::int64_t replies = ReferenceWholeNumber(parent.Fields(7).value());
    // The key is made from the count of replies before it goes up; the raised count is stored in
    // the same transaction, so the next reply to this parent is numbered from a higher one.
    key = ReplyKey(parent.Fields(5).value().ToText(), replies);
    depth = ReferenceWholeNumber(parent.Fields(6).value()) + 1;
    parent.Fields(7).SetValue(replies + 1);
    parent.Update();
  }
  ReferenceRun(db,
               "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, "
               "ICQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message),
                Value(key), Value(depth), Value(entry.quest), exper, Value(entry.pro), icq});
}

// The whole save in one transaction: one that is refused or fails (no
// thread number left) stores nothing.
void ReferenceSave(db::Connection& db, const PostedEntry& entry) {
  Transaction transaction(db);
  // Every exception ends the same way here, since Commit is not reached. Which refusal it was is
  // not compared, only that the rows stay as they were.
  try {
    ReferenceSaveSteps(db, entry);
  } catch (...) {
    return;  // rolled back
  }
  transaction.Commit();
}

// ---- the comparison ----

struct SeedRow {
  std::string name;
  std::string mail;
  std::optional<std::string> order1;  // nullopt: NULL
  // A Value and not a number, so a seed can hold null, a real or text where a count belongs.
  Value exper;
};

// Every column of every row but ADDDATE (the clock's), values with their
// kind, and on the embedded engine the next ID (the rows' own table numbers
// them; the server's numbering is not undone with a refused save).
std::string Rows(db::Connection& db) {
  std::string out = testing::KindedRows(
      db,
      "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO, ICQ FROM "
      "sort ORDER BY ID");
  if (db.dialect() == db::Dialect::kPostgres) return out;
  db::Recordset sequence;
  // SQLite keeps the last ID given out by each AUTOINCREMENT table here and rolls it back with the
  // transaction, so a refused save that left an ID used up would show. Asking for both names finds
  // the rows' table under either.
  sequence.Open("SELECT seq FROM sqlite_sequence WHERE name IN ('sort', 'sort_entries')", db,
                CursorType::kKeyset, LockType::kReadOnly);
  return out + "next id after " + (sequence.Eof() ? "none" : sequence.Fields(0).value().ToText());
}

// A board as an earlier build made it: `sort` a plain table.
class PlainBoard {
 public:
  explicit PlainBoard(db::Dialect engine) : fresh_(engine, "plain") {
    db_.Open(fresh_.connect_string());
    testing::MakeEarlierTables(db_, 1);
  }
  ~PlainBoard() {
    db_.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
  db::Connection& connection() { return db_; }
  void Run(std::string_view sql, std::vector<Value> params) {
    db::Recordset rs;
    rs.Open(sql, db_, CursorType::kStatic, LockType::kOptimistic, -1, std::move(params));
  }

 private:
  // Declared ahead of `db_`, so the database is made before the connection and destroyed after it.
  vorel::testing::FreshDatabase fresh_;
  db::Connection db_;
};

// The ranking's groups as kept for the board, and as the rows give them.
std::string Groups(db::Connection& db, std::string_view source) {
  return testing::KindedRows(db, "SELECT EXPER, NAME, " + std::string(source));
}

void ExpectRankingKept(db::Connection& db, const std::string& label) {
  // Both sides are ordered by EXPER and then NAME, so equal groups give equal text. A save that
  // raises a poster's rows but leaves their old group behind fails here.
  EXPECT_EQ(Groups(db, "ENTRIES FROM sort_ranking ORDER BY EXPER DESC, NAME"),
            Groups(db, "count(*) FROM sort GROUP BY EXPER, NAME ORDER BY EXPER DESC, NAME"))
      << label;
  EXPECT_EQ(testing::KindedRows(db, SchemaFor(db.dialect()).count_ranking_faults), "3:0|\n")
      << label << ": the ranking's groups";
}

// (A value the engine's column cannot hold is refused by both boards alike.)
template <typename Board>
void Seed(Board& board, const std::vector<SeedRow>& rows) {
  // Rows go in one at a time, in the listed order, so a refused row leaves the others in place and
  // IDs rise along the list.
  for (const SeedRow& row : rows) {
    try {
      board.Run(
        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO) "
        "VALUES (?, ?, 'topic', 'message', ?, 0, 0, 'ASP', ?, 'novice')",
          {Value(row.name), Value(row.mail), row.order1 ? Value(*row.order1) : Value::Null(),
           row.exper});
    } catch (const db::DatabaseError&) {
    }
  }
}

PostedEntry Post(std::string name, std::string mail, std::string replyid = "",
                 std::string icq = "") {
  PostedEntry entry;
  entry.name = std::move(name);
  entry.mail = std::move(mail);
  entry.icq = std::move(icq);
  // A line break and an angle bracket give MessageMarkup something to work on. Both saves call
  // that same function, so the comparison covers how the text is stored, not the markup itself.
  entry.message = "line\r\n<b>";
  entry.topic = "topic";
  entry.quest = "ASP";
  entry.pro = "novice";
  entry.replyid = std::move(replyid);
  return entry;
}

Value N(std::int64_t n) { return Value(n); }

// Runs the saves on two copies of the seeded table, the reference on one;
// the rows must agree after every save.
void ExpectSameRows(db::Dialect engine, const char* label, const std::vector<SeedRow>& seed,
                    const std::vector<PostedEntry>& saves) {
  PlainBoard reference(engine);
  testing::TestDatabase served(engine);
  Seed(reference, seed);
  Seed(served, seed);
  // Both boards must start alike, or a later difference would say nothing about the saves. A
  // failed ASSERT leaves only this function, so the caller's next case still runs.
  ASSERT_EQ(Rows(reference.connection()), Rows(served.connection())) << label;
  for (std::size_t i = 0; i < saves.size(); ++i) {
    ReferenceSave(reference.connection(), saves[i]);
    // Without a guard the address is empty, so a case that posts the same entry twice stores two
    // rows instead of one repeat. The outcome is not looked at: a refused save has to show as
    // unchanged rows.
    SaveEntry(served.connect_string(), saves[i]);
    ASSERT_EQ(Rows(served.connection()), Rows(reference.connection()))
        << label << ", after save " << i;
    ExpectRankingKept(served.connection(),
                      std::string(label) + ", after save " + std::to_string(i));
  }
}

// Forty keys of no board's form, each sorting before the board's one key.
std::vector<SeedRow> ManyOtherKeys() {
  std::vector<SeedRow> seed;
  // Text order puts "0x0" to "0x39" before "999990", so the search for the board's smallest key
  // has to get past forty rows to number the new thread.
  for (int i = 0; i < 40; ++i) seed.push_back({"ann", "a@x", "0x" + std::to_string(i), N(1)});
  seed.push_back({"ann", "a@x", "999990", N(1)});
  return seed;
}

class SaveEntryEquivalenceTest : public ::testing::TestWithParam<db::Dialect> {};

// The cases aim at what one raise for all rows could get wrong: which row counts as last, and how
// odd counts are raised. With keys 999997, 999998 and 999998 holding 2, 7 and 4, the ID settles
// the tie, so the counts become 3, 8 and 5 and the new row takes 5.
TEST_P(SaveEntryEquivalenceTest, TheRaiseLeavesTheRowsAsTheRowByRowStepsDo) {
  const struct {
    const char* label;
    // IDs count from 1 in this order and saves go on from there, which each `replyid` relies on.
    // In the case of replies to the poster's own entries, two seeds make the first save ID 3; the
    // second save answers it at depth 2, and counts of 2 stand at 5 after the third.
    std::vector<SeedRow> seed;
    // Run in turn on the same pair of boards, so a count can cross a limit between two saves: one
    // below the largest whole number becomes the largest with the first, and the second meets the
    // limit, where the embedded engine goes on with a real and the server refuses.
    std::vector<PostedEntry> saves;
  } cases[] = {
      {"a first entry", {{"bob", "b@x", "999999", N(4)}}, {Post("ann", "a@x")}},
      {"equal counts",
       {{"ann", "a@x", "999999", N(3)},
        {"ann", "a@x", "999999-0", N(3)},
        {"ann", "a@x", "999998", N(3)}},
       {Post("ann", "a@x")}},
      {"unequal counts, the last in thread order not the newest",
       {{"ann", "a@x", "999995", N(5)},
        {"ann", "a@x", "999990", N(9)},
        {"ann", "a@x", "999992", N(2)}},
       {Post("ann", "a@x"), Post("ann", "a@x")}},
      {"null counts among them",
       {{"ann", "a@x", "999999", Value::Null()},
        {"ann", "a@x", "999998", N(4)},
        {"ann", "a@x", "999997", Value::Null()}},
       {Post("ann", "a@x")}},
      {"the last row in thread order holds null",
       {{"ann", "a@x", "999997", N(8)}, {"ann", "a@x", "999999", Value::Null()}},
       {Post("ann", "a@x")}},
      {"only null counts",
       {{"ann", "a@x", "999999", Value::Null()}, {"ann", "a@x", "999998", Value::Null()}},
       {Post("ann", "a@x")}},
      {"real counts round to the nearest, halves to even",
       {{"ann", "a@x", "999999", Value::Real(2.5)},
        {"ann", "a@x", "999998", Value::Real(3.5)},
        {"ann", "a@x", "999997", Value::Real(-1.5)},
        {"ann", "a@x", "999996", Value::Real(-2.7)},
        {"ann", "a@x", "999995", Value::Real(0.4)},
        {"ann", "a@x", "999994", Value::Real(7.6)},
        {"ann", "a@x", "999993", Value::Real(-0.5)}},
       {Post("ann", "a@x")}},
      {"real counts too large for a whole number",
       {{"ann", "a@x", "999999", Value::Real(1e19)},
        {"ann", "a@x", "999998", Value::Real(-9.3e18)},
        {"ann", "a@x", "999997", Value::Real(9.1e18)}},
       {Post("ann", "a@x")}},
      {"text counts",
       {{"ann", "a@x", "999999", Value("abc")},
        {"ann", "a@x", "999998", Value("12")},
        {"ann", "a@x", "999997", Value("")},
        {"ann", "a@x", "999996", Value("-3")}},
       {Post("ann", "a@x")}},
      {"negative and zero counts",
       {{"ann", "a@x", "999999", N(-5)}, {"ann", "a@x", "999998", N(0)}},
       {Post("ann", "a@x")}},
      {"other posters and names that differ in case or blanks stay",
       {{"ann", "other@x", "999999", N(5)},
        {"Ann", "a@x", "999998", N(5)},
        {"ann ", "a@x", "999997", N(5)},
        {"ann", "A@x", "999996", N(5)},
        {"ann", "a@x", "999995", N(1)},
        {"bob", "a@x", "999994", N(7)}},
       {Post("ann", "a@x"), Post("bob", "a@x")}},
      {"equal ORDER1 on two rows: the newer one is last",
       {{"ann", "a@x", "999997", N(2)},
        {"ann", "a@x", "999998", N(7)},
        {"ann", "a@x", "999998", N(4)}},
       {Post("ann", "a@x")}},
      {"a null ORDER1 comes first",
       {{"ann", "a@x", std::nullopt, N(9)}, {"ann", "a@x", "999998", N(3)}},
       {Post("ann", "a@x", "2")}},
      {"only null ORDER1s",
       {{"ann", "a@x", std::nullopt, N(9)}, {"ann", "a@x", std::nullopt, N(3)}},
       {Post("ann", "a@x", "1")}},
      {"a reply to the poster's own entry",
       {{"ann", "a@x", "999999", N(2)}, {"ann", "a@x", "999998", N(2)}},
       {Post("ann", "a@x", "1"), Post("ann", "a@x", "3"), Post("ann", "a@x", "2")}},
      {"a reply whose parent is missing stores nothing",
       {{"ann", "a@x", "999999", N(2)}},
       {Post("ann", "a@x", "7"), Post("ann", "a@x", "x1")}},
      {"an icq that is no number stores nothing",
       {{"ann", "a@x", "999999", N(2)}, {"ann", "a@x", "999998", Value::Null()}},
       {Post("ann", "a@x", "", "12a"), Post("ann", "a@x", "1", "-5"), Post("ann", "a@x")}},
      {"counts at the ends of the numbers, saved twice",
       {{"ann", "a@x", "999999", Value::Real(1.5)},
        {"ann", "a@x", "999998", Value::Real(1e20)},
        {"ann", "a@x", "999997", Value::Real(9223372036854775808.0)},
        {"ann", "a@x", "999996", N(-5)},
        {"ann", "a@x", "999995", Value("abc")},
        {"ann", "a@x", "999994", Value::Null()},
        {"ann", "a@x", "999993", Value::Real(-1e20)},
        {"bob", "b@x", "999992", N(4)}},
       {Post("ann", "a@x"), Post("ann", "a@x", "8"), Post("bob", "b@x")}},
      {"the largest whole number, saved twice",
       {{"ann", "a@x", "999999", N(std::numeric_limits<std::int64_t>::max())},
        {"ann", "a@x", "999998", N(5)}},
       {Post("ann", "a@x"), Post("ann", "a@x"), Post("ann", "a@x", "1")}},
      {"one below the largest whole number, saved twice",
       {{"ann", "a@x", "999999", N(std::numeric_limits<std::int64_t>::max() - 1)}},
       {Post("ann", "a@x"), Post("ann", "a@x")}},
      {"the least whole number",
       {{"ann", "a@x", "999999", N(std::numeric_limits<std::int64_t>::min())}},
       {Post("ann", "a@x"), Post("ann", "a@x")}},
      {"empty name and mail are a poster too",
       {{"", "", "999999", N(1)}, {"", "x", "999998", N(1)}},
       {Post("", "")}},
      {"keys other tools wrote sort before the board's own",
       {{"ann", "a@x", "00", N(1)},
        {"ann", "a@x", "0999999x", N(1)},
        {"ann", "a@x", "0abc", N(1)},
        {"ann", "a@x", "1", N(1)},
        {"ann", "a@x", "12-3", N(1)},
        {"ann", "a@x", "999990", N(1)},
        {"ann", "a@x", "9999990", N(1)}},
       {Post("ann", "a@x"), Post("bob", "b@x")}},
      {"more such keys than one read of the index holds", ManyOtherKeys(), {Post("bob", "b@x")}},
  };
  for (const auto& c : cases) ExpectSameRows(GetParam(), c.label, c.seed, c.saves);
}

TEST_P(SaveEntryEquivalenceTest, RandomBoardsAndSavesLeaveTheSameRows) {
  // Two names differ only in case and one lies outside ASCII, so posters have to be matched
  // exactly; with two mails this makes eight posters for 120 rows.
  const std::vector<std::string> names{"ann", "bob", "Ann", "小明"};
  const std::vector<std::string> mails{"a@x", "b@x"};
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::mt19937 random(seed);
    std::vector<SeedRow> rows;
    for (int i = 0; i < 120; ++i) {
      const int kind = static_cast<int>(random() % 10);
      // About one count in ten is null and one in ten a real in quarters from 0 to 9.75, so halves
      // such as 2.5 can turn up; the rest are whole numbers from 0 to 29.
      Value exper = kind == 0   ? Value::Null()
                    : kind == 1 ? Value::Real(static_cast<double>(random() % 40) / 4.0)
                                : N(static_cast<std::int64_t>(random() % 30));
      // 120 rows share the forty roots 999960 to 999999, so equal keys can turn up, and so can
      // replies whose root has no row.
      const std::string root = std::to_string(999999 - static_cast<int>(random() % 40));
      std::string order1 = root;
      if (random() % 2 == 0) order1 += "-" + std::to_string(random() % 12);
      rows.push_back(
          {names[random() % names.size()], mails[random() % mails.size()],
           seed > 3 && random() % 30 == 0 ? std::nullopt : std::optional<std::string>(order1),
           exper});
    }
    std::vector<PostedEntry> saves;
    for (int i = 0; i < 12; ++i) {
      // 0 to 2 make a reply, 3 a plain new thread, 4 one with an ICQ number and 5 one whose ICQ
      // must be refused.
      const int what = static_cast<int>(random() % 6);
      // IDs up to 130 go past the 120 seeded rows, so some replies may find no parent and then
      // have to store nothing.
      std::string replyid = what <= 2 ? std::to_string(1 + random() % 130) : "";
      std::string icq = what == 5 ? "9x" : (what == 4 ? "123" : "");
      saves.push_back(Post(names[random() % names.size()], mails[random() % mails.size()],
                           std::move(replyid), std::move(icq)));
    }
    ExpectSameRows(GetParam(), ("seed " + std::to_string(seed)).c_str(), rows, saves);
  }
}

// Both boards of a comparison use the same engine, so what differs between engines, such as
// raising the largest count, is never compared across them.
INSTANTIATE_TEST_SUITE_P(Engines, SaveEntryEquivalenceTest,
                         ::testing::ValuesIn(vorel::testing::kEngines), vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
