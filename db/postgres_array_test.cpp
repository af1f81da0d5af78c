// An array bound as one parameter reads back on the server element for
// element as the values went in, whatever their text holds.
#include "db/postgres_array.h"

#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/recordset.h"
#include "db/testing/test_databases.h"

namespace vorel::db {
namespace {

TEST(PostgresArrayTest, EachElementReadsBackAsItWent) {
  const std::vector<Value> values = {
      Value("plain"),      Value(""),
      Value::Null(),       Value(),
      Value("a \"q\" \\"), Value("{x,y}"),
      Value("NULL"),       Value(" spaced "),
      Value("留言,\n二"),  Value(std::int64_t{-42}),
      Value::Real(0.1),
  };
  testing::FreshDatabase board(Dialect::kPostgres);
  Connection db;
  db.Open(board.connect_string());
  Recordset rs;
  rs.Open(
      "SELECT coalesce(e, '<null>') FROM unnest(?::text[]) WITH ORDINALITY AS u(e, n) ORDER BY n",
      db, CursorType::kForwardOnly, LockType::kReadOnly, -1, {Value(PostgresArray(values))});
  std::vector<std::string> back;
  for (; !rs.Eof(); rs.MoveNext()) {
    back.push_back(rs.Fields(0).value().ToText());
  }
  const std::vector<std::string> expected = {
      "plain", "",         "<null>",    "<null>", "a \"q\" \\", "{x,y}",
      "NULL",  " spaced ", "留言,\n二", "-42",    "0.1",
  };
  EXPECT_EQ(back, expected);
  EXPECT_EQ(PostgresArray({}), "{}");
}

}  // namespace
}  // namespace vorel::db
