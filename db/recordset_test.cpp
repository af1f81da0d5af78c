/*
 * Runs Recordset against a real database, once for each dialect in the test list. A new fixture
 * for each test makes a database, opens one connection to it and stores three people, so the tests
 * can name keys 1 to 3 and ages 30, 40 and 50 outright. Statements go through Recordset itself,
 * and their effect is read back with a further recordset or as a text dump of the whole table. A
 * change to the starting rows or to their order therefore breaks expectations in many tests.
 */
#include "db/recordset.h"

#include <gtest/gtest.h>

#include <iomanip>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/testing/test_databases.h"

namespace vorel::db {
namespace {

class RecordsetTest : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    db_.Open(connect_string());
    // With SELECT * the positions are ID 0, NAME 1, AGE 2, SCORE 3 and BORN 4, and tests below use
    // them as numbers. PostgreSQL's REAL has only four bytes and would round the doubles stored
    // here, while SQLite's REAL has eight.
    Run("CREATE TABLE people (ID " + std::string(testing::AutoNumberedKey(GetParam())) +
        ", NAME TEXT, AGE INTEGER, SCORE " +
        (GetParam() == Dialect::kPostgres ? "double precision" : "REAL") + ", BORN TEXT)");
    // The keys are numbered by the engine, so the order of these inserts makes ann 1, bob 2 and cy
    // 3.
    Run("INSERT INTO people (NAME, AGE) VALUES (?, ?)", {"ann", 30});
    Run("INSERT INTO people (NAME, AGE) VALUES (?, ?)", {"bob", 40});
    Run("INSERT INTO people (NAME, AGE) VALUES (?, ?)", {"cy", 50});
  }
  // The connection is closed before the pool drops its idle ones, and both happen while board_
  // still exists, since members are destroyed only after TearDown.
  void TearDown() override {
    db_.Close();
    ConnectionPool::Instance().CloseIdle();
  }
  const std::string& connect_string() const { return board_.connect_string(); }
  // The recordset closes on return, so no statement of a helper call stays open on db_.
  void Run(std::string_view sql, std::vector<Value> params = {}) {
    Recordset rs;
    rs.Open(sql, db_, CursorType::kStatic, LockType::kOptimistic, -1, std::move(params));
  }
  // Every row as "ID|NAME|AGE|SCORE|BORN" lines, in ID order.
  std::string Dump() {
    Recordset rs;
    rs.Open("SELECT * FROM people ORDER BY ID", db_, CursorType::kKeyset, LockType::kReadOnly);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        // A NULL adds nothing between its separators: ann's row, without SCORE and BORN, becomes
        // "1|ann|30||".
        out += (i ? "|" : "") + rs.Fields(i).value().ToText();
      }
      out += "\n";
    }
    return out;
  }

  // Declared before db_, so it is made first and destroyed last: the connection never outlives its
  // database.
  testing::FreshDatabase board_{GetParam()};
  Connection db_;
};

TEST_P(RecordsetTest, ValuesComeBackByTheirKind) {
  Run("INSERT INTO people (NAME, AGE, SCORE, BORN) VALUES (?, ?, ?, ?)",
      {"dee", Value(), Value::Real(2.5), Value(DateTime{2004, 3, 9, 7, 5, 1})});
  Recordset rs;
  rs.Open("SELECT NAME, AGE, SCORE, BORN FROM people WHERE NAME = ?", db_, CursorType::kKeyset,
          LockType::kReadOnly, -1, {"dee"});
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).value().kind(), ValueKind::kText);
  EXPECT_EQ(rs.Fields(1).value().kind(), ValueKind::kNull) << "empty binds as NULL";
  EXPECT_EQ(rs.Fields(2).value().kind(), ValueKind::kReal);
  EXPECT_EQ(rs.Fields(2).value().ToText(), "2.5");
  // BORN is a TEXT column, so the bound DateTime comes back as text, with month, day and time
  // padded to two digits.
  EXPECT_EQ(rs.Fields(3).value().kind(), ValueKind::kText);
  EXPECT_EQ(rs.Fields(3).value().ToText(), "2004-03-09 07:05:01");
  Recordset ages;
  ages.Open("SELECT AGE FROM people WHERE NAME = 'ann'", db_, CursorType::kKeyset,
            LockType::kReadOnly);
  EXPECT_EQ(ages.Fields(0).value().kind(), ValueKind::kInteger);
  EXPECT_EQ(ages.Fields(0).value().ToInteger(), 30);
}

