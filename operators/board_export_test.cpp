// The export: every entry in the board's order, values as the table holds
// them, one state of the board.
#include "operators/board_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "db/database_error.h"
#include "db/recordset.h"
#include "operators/operator_error.h"
#include "operators/testing/sample_board.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;

// Gives back the whole output as text, so that tests compare it byte for byte; the row counts are
// dropped.
std::string Export(TestDatabase& board) {
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  ExportBoard(board.connection(), out, quiet);
  return out.str();
}

// The parameter is the engine. Tests that need one certain engine are plain TESTs under suite
// names of their own.
class BoardExportTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(BoardExportTest, EntriesInTheBoardsOrderWithTheirValues) {
  TestDatabase board(GetParam());
  // The IDs 5, 9 and 3 belong to the keys 999998, 999999 and 999999-0, so the board's order
  // differs from the order by ID (3, 5, 9). The third row is there for its NULLs.
  board.Run(
      "INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, "
      "LINE, "
      "EXPER, PRO, ICQ) VALUES (5, '小明', 'm@x', 'a \"b\"', '一<br>\n二', '999998', 0, 0, "
      "'2004-01-02 03:04:05', 'ASP', 2, 'SQL', 123), (9, '小明', 'm@x', 't', 'm', '999999', 0, "
      "1, '2004-01-01 00:00:00', 'ASP', 2, 'SQL', NULL), (3, NULL, 'x', 't', 'm', '999999-0', 1, "
      "0, NULL, NULL, 1, NULL, NULL)");
  // In these raw strings \n is a backslash and an n: the line break inside MESSAGE must come out
  // escaped, or the entry would spread over two lines. NULL becomes null, and CJK text stays as it
  // is.
  EXPECT_EQ(Export(board),
            R"({"ID":5,"NAME":"小明","MAIL":"m@x","TOPIC":"a \"b\"","MESSAGE":"一<br>\n二",)"
            R"("ORDER1":"999998","ORDER2":0,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05",)"
            R"("LINE":"ASP","EXPER":2,"PRO":"SQL","ICQ":123})"
            "\n"
            R"({"ID":9,"NAME":"小明","MAIL":"m@x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999",)"
            R"("ORDER2":0,"ORDER3":1,"ADDDATE":"2004-01-01 00:00:00","LINE":"ASP","EXPER":2,)"
            R"("PRO":"SQL","ICQ":null})"
            "\n"
            R"({"ID":3,"NAME":null,"MAIL":"x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999-0",)"
            R"("ORDER2":1,"ORDER3":0,"ADDDATE":null,"LINE":null,"EXPER":1,"PRO":null,"ICQ":null})"
            "\n");
}

// An entry without a key stands where the listing shows it, first, and the
// same on either engine (the server would put it last unless told).
TEST_P(BoardExportTest, AnEntryWithoutAKeyComesFirstOnEitherEngine) {
  TestDatabase board(GetParam());
  board.Run(
      "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, EXPER) VALUES "
      "(7, 'a', 'a@x', 't', 'm', '999999', 0, 0, 2), (8, 'a', 'a@x', 't', 'm', NULL, 0, 0, 2)");
  std::istringstream lines(Export(board));
  std::string ids;
  // Keeps what stands before the first comma, such as {"ID":8, which is enough to show the order.
  for (std::string line; std::getline(lines, line);) ids += line.substr(0, line.find(',')) + " ";
  EXPECT_EQ(ids, R"({"ID":8 {"ID":7 )");
}

// (A server takes no text that is not UTF-8 in the first place.)
TEST(BoardExportOfAFileTest, TextThatIsNotUtf8StopsTheExportNamingTheEntry) {
  TestDatabase board;
  // 0xB0 is a continuation byte and cannot begin a character in UTF-8.
  const std::int64_t id = board.Place("\xB0\xDD", "a@x", "999999", 0, 0, 1);
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  try {
    ExportBoard(board.connection(), out, quiet);
    ADD_FAILURE() << "exported";
  } catch (const OperatorError& e) {
    EXPECT_EQ(e.what(), "entry " + std::to_string(id) + " holds text that is not UTF-8");
  }
  EXPECT_FALSE(board.connection().InTransaction());
}

TEST_P(BoardExportTest, StopsWhenAsked) {
  TestDatabase board(GetParam());
  {
    store::Transaction placing(board.connection());
    // The entry loop looks at the stop at every 1024th entry, so 1100 entries reach it once. With
    // fewer than 1024 the export would end normally and nothing would be thrown.
    for (int i = 0; i < 1100; ++i) board.Place("a", "a@x", std::to_string(999999 - i), 0, 0, 1100);
    placing.Commit();
  }
  std::atomic<bool> stop{true};
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  EXPECT_THROW(ExportBoard(board.connection(), out, quiet, StopRequest(&stop)), Stopped);
  EXPECT_FALSE(board.connection().InTransaction());
}

// Ends the export's server session once `lines` lines are written: a
// connection lost midway through the read.
class CutAfterLines : public std::stringbuf {
 public:
  CutAfterLines(int lines, std::function<void()> cut) : lines_(lines), cut_(std::move(cut)) {}

 protected:
  // Relies on the export writing a line with its newline in a single call, which arrives here as
  // one call. The cut runs just before the line it counts down to is stored, and only once, as the
  // counter then goes below zero.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (--lines_ == 0) cut_();
    return std::stringbuf::xsputn(s, n);
  }

 private:
  int lines_;
  std::function<void()> cut_;
};

// A short export would pass for the board: the read broken off midway fails
// the export instead.
TEST(BoardExportOfAServerTest, AConnectionLostMidwayFailsTheExport) {
  TestDatabase board(db::Dialect::kPostgres);
  constexpr int kEntries = 3000;  // several batches of 8 KiB messages
  // About 24 MB of messages, far more than the 300 lines written before the cut, so that rows are
  // still to be fetched when the session ends.
  board.Run(
      "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, EXPER) SELECT 'a', "
      "'a@x', 't', repeat('m', 8192), (999999 - i)::text, 0, 0, ? FROM generate_series(1, ?) i",
      {Value(kEntries), Value(kEntries)});
  db::Recordset backend;
  // Asks on the export's own connection, since the process ID is that of the session that will be
  // ended.
  backend.Open("SELECT pg_backend_pid()", board.connection(), db::CursorType::kKeyset,
               db::LockType::kReadOnly);
  const Value pid = backend.Fields(0).value();
  backend.Close();
  // The session is ended from a second connection, as the first is busy with the export at that
  // moment.
  db::Connection other;
  other.Open(board.connect_string());
  CutAfterLines written(300, [&] {
    db::Recordset ended;
    // The second argument makes the server wait up to 10,000 ms for the session to be gone, so the
    // export does not read on from one that is still closing.
    ended.Open("SELECT pg_terminate_backend(?, 10000)", other, db::CursorType::kKeyset,
               db::LockType::kReadOnly, -1, {pid});
  });
  std::ostream out(&written);
  Progress quiet = Progress::Silent();
  try {
    const std::int64_t exported = ExportBoard(board.connection(), out, quiet).entries;
    ADD_FAILURE() << "exported " << exported << " entries as though they were all";
  } catch (const db::DatabaseError& e) {
    EXPECT_EQ(e.kind(), db::DatabaseError::Kind::kUnavailable) << e.detail();
  }
  const std::string text = written.str();
  // Lines written before the loss stay in the output; the exception is what tells the caller that
  // they are not the whole board.
  EXPECT_LT(std::count(text.begin(), text.end(), '\n'), kEntries);
}

// Runs the TEST_P tests once for each engine in kEngines, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, BoardExportTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::operators
