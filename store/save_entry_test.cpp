/*
 * Saves entries through SaveEntry on a fresh test board and compares the rows, read back as text
 * parted by bars, with what the outcome tells. The cases cover the counts raised on the poster's
 * rows, the thread keys given to new threads and replies, and the refusals and failures that must
 * leave the board as it was. Rows that need a certain key or count are placed straight into the
 * table first. The saves here pass no guard, so equal entries saved in a row are each stored.
 */
#include "store/save_entry.h"

#include <gtest/gtest.h>

#include "db/database_error.h"
#include "store/statements.h"
#include "store/store_errors.h"
#include "store/table_schema.h"
#include "store/test_database.h"
#include "store/thread_keys.h"

namespace vorel::store {
namespace {

PostedEntry Entry(std::string name = "ann", std::string mail = "a@x", std::string replyid = "") {
  PostedEntry entry;
  entry.name = std::move(name);
  entry.mail = std::move(mail);
  entry.message = "hi";
  entry.topic = "a topic";
  entry.quest = "ASP";
  entry.pro = "novice";
  entry.replyid = std::move(replyid);
  return entry;
}

// The new row as the outcome tells it: "ID|ORDER1|ORDER2|EXPER".
std::string SavedLine(const SaveOutcome& outcome) {
  // A text no stored row can equal, so a save that failed shows as a plain mismatch instead of
  // reading an empty optional.
  if (!outcome.saved) return "not saved";
  const SavedEntry& s = *outcome.saved;
  return std::to_string(s.id) + "|" + s.order1 + "|" + std::to_string(s.order2) + "|" +
         s.exper.ToText();
}

// Holds no state: each test builds its own board for the engine it is given, so IDs start again at
// 1 and literal IDs can be expected.
class SaveEntryTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(SaveEntryTest, EachOfThePostersRowsRisesAndTheNewRowTakesTheLast) {
  struct Earlier {
    const char* name;
    const char* mail;
    const char* order1;
    std::int64_t exper;
  };
  struct Case {
    const char* label;
    std::vector<Earlier> earlier;  // placed in this order
    const char* after;             // NAME|MAIL|EXPER by ID, the new row last
  } cases[] = {
      {"a first entry", {}, "ann|a@x|1\n"},
      {"three earlier entries holding 3",
       {{"ann", "a@x", "999999", 3}, {"ann", "a@x", "999999-0", 3}, {"ann", "a@x", "999998", 3}},
       "ann|a@x|4\nann|a@x|4\nann|a@x|4\nann|a@x|4\n"},
      {"different counts: the last in thread order gives the count",
       {{"ann", "a@x", "999995", 5}, {"ann", "a@x", "999990", 9}, {"ann", "a@x", "999992", 2}},
       "ann|a@x|6\nann|a@x|10\nann|a@x|3\nann|a@x|6\n"},
      {"the same name with another mail is another poster",
       {{"ann", "other@x", "999999", 5}, {"bob", "a@x", "999998", 5}},
       "ann|other@x|5\nbob|a@x|5\nann|a@x|1\n"},
      {"names compare exactly",
       {{"Ann", "a@x", "999999", 5}, {"ann", "A@x", "999998", 5}},
       "Ann|a@x|5\nann|A@x|5\nann|a@x|1\n"},
  };
  for (const Case& c : cases) {
    testing::TestDatabase board(GetParam());
    // Placed rows keep the count given here. With different counts, 999995 is last in thread order
    // though placed first, so its 5 gives the new row 6, while 9 and 2 each rise by their own one
    // to 10 and 3.
    for (const Earlier& e : c.earlier) board.Place(e.name, e.mail, e.order1, 0, 0, e.exper);
    const SaveOutcome outcome = SaveEntry(board.connect_string(), Entry());
    EXPECT_TRUE(outcome.poster_counted) << c.label;
    EXPECT_EQ(board.Lines("NAME, MAIL, EXPER", "ID"), c.after) << c.label;
    // The newest row has the highest ID, so this holds the outcome against what was really stored.
    EXPECT_EQ(board.Lines("ID, ORDER1, ORDER2, EXPER", "ID DESC LIMIT 1"),
              SavedLine(outcome) + "\n")
        << c.label;
  }
}

TEST_P(SaveEntryTest, AReplyTakesItsKeysFromItsParentAndRaisesItsCount) {
  testing::TestDatabase board(GetParam());
  board.Place("cy", "c@x", "999999", 0, 3, 1);
  const std::int64_t parent = board.Place("cy", "c@x", "999999-2", 1, 4, 1);
  const SaveOutcome outcome =
      SaveEntry(board.connect_string(), Entry("ann", "a@x", std::to_string(parent)));
  // The parent's ORDER3 is the number its next reply takes: 999999-2 with ORDER3 4 gives
  // 999999-2-4, one level deeper at ORDER2 2. That parent's ORDER3 then goes to 5, while the
  // thread's first row keeps its 3.
  EXPECT_EQ(SavedLine(outcome), "3|999999-2-4|2|1");
  EXPECT_EQ(board.Lines("ID, ORDER1, ORDER2, ORDER3, NAME, EXPER"),
            "1|999999|0|3|cy|1\n"
            "2|999999-2|1|5|cy|1\n"
            "3|999999-2-4|2|0|ann|1\n");
}

TEST_P(SaveEntryTest, RepliesNestUnderTheirParentsInThreadOrder) {
  testing::TestDatabase board(GetParam());
  const auto save = [&](const std::string& replyid) {
    EXPECT_TRUE(SaveEntry(board.connect_string(), Entry("ann", "a@x", replyid)).saved);
  };
  save("");   // ID 1
  save("1");  // ID 2: the first reply
  save("2");  // ID 3: a reply to it
  EXPECT_EQ(board.Lines("ID, ORDER1, ORDER2, ORDER3"),
            "1|999999|0|1\n2|999999-0|1|1\n3|999999-0-0|2|0\n");

  // ID 1 already has one reply, so these ten take 999999-1 to 999999-10 and leave its ORDER3 at
  // 11. Keys sort as text, which is why 999999-10 is listed before 999999-2.
  for (int i = 0; i < 10; ++i) save("1");
  save("");  // a newer thread lists first
  EXPECT_EQ(board.Lines("ORDER1, ORDER2"),
            "999998|0\n999999|0\n999999-0|1\n999999-0-0|2\n999999-1|1\n999999-10|1\n999999-2|1\n"
            "999999-3|1\n999999-4|1\n999999-5|1\n999999-6|1\n999999-7|1\n999999-8|1\n999999-9|1\n");
  EXPECT_EQ(board.Lines("ORDER3", "ID LIMIT 1"), "11\n");
  // Three saves, ten replies and one new thread make 14 entries by one poster, and each save
  // raised all the earlier ones, so the highest and lowest count agree.
  EXPECT_EQ(board.Lines("max(EXPER), min(EXPER), count(*)", "1"), "14|14|14\n");
}

// From a smallest key of 100000 on, new threads take seven-character keys
// that still sort first, and replies under them nest as under any other.
TEST_P(SaveEntryTest, AfterTheLastSixDigitKeyThreadsTakeLongerKeysThatSortFirst) {
  testing::TestDatabase board(GetParam());
  board.Place("cy", "c@x", "100001", 0, 0, 1);
  board.Place("cy", "c@x", "100000", 0, 1, 1);
  board.Place("cy", "c@x", "100000-0", 1, 0, 1);
  const auto save = [&](const std::string& replyid) {
    const SaveOutcome outcome = SaveEntry(board.connect_string(), Entry("ann", "a@x", replyid));
    EXPECT_FALSE(outcome.failure) << replyid;
    return SavedLine(outcome);
  };
  // One below 100000 would be 99999, which as text sorts after every six-digit key. A leading zero
  // and a fresh start at 999999 keep the newest thread first, since 0999999 sorts before 100000.
  EXPECT_EQ(save(""), "4|0999999|0|1");
  EXPECT_EQ(save(""), "5|0999998|0|2");
  EXPECT_EQ(save("4"), "6|0999999-0|1|3");
  EXPECT_EQ(save("6"), "7|0999999-0-0|2|4");
  EXPECT_EQ(save("4"), "8|0999999-1|1|5");
  // A reply to an entry with a six-digit key goes on from its parent's key, whatever length new
  // threads have reached.
  EXPECT_EQ(save("3"), "9|100000-0-0|2|6");
  EXPECT_EQ(board.Lines("ORDER1, ORDER2, ORDER3"),
            "0999998|0|0\n0999999|0|2\n0999999-0|1|1\n0999999-0-0|2|0\n0999999-1|1|0\n"
            "100000|0|1\n100000-0|1|1\n100000-0-0|2|0\n100001|0|0\n");

  // Jumps to the end of the seven-character keys without saving the threads between. The next key
  // gets another zero, and 00999999 again sorts before 0100000.
  board.Run("UPDATE sort SET ORDER1 = '0100000' WHERE ID = 5");
  EXPECT_EQ(save(""), "10|00999999|0|7");
  EXPECT_EQ(board.Lines("ORDER1", "ORDER1 LIMIT 2"), "00999999\n0100000\n");
}

TEST_P(SaveEntryTest, EveryWayASaveEndsShortStoresNothing) {
  struct Case {
    const char* label;
    PostedEntry entry;
    std::optional<SaveRefusal> refusal;
    bool server_failure;
  } cases[] = {
      {"replyid names no entry", Entry("ann", "a@x", "99"), SaveRefusal::kNoSuchParent, false},
      {"replyid of letters", Entry("ann", "a@x", "x"), SaveRefusal::kNoSuchParent, false},
      {"icq of letters",
       [] {
         // Replies to ID 1, which exists, so the icq is the one thing wrong with this entry.
         PostedEntry e = Entry("ann", "a@x", "1");
         e.icq = "12a";
         return e;
       }(),
       SaveRefusal::kIcqNotANumber, false},
      {"no thread number left", Entry(), std::nullopt, true},
  };
  for (const Case& c : cases) {
    testing::TestDatabase board(GetParam());
    // ID 1, the lowest root key of all
    board.Place("ann", "a@x", std::string(kLongestRootKey - 6, '0') + "100000", 0, 0, 3);
    // The placed row is the same poster's, with a count of 3, so a raise left behind by a save
    // that ended short would show in the second dump.
    const std::string before = board.Dump();
    const SaveOutcome outcome = SaveEntry(board.connect_string(), c.entry);
    EXPECT_FALSE(outcome.saved) << c.label;
    EXPECT_EQ(outcome.refusal, c.refusal) << c.label;
    // What the poster got wrong is told as a refusal; running out of thread numbers is the board's
    // trouble and comes as a stored exception, with no refusal set.
    EXPECT_EQ(outcome.failure != nullptr, c.server_failure) << c.label;
    if (outcome.failure) {
      EXPECT_THROW(std::rethrow_exception(outcome.failure), StoreFailure) << c.label;
    }
    EXPECT_TRUE(outcome.poster_counted) << c.label;
    EXPECT_EQ(board.Dump(), before) << c.label;
  }
  // Here the save ends before any board is open, so the poster is not counted, unlike in the cases
  // above.
  if (const SaveOutcome outcome = SaveEntry("Provider=Oracle; Data Source=x", Entry());
      outcome.failure) {
    EXPECT_THROW(std::rethrow_exception(outcome.failure), db::DatabaseError);
    EXPECT_FALSE(outcome.poster_counted);
  } else {
    ADD_FAILURE() << "a database that won't open saved";
  }
}

// The smallest key of the board's making is found by a walk of the ORDER1
// index from the keys that begin with a digit, in the index's order and a
// few rows at a time, never by reading and sorting every row: here 10^5
// entries, and a key of another tool's in that range first.
TEST_P(SaveEntryTest, TheSmallestBoardKeyIsReadFromARangeOfTheKeysIndex) {
  testing::TestDatabase board(GetParam());
  const bool postgres = GetParam() == db::Dialect::kPostgres;
  // Fills the keys from 999998 down to 899999. The server has generate_series for the numbers; the
  // embedded engine counts them up with a recursive query.
  board.Run(std::string(postgres ? "" : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < 100000) ") +
            "INSERT INTO sort_entries (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO) "
            "SELECT 'p', 'p@x', 't', 'm', CAST(999999 - i AS TEXT), 'ASP', 1, 'SQL' FROM " +
            (postgres ? "generate_series(1, 100000) i" : "n"));
  // As text 12 sorts before 899999 and begins with a digit, so the walk meets it first and must
  // pass over it.
  board.Place("x", "x@x", "12", 0, 0, 1);
  // Gives the planner figures on the filled table, so that the plan below is chosen for its real
  // size.
  board.Run("ANALYZE");
  const std::string statement(kSelectFirstDigitKeys);
  const std::string plan =
      board.Select(std::string(postgres ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + statement);
  SCOPED_TRACE(plan);
  if (postgres) {
    // In ASCII '/' comes just before '0' and ':' just after '9', so these bounds take in the keys
    // that begin with a digit.
    EXPECT_NE(plan.find("Index Cond: ((order1 > '/'::text) AND (order1 < ':'::text))"),
              std::string::npos);
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos);
    EXPECT_EQ(plan.find("Sort"), std::string::npos) << "the index's own order, not a sort";
  } else {
    EXPECT_NE(plan.find("SEARCH e USING INDEX sort_order1 (ORDER1>? AND ORDER1<?)"),
              std::string::npos);
    EXPECT_EQ(plan.find("SCAN"), std::string::npos);
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "the index's own order, not a sort";
  }
  EXPECT_EQ(SmallestBoardKey(board.connection()), "899999");
}

// A count raised past the largest whole number: the embedded engine's
// addition goes on with a real, as a plain table's does; the server's
// whole-number column cannot hold it, so the save is refused as the poster's
// and nothing is stored (not a failure of the board's).
TEST_P(SaveEntryTest, ACountPastTheLargestWholeNumberIsARealOrARefusedSave) {
  const bool on_server = GetParam() == db::Dialect::kPostgres;
  testing::TestDatabase board(GetParam());
  // One below the largest whole number, 9223372036854775807: the first save still reaches it
  // exactly, and the second has to go past it.
  board.Place("ann", "a@x", "999999", 0, 0, 9223372036854775806);
  const SaveOutcome below = SaveEntry(board.connect_string(), Entry());
  EXPECT_EQ(SavedLine(below), "2|999998|0|9223372036854775807");
  const std::string before = board.Dump();
  const SaveOutcome past = SaveEntry(board.connect_string(), Entry());
  if (on_server) {
    EXPECT_EQ(past.refusal, SaveRefusal::kCountAtLargest);
    EXPECT_FALSE(past.failure);
    EXPECT_EQ(board.Dump(), before);
  } else {
    ASSERT_TRUE(past.saved);
    EXPECT_EQ(past.saved->exper.kind(), ValueKind::kReal);
    // A single line from DISTINCT means that the raised rows and the new one all hold the same
    // real, 2 to the 63rd.
    EXPECT_EQ(board.Select("SELECT DISTINCT typeof(EXPER), EXPER = 9223372036854775808.0 FROM sort"),
              "real|1\n");
  }
  EXPECT_EQ(board.Select(std::string(SchemaFor(GetParam()).count_ranking_faults)), "0\n");
}

// Runs each test above once for every engine in kEngines; without it the TEST_P bodies would not
// run.
INSTANTIATE_TEST_SUITE_P(Engines, SaveEntryTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