// A real goes to the database as the number it is, not as the 15 digits
// it joins text with.
TEST_P(RecordsetTest, BoundRealsKeepEveryDigit) {
  const double reals[] = {0.1 + 0.2, 1.0 / 3, 123456789.123456789, 2.5e-300};
  for (const double real : reals) {
    // The select below has no WHERE, so the row of the previous number must go first.
    Run("DELETE FROM people");
    Run("INSERT INTO people (NAME, SCORE) VALUES ('dee', ?)", {Value::Real(real)});
    Recordset rs;
    // The engine compares the stored number with a freshly bound one, while the first column
    // checks the way back to the caller. 0.1 + 0.2 is 0.30000000000000004 and would turn into 0.3
    // at 15 digits, failing the check on the first column.
    rs.Open("SELECT SCORE, SCORE = ? FROM people", db_, CursorType::kKeyset, LockType::kReadOnly,
            -1, {Value::Real(real)});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).value().ToReal(), real) << std::setprecision(17) << real;
    EXPECT_EQ(rs.Fields(1).value().ToInteger(), 1) << std::setprecision(17) << real;
  }
}

TEST_P(RecordsetTest, BoundTextWithQuotesAndStatementsRoundTrips) {
  const std::string hostile = "O'Brien \"the\" '; drop table people; --";
  Run("INSERT INTO people (NAME) VALUES (?)", {hostile});
  Recordset rs;
  rs.Open("SELECT NAME FROM people WHERE NAME = ?", db_, CursorType::kKeyset, LockType::kReadOnly,
          -1, {hostile});
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).value().ToText(), hostile);
  // A second row would show here: the bound text must match its own row and no other.
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_NE(Dump().find("ann"), std::string::npos) << "the table is still there";
}

TEST_P(RecordsetTest, RowsComeInStatementOrderAndEndWithEof) {
  for (CursorType cursor : {CursorType::kKeyset, CursorType::kStatic}) {
    const LockType lock =
        cursor == CursorType::kKeyset ? LockType::kReadOnly : LockType::kOptimistic;
    Recordset rs;
    // Descending age is the reverse of the insert order, so rows given in table order would fail.
    rs.Open("SELECT NAME FROM people ORDER BY AGE DESC", db_, cursor, lock);
    std::string names;
    for (; !rs.Eof(); rs.MoveNext()) names += rs.Fields(0).value().ToText() + " ";
    EXPECT_EQ(names, "cy bob ann ") << static_cast<int>(cursor);
    EXPECT_THROW(rs.MoveNext(), DatabaseError)
        << "past the end, cursor " << static_cast<int>(cursor);
  }
}

TEST_P(RecordsetTest, FieldsByNameIgnoreCase) {
  Recordset rs;
  // (Quoted, so that the server keeps the alias's case as written.)
  rs.Open("SELECT Name, age AS \"Years\" FROM people WHERE ID = 1", db_, CursorType::kKeyset,
          LockType::kReadOnly);
  for (const char* name : {"name", "NAME", "Name", "nAmE"}) {
    EXPECT_EQ(rs.Fields(name).value().ToText(), "ann") << name;
  }
  // The lookup ignores case, yet name() gives the alias back as the statement wrote it.
  EXPECT_EQ(rs.Fields("YEARS").value().ToInteger(), 30);
  EXPECT_EQ(rs.Fields("years").name(), "Years");
}

TEST_P(RecordsetTest, BadFieldsAndMovesThrow) {
  Recordset rs;
  rs.Open("SELECT NAME, AGE FROM people WHERE ID = 1", db_, CursorType::kKeyset,
          LockType::kReadOnly);
  EXPECT_THROW(rs.Fields(-1), DatabaseError) << "negative position";
  EXPECT_THROW(rs.Fields(2), DatabaseError) << "position past the columns";
  // ID is in the table and in the WHERE clause, but only the columns of the select list can be
  // looked up.
  EXPECT_THROW(rs.Fields("ID"), DatabaseError) << "column not selected";
  // A Field keeps its recordset and position, not a value, so it reads whichever row is current
  // when asked. Once the recordset has moved past the end it has nothing to read and throws.
  Field age = rs.Fields(1);
  rs.MoveNext();
  ASSERT_TRUE(rs.Eof());
  EXPECT_THROW(rs.Fields(0), DatabaseError) << "no current row";
  EXPECT_THROW(age.value(), DatabaseError) << "field held past the last row";
  EXPECT_THROW(rs.MoveNext(), DatabaseError) << "past the end";

  Recordset none;
  none.Open("SELECT NAME FROM people WHERE ID = ?", db_, CursorType::kStatic, LockType::kOptimistic,
            -1, {999});
  EXPECT_TRUE(none.Eof()) << "nothing selected";
  EXPECT_THROW(none.Fields("NAME"), DatabaseError) << "nothing selected";

  Recordset closed;
  // A recordset that was never opened throws here rather than passing for an empty one.
  EXPECT_THROW(closed.Eof(), DatabaseError) << "never opened";
  // The same recordset is used for three failing opens. Open requires one that is not open, so
  // each failure has to leave it closed for the next.
  EXPECT_THROW(closed.Open("SELECT ?", db_, CursorType::kKeyset, LockType::kReadOnly),
               DatabaseError)
      << "a placeholder without a value";
  EXPECT_THROW(closed.Open("SELECT 1", db_, CursorType::kKeyset, LockType::kReadOnly, -1, {1}),
               DatabaseError)
      << "a value without a placeholder";
  EXPECT_THROW(
      closed.Open("SELECT 1; DELETE FROM people", db_, CursorType::kKeyset, LockType::kReadOnly),
      DatabaseError)
      << "two statements";
  EXPECT_FALSE(closed.IsOpen());
}

