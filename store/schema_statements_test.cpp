/*
 * Runs SchemaStatements over a table of small file texts and compares each result with the
 * statements expected.
 */
#include "store/schema_statements.h"

#include <gtest/gtest.h>

namespace vorel::store {
namespace {

// Trimming comes before the other tests of a line: "  -- indented" is therefore a comment, and the
// "\r" left when "\r\n" is cut at "\n" counts as a blank line and parts two statements.
TEST(SchemaStatementsTest, BlankLinesPartStatementsAndLinesJoinWithOneSpace) {
  const struct Case {
    const char* label;
    const char* text;
    // Compared whole and in order, so a stray empty statement fails the case too.
    std::vector<std::string> statements;
  } cases[] = {
      {"one statement a line", "DROP INDEX a;\n\nDROP INDEX b;\n", {"DROP INDEX a", "DROP INDEX b"}},
      {"lines of one statement, indented",
       "CREATE TABLE t (A INTEGER,\n    B TEXT);\n",
       {"CREATE TABLE t (A INTEGER, B TEXT)"}},
      {"a trigger keeps its body's semicolons",
       "CREATE TRIGGER x AFTER INSERT ON t BEGIN\n    UPDATE u SET N = N + 1;\n    DELETE FROM v;\n"
       "END;\n",
       {"CREATE TRIGGER x AFTER INSERT ON t BEGIN UPDATE u SET N = N + 1; DELETE FROM v; END"}},
      {"comments, alone or above a statement, are left out",
       "-- The file.\n\n-- The table.\nCREATE TABLE t (A INTEGER);\n  -- indented\n",
       {"CREATE TABLE t (A INTEGER)"}},
      {"several blank lines, Windows line ends, no last line end",
       "\n\nDROP INDEX a;\r\n\r\n\r\nDROP INDEX b",
       {"DROP INDEX a", "DROP INDEX b"}},
      {"nothing but comments", "-- none\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SchemaStatements(c.text), c.statements) << c.label;
}

}  // namespace
}  // namespace vorel::store
