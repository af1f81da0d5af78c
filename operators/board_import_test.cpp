// The import: all of a file or nothing, each refusal naming its line, and
// an exported board coming back as it was.
#include "operators/board_import.h"

#include <gtest/gtest.h>

#include <sstream>

#include "operators/board_check.h"
#include "operators/board_export.h"
#include "store/dialect_statements.h"
#include "operators/json_lines_source.h"
#include "operators/operator_error.h"
#include "operators/testing/sample_board.h"
#include "store/save_entry.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;

std::string Export(TestDatabase& board) {
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  ExportBoard(board.connection(), out, quiet);
  return out.str();
}

// Gives back the number of entries alone; rows of the side tables are stored but not counted in
// it. The JSON source and its stream live only for this call.
std::int64_t Import(TestDatabase& board, const std::string& lines, ImportOptions options = {},
                    StopRequest stop = {}) {
  std::istringstream in(lines);
  JsonLinesSource source(in);
  Progress quiet = Progress::Silent();
  return ImportEntries(board.connection(), source, options, quiet, stop).entries;
}

// One entry as an exported line, ending in a line break. `name` and `order1` are pasted in
// unescaped, so they must hold nothing that JSON would need escaped. ORDER3 is 0 and EXPER 1
// whatever the entry's place in its thread.
std::string Line(std::int64_t id, const std::string& order1, std::int64_t order2,
                 const std::string& name = "a") {
  return R"({"ID":)" + std::to_string(id) + R"(,"NAME":")" + name +
         R"(","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":")" + order1 + R"(","ORDER2":)" +
         std::to_string(order2) +
         R"(,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP","EXPER":1,"PRO":"SQL",)"
         R"("ICQ":null})"
         "\n";
}

// The parameter is the database engine, so each TEST_P below runs once for every engine listed at
// the end.
class BoardImportTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(BoardImportTest, ExportedBoardComesBackAsItWas) {
  TestDatabase source(GetParam());
  testing::PlaceSampleBoard(source);
  // These two updates put a number, nulls, text beyond ASCII, a line break and quotes into the
  // rows, so the round trip also covers null values and escaping.
  source.Run(
      "UPDATE sort SET ICQ = 12345, ADDDATE = '2003-04-05 06:07:08' WHERE ORDER1 = '999998'");
  source.Run(
      "UPDATE sort SET LINE = NULL, ADDDATE = NULL, MESSAGE = '一<br>\n\"二\"' WHERE ORDER1 = "
      "'999999-0'");
  const std::string exported = Export(source);

  TestDatabase target(GetParam());
  EXPECT_EQ(Import(target, exported), 6);
  EXPECT_EQ(target.Dump(), source.Dump());
  // The dump compares the stored rows; this compares the exported text, byte for byte.
  EXPECT_EQ(Export(target), exported);
  Progress quiet = Progress::Silent();
  EXPECT_TRUE(CheckBoard(target.connection(), quiet).ok());
}

TEST_P(BoardImportTest, BadLineRefusedByNumberAndNothingStored) {
  const std::string good = Line(1, "999999", 0) + Line(2, "999999-0", 1);
  struct Case {
    const char* label;
    std::string lines;
    std::string message;
  } cases[] = {
      {"not JSON", good + "{\"ID\": 3,\n", "line 3: not JSON"},
      {"missing column",
       good + R"({"ID":3})"
              "\n",
       "line 3: the column NAME is missing"},
      {"duplicate ID in the file", good + Line(2, "999998", 0),
       "line 3: the ID 2 is already taken"},
      {"duplicate ORDER1 in the file", good + Line(3, "999999-0", 1),
       "line 3: the ORDER1 999999-0 is already taken"},
      {"parent missing", good + Line(3, "999998-0", 1),
       "line 3: the reply 999998-0 answers 999998, which is neither in the board nor on an "
       "earlier line"},
      {"parent on a later line", Line(2, "999999-0", 1) + Line(1, "999999", 0),
       "line 1: the reply 999999-0 answers 999999, which is neither in the board nor on an "
       "earlier line"},
      {"wrong ORDER2", good + Line(3, "999999-0-0", 1),
       "line 3: ORDER2 is 1, but the ORDER1 999999-0-0 has 2 \"-\" parts"},
      {"blank lines still counted", good + "\n  \n" + Line(3, "999999-1", 2),
       "line 5: ORDER2 is 2, but the ORDER1 999999-1 has 1 \"-\" parts"},
      {"a root key of two digits", good + Line(3, "12", 0),
       "line 3: ORDER1 12: a thread's key is not six digits"},
      {"a root key of seven digits", good + Line(3, "1000004", 0),
       "line 3: ORDER1 1000004: a thread's key is not six digits"},
      {"a reply numbered with a leading zero", good + Line(3, "999999-01", 1),
       "line 3: ORDER1 999999-01: the reply's number is not a plain number"},
      {"a duplicate ID before a line that is not JSON",
       good + Line(2, "999998", 0) + "{\"ID\": 4,\n", "line 3: the ID 2 is already taken"},
  };
  // Each case gets a new board, so nothing left by one can cause the refusal in another.
  for (const Case& c : cases) {
    TestDatabase board(GetParam());
    const std::string before = board.Dump();
    try {
      Import(board, c.lines);
      ADD_FAILURE() << c.label << ": imported";
    } catch (const ImportError& e) {
      // rfind from position 0 tests for a prefix: the message has to begin with the expected text
      // and may go on with further detail.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.label << ": " << e.what();
    }
    EXPECT_EQ(board.Dump(), before) << c.label;
    // The failed import must also have ended its transaction, or the connection could not begin
    // another.
    EXPECT_FALSE(board.connection().InTransaction()) << c.label;
  }
}