TEST_P(RecordsetTest, StaticOptimisticUpdateWritesTheAssignedColumnsAtOnce) {
  Recordset rs;
  // Picks bob and cy; ann, at 30, is left out to show that other rows stay untouched.
  rs.Open("SELECT * FROM people WHERE AGE >= ? ORDER BY ID", db_, CursorType::kStatic,
          LockType::kOptimistic, -1, {40});
  for (; !rs.Eof(); rs.MoveNext()) {
    // Assigned twice per pass, by position and by name, then written by one Update: 40 becomes 41
    // and 50 becomes 51.
    rs.Fields(2).SetValue(rs.Fields(2).value().AsInteger() + 1);
    rs.Fields("born").SetValue("later");
    rs.Update();
    EXPECT_EQ(rs.Fields("AGE").value().ToText(), rs.Fields(2).value().ToText());
  }
  Connection other;  // another connection sees the change: it was stored
  other.Open(connect_string());
  Recordset check;
  // Joining text with NULL gives NULL, so without coalesce ann's whole line would be lost.
  check.Open("SELECT NAME || ':' || AGE || ':' || coalesce(BORN, '-') FROM people ORDER BY ID",
             other, CursorType::kKeyset, LockType::kReadOnly);
  std::string rows;
  for (; !check.Eof(); check.MoveNext()) rows += check.Fields(0).value().ToText() + " ";
  EXPECT_EQ(rows, "ann:30:- bob:41:later cy:51:later ");
}

TEST_P(RecordsetTest, MovingOffAnAssignedRowStoresIt) {
  Recordset rs;
  rs.Open("SELECT ID, AGE FROM people WHERE ID = 1", db_, CursorType::kStatic,
          LockType::kOptimistic);
  rs.Fields(1).SetValue(31);
  // There is no Update call: leaving the row is what stores the pending 31.
  rs.MoveNext();
  EXPECT_EQ(Dump(), "1|ann|31||\n2|bob|40||\n3|cy|50||\n");
}

TEST_P(RecordsetTest, UpdatesThatCannotBeDoneThrowAndChangeNothing) {
  const std::string before = Dump();
  {
    Recordset rs;
    rs.Open("SELECT * FROM people WHERE ID = 1", db_, CursorType::kKeyset, LockType::kReadOnly);
    // The assignment itself is refused, before any Update.
    EXPECT_THROW(rs.Fields(2).SetValue(1), DatabaseError) << "read-only";
  }
  {
    Recordset rs;
    rs.Open("SELECT ID, AGE + 1 AS NEXT FROM people WHERE ID = 1", db_, CursorType::kStatic,
            LockType::kOptimistic);
    EXPECT_THROW(rs.Fields(1).SetValue(1), DatabaseError) << "computed column";
  }
  {
    Recordset rs;
    rs.Open("SELECT AGE FROM people WHERE ID = 1", db_, CursorType::kStatic, LockType::kOptimistic);
    // Assigning is still accepted here; only Update finds that the row has no key to be found by.
    // The 99 left pending must not be stored when the recordset closes either, which the last
    // comparison checks.
    rs.Fields(0).SetValue(99);
    EXPECT_THROW(rs.Update(), DatabaseError) << "key not selected";
  }
  {
    Recordset rs;
    rs.Open("SELECT ID, AGE FROM people WHERE ID = 2", db_, CursorType::kStatic,
            LockType::kOptimistic);
    // The row is deleted after rs has read it, so the update finds no row to change and must say
    // so rather than pass silently.
    Run("DELETE FROM people WHERE ID = 2");
    rs.Fields(1).SetValue(99);
    EXPECT_THROW(rs.Update(), DatabaseError) << "row gone meanwhile";
  }
  // Puts bob back under his old key, so the table equals the first dump unless one of the refused
  // updates left something behind.
  Run("INSERT INTO people (ID, NAME, AGE) VALUES (2, 'bob', 40)");
  EXPECT_EQ(Dump(), before);
}

