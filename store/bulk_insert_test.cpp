// A bulk insert: the lookups find what the board holds among many values
// (nulls match nothing), and a batch, full or not, writes every entry with
// each given value, nulls too.
#include "store/bulk_insert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "store/dialect_statements.h"
#include "store/test_database.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// The parameter is the engine, so each test below runs once on every engine that the instantiation
// at the end lists.
class BulkInsertTest : public ::testing::TestWithParam<db::Dialect> {};

// An unordered_set gives its elements in no fixed order; sorted, they can be compared with a
// vector.
std::vector<std::string> Sorted(const std::unordered_set<std::string>& found) {
  std::vector<std::string> out(found.begin(), found.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_P(BulkInsertTest, LookupsFindWhatTheBoardHoldsAndNullsMatchNothing) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const std::int64_t id = board.Place("ann", "a@x", "999999", 0, 0, 1);
  // Of the three values only the first is in the board. The answer is text, hence to_string on the
  // expected side.
  EXPECT_EQ(Sorted(IdsInBoard(db, {Value(id), Value(id + 1), Value::Null()})),
            std::vector<std::string>{std::to_string(id)});
  EXPECT_EQ(Sorted(KeysInBoard(db, {Value("999999"), Value("999998"), Value::Null()})),
            std::vector<std::string>{"999999"});
  EXPECT_TRUE(IdsInBoard(db, {}).empty());
}

// Entry `i` of a batch: a thread of its own, every column given; the odd
// ones with nulls where a column takes them.
EntryValues NumberedEntry(std::int64_t i) {
  // Entry 1 gets ID 1001, ORDER1 "900001" and null in ORDER3, ADDDATE, EXPER and ICQ; entry 0 gets
  // a value in each. The values stand in the order of the columns in the SELECT of the batch test,
  // which must change with them.
  const bool nulls = i % 2 == 1;
  return {Value(1000 + i),
          Value("p" + std::to_string(i)),
          Value("p@x"),
          Value("topic"),
          Value("message"),
          Value(std::to_string(900000 + i)),
          Value(std::int64_t{0}),
          nulls ? Value::Null() : Value(std::int64_t{0}),
          nulls ? Value::Null() : Value("2024-01-02 03:04:05"),
          Value("ASP"),
          nulls ? Value::Null() : Value(std::int64_t{7}),
          Value("novice"),
          nulls ? Value::Null() : Value(std::int64_t{12345})};
}

TEST_P(BulkInsertTest, FullAndPartBatchesWriteEveryValueAsGiven) {
  const std::size_t full = StatementsFor(GetParam()).entries_per_batch;
  // Three entries are fewer than either engine's full batch (64 and 16384), so the second round
  // tests a part batch.
  for (const std::size_t count : {full, std::size_t{3}}) {
    SCOPED_TRACE(count);
    // A fresh board for each round: both rounds number their entries from ID 1000, so a second
    // batch in the same board would repeat IDs.
    testing::TestDatabase board(GetParam());
    db::Connection& db = board.connection();
    std::vector<EntryValues> entries;
    for (std::size_t i = 0; i < count; ++i) {
      entries.push_back(NumberedEntry(static_cast<std::int64_t>(i)));
    }
    std::string expected;
    for (const EntryValues& e : entries) {
      std::string line;
      // "~" marks a null, as coalesce does in the SELECT below, so a null that came back as 0 or
      // as empty text would show. The test for an empty line finds the first value, since an ID
      // never gives empty text.
      for (const Value& v : e) line += (line.empty() ? "" : "|") + (v.is_null() ? "~" : v.ToText());
      expected += line + "\n";
    }
    Transaction transaction(db);
    InsertEntries(db, entries);
    transaction.Commit();
    EXPECT_EQ(board.Select("SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, "
                           "coalesce(CAST(ORDER3 AS TEXT), '~'), coalesce(ADDDATE, '~'), LINE, "
                           "coalesce(CAST(EXPER AS TEXT), '~'), PRO, "
                           "coalesce(CAST(ICQ AS TEXT), '~') FROM sort ORDER BY ID"),
              expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BulkInsertTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