TEST_P(BoardImportTest, SideRowsRefusedByNumberAndNothingStored) {
  const std::string good = Line(1, "999999", 0) + Line(2, "999999-0", 1);
  // Hides entry 2, the reply in `good`, so the first copy is accepted and only a second one is
  // refused.
  const std::string hidden = R"({"table":"sort_hidden","ID":2,"REASON":"r","HIDDEN_AT":5})"
                             "\n";
  const std::string ban =
      R"({"table":"sort_ban","ID":1,"KIND":"word","VALUE":"casino","REASON":"","ADDED":5,)"
      R"("EXPIRES":null})"
      "\n";
  struct Case {
    const char* label;
    std::string lines;
    std::string message;
  } cases[] = {
      {"a hidden entry that is not there",
       good + R"({"table":"sort_hidden","ID":9,"REASON":"r","HIDDEN_AT":5})"
              "\n",
       "line 3: the hidden entry 9 is neither in the board nor on an earlier line"},
      {"an entry hidden twice", good + hidden + hidden, "line 4: the entry 2 is already hidden"},
      {"a ban ID twice", good + ban + ban, "line 4: the ban ID 1 is already taken"},
      {"a ban of a kind the board lacks",
       good + R"({"table":"sort_ban","ID":1,"KIND":"colour","VALUE":"red","REASON":"",)"
              R"("ADDED":5,"EXPIRES":null})"
              "\n",
       "line 3: KIND is colour, not one of address, name, mail and word"},
      {"an origin of an entry that is not there",
       good + R"({"table":"sort_origin","ID":7,"ADDRESS":"::1","POSTED":5,"PARENT":null})"
              "\n",
       "line 3: the origin's entry 7 is neither in the board nor on an earlier line"},
      {"an entry after the side rows", good + ban + Line(3, "999998", 0),
       "line 4: an entry after the rows of the side tables; the entries come first"},
  };
  for (const Case& c : cases) {
    TestDatabase board(GetParam());
    const std::string before = board.Dump();
    try {
      Import(board, c.lines);
      ADD_FAILURE() << c.label << ": imported";
    } catch (const ImportError& e) {
      // Unlike the test of entry lines above, this compares the whole message.
      EXPECT_EQ(e.what(), c.message) << c.label;
    }
    EXPECT_EQ(board.Dump(), before) << c.label;
    // Asks the ban table directly: in the cases with a good ban before the bad line, that ban was
    // already inserted and must be gone again.
    EXPECT_EQ(board.Select("SELECT count(*) FROM sort_ban"), "0\n") << c.label;
  }
}

TEST_P(BoardImportTest, BoardWithEntriesTakesMoreOnlyWithAppend) {
  TestDatabase board(GetParam());
  const auto ids = testing::PlaceSampleBoard(board);
  const std::string before = board.Dump();
  try {
    Import(board, Line(100, "999990", 0));
    ADD_FAILURE() << "imported";
  } catch (const OperatorError& e) {
    EXPECT_STREQ(e.what(),
                 "the board already has 6 entries; import into an empty board, or add --append");
  }
  EXPECT_EQ(board.Dump(), before);

  // Appended entries may answer the board's own, and may not reuse its IDs or keys.
  const std::string reply = Line(100, "999998-0", 1);
  // The reply on the first line is good, as its parent 999998 is in the sample board; the second
  // line reuses an ID of the board and takes the whole import down with it.
  EXPECT_THROW(Import(board, reply + Line(ids.at("999997"), "999990", 0), {.append = true}),
               ImportError);
  // Here the ID is new and the ORDER1 is the one already in use.
  EXPECT_THROW(Import(board, Line(101, "999997", 0), {.append = true}), ImportError);
  EXPECT_EQ(board.Dump(), before);
  // The same reply with ID 100 now goes in, which shows that the refused import left neither its
  // ID nor its key behind.
  EXPECT_EQ(Import(board, reply + Line(101, "999990", 0), {.append = true}), 2);
  // 24 characters are exactly the two expected rows, 11 and 13 with their line breaks; the
  // sample's own entries follow and are not compared.
  EXPECT_EQ(board.Lines("ID, ORDER1", "ID DESC").substr(0, 24), "101|999990\n100|999998-0\n");
}