TEST_P(RecordsetTest, AnInsertGivenToOpenRunsAndYieldsNoRows) {
  Recordset rs;
  rs.Open("INSERT INTO people (NAME, AGE) VALUES (?, ?)", db_, CursorType::kStatic,
          LockType::kOptimistic, -1, {"dee", 60});
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.FieldCount(), 0);
  // Exactly one new row, with key 4, shows that Open ran the insert once.
  EXPECT_EQ(Dump(), "1|ann|30||\n2|bob|40||\n3|cy|50||\n4|dee|60||\n");
}

TEST_P(RecordsetTest, AStatementStillStreamingIsNotReusedByTheNextOpen) {
  const char* kSql = "SELECT NAME FROM people ORDER BY ID";
  Recordset outer;
  outer.Open(kSql, db_, CursorType::kKeyset, LockType::kReadOnly);
  std::string pairs;
  for (; !outer.Eof(); outer.MoveNext()) {
    Recordset inner;
    // The same text on the same connection, while outer is midway through its rows. Were the two
    // to share one running statement, outer would lose its place; instead inner starts at ann each
    // time and outer goes on to bob and cy.
    inner.Open(kSql, db_, CursorType::kKeyset, LockType::kReadOnly);
    pairs += outer.Fields(0).value().ToText() + inner.Fields(0).value().ToText() + " ";
  }
  EXPECT_EQ(pairs, "annann bobann cyann ");
}

// A forward-only recordset holds a batch of rows at a time (on the
// database server, inside a transaction): every row still comes once and in
// order across the batches, outside a transaction too, and other statements
// run on the connection between its rows.
TEST_P(RecordsetTest, AForwardOnlyReadGivesEveryRowInOrderAcrossItsBatches) {
  // Counts from 4 to 20000, adding 19,997 rows to the three there, so the keys run from 1 to 20000
  // without a gap.
  Run("INSERT INTO people (NAME, AGE) WITH RECURSIVE n (i) AS (SELECT 4 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 20000) SELECT 'p' || i, i FROM n");
  for (const bool in_transaction : {true, false}) {
    const char* label = in_transaction ? "in a transaction" : "outside one";
    if (in_transaction) db_.BeginReadTrans();
    Recordset rs;
    rs.Open("SELECT ID, NAME FROM people WHERE ID > ? ORDER BY ID", db_, CursorType::kForwardOnly,
            LockType::kReadOnly, -1, {Value(1)});
    std::int64_t next = 2;
    for (; !rs.Eof(); rs.MoveNext(), ++next) {
      // Stopping at the first wrong key leaves next at the row that was missing or out of order,
      // which the check after the loop then reports.
      if (rs.Fields(0).value().ToInteger() != next) break;
      // True at 4999, 9998, 14997 and 19996, so another statement runs between the rows four times
      // in a pass.
      if (next % 4999 == 0) {
        Recordset other;
        other.Open("SELECT NAME FROM people WHERE ID = ?", db_, CursorType::kKeyset,
                   LockType::kReadOnly, -1, {Value(next)});
        EXPECT_EQ(other.Fields(0).value().ToText(), rs.Fields(1).value().ToText()) << label;
      }
    }
    // Keys start at 2 because of ID > 1, and the step after the last row, 20000, leaves 20001.
    EXPECT_EQ(next, 20001) << label << ": the rows ended or went astray there";
    // Closed by hand because rs would otherwise live to the end of the loop body, past the commit
    // of the transaction it reads in.
    rs.Close();
    if (in_transaction) db_.CommitTrans();
  }
  Recordset changeable;
  // The pairing is refused at Open, before any row could be read or assigned.
  EXPECT_THROW(changeable.Open("SELECT ID, NAME FROM people", db_, CursorType::kForwardOnly,
                               LockType::kOptimistic),
               DatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordsetTest, ::testing::ValuesIn(testing::kEngines),
                         testing::EngineName);

}  // namespace
}  // namespace vorel::db