// An entry appended for a poster whose saves have raised their count keeps
// the EXPER the file gives it, beside their others.
TEST_P(BoardImportTest, AnAppendedEntryKeepsItsExperienceBesideThePostersSaves) {
  TestDatabase board(GetParam());
  store::PostedEntry entry;
  entry.name = "a";
  entry.mail = "a@x";
  entry.message = "m";
  // Two saves under the name and mail that Line also writes. Both saved rows end with EXPER 2,
  // while the appended one must stay at the 1 its line gives.
  for (int i = 0; i < 2; ++i) store::SaveEntry(board.connect_string(), entry);
  EXPECT_EQ(Import(board, Line(100, "999990", 0), {.append = true}), 1);
  EXPECT_EQ(board.Lines("ORDER1, EXPER"), "999990|1\n999998|2\n999999|2\n");
}

TEST_P(BoardImportTest, StopLeavesTheBoardAsItWas) {
  std::string lines;
  // 3,000 entries are more than the 1,024 after which the import first looks for a stop, so it is
  // interrupted inside the loop, not at the end.
  for (int i = 0; i < 3000; ++i) lines += Line(i + 1, std::to_string(999999 - i), 0);
  TestDatabase board(GetParam());
  const std::string before = board.Dump();
  // Set before the import starts, so the first check throws. The request is given the flag's
  // address, so the flag must outlive the import.
  std::atomic<bool> stop{true};
  EXPECT_THROW(Import(board, lines, {}, StopRequest(&stop)), Stopped);
  EXPECT_EQ(board.Dump(), before);
  EXPECT_FALSE(board.connection().InTransaction());
}

// A long import into a server's board moves the version row once a batch
// of entries, not once an entry (each update of that row in one
// transaction is slower than the last); replies whose parents are on lines
// of the same batch still find them (each root has one), and the board
// passes the check.
TEST(ServerBoardImportTest, ALongImportMovesTheVersionRowOnceABatch) {
  const std::size_t batch = store::StatementsFor(db::Dialect::kPostgres).entries_per_batch;
  const int entries = static_cast<int>(2 * batch + 1000);  // three batches, the last not full
  std::string lines;
  for (int i = 0; i < entries; ++i) {
    // Two entries share a root: 0 and 1 give 999999 and 999999-0, 2 and 3 give 999998 and
    // 999998-0. The number of entries is even, so the last root gets its reply too.
    const std::string root = std::to_string(999999 - i / 2);
    if (i % 2 == 1) {
      lines += Line(i + 1, root + "-0", 1, "p" + std::to_string(i));
      continue;
    }
    std::string parent = Line(i + 1, root, 0, "p" + std::to_string(i));
    const std::string no_replies = R"("ORDER3":0)";
    // Line writes ORDER3 as 0; a root here has one reply, and the board check at the end expects
    // the matching count.
    lines += parent.replace(parent.find(no_replies), no_replies.size(), R"("ORDER3":1)");
  }
  TestDatabase board(db::Dialect::kPostgres);
  std::istringstream in(lines);
  JsonLinesSource source(in);
  Progress quiet = Progress::Silent();
  // (Updates in this process so far: the server may not yet have filed
  // the last ones.)
  const std::string kUpdates =
      "SELECT n_tup_upd FROM pg_stat_xact_user_tables WHERE relname = 'sort_version'";
  // The statistics view counts the updates of the transaction under way, so the count before, the
  // import and the count after must share this transaction and connection. That is why the test
  // calls ImportEntriesWithin, which leaves the commit to its caller.
  store::Transaction transaction(board.connection());
  const std::int64_t earlier = std::stoll(board.Select(kUpdates));
  EXPECT_EQ(ImportEntriesWithin(board.connection(), source, quiet, {}), entries);
  // One update for each of the three batches at most; one for each entry would give thousands.
  EXPECT_LE(std::stoll(board.Select(kUpdates)) - earlier, 3);
  transaction.Commit();
  // Few updates must still add up: the version row has to count every entry of each batch.
  EXPECT_EQ(board.Select("SELECT ENTRIES FROM sort_version"), std::to_string(entries) + "\n");
  const CheckReport check = CheckBoard(board.connection(), quiet);
  for (const Problem& problem : check.problems) ADD_FAILURE() << problem.text;
}

// Covers the BoardImportTest cases only; the server test above is a plain TEST with its engine
// fixed.
INSTANTIATE_TEST_SUITE_P(Engines, BoardImportTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::operators
