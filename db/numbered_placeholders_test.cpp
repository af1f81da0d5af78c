/*
 * Runs NumberPlaceholders over a table of statements and compares both the rewritten text and the
 * count of marks, the label telling which row failed.
 */
#include "db/numbered_placeholders.h"

#include <gtest/gtest.h>

namespace vorel::db {
namespace {

TEST(NumberPlaceholdersTest, NumbersOnlyTheMarksOutsideQuotesAndComments) {
  // In the escape string row the backslash hides the second quote, so the string ends at the
  // third: its mark stays and the next becomes $1. An unclosed quote runs to the end of the text,
  // leaving nothing to number.
  struct Case {
    const char* label;
    const char* sql;
    const char* text;
    int parameters;
  } cases[] = {
      {"none", "SELECT 1", "SELECT 1", 0},
      {"in order", "SELECT ? , ?,?", "SELECT $1 , $2,$3", 3},
      {"ten and more", "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
       "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11)", 11},
      {"quoted text", "SELECT '?', ? WHERE a = 'it''s ?'", "SELECT '?', $1 WHERE a = 'it''s ?'", 1},
      {"quoted name", "SELECT \"a?\"\"b\" FROM t WHERE x = ?",
       "SELECT \"a?\"\"b\" FROM t WHERE x = $1", 1},
      {"escape string", "SELECT E'\\'?', ?", "SELECT E'\\'?', $1", 1},
      {"a word ending in e is no escape string", "SELECT name'?' , ?", "SELECT name'?' , $1", 1},
      {"line comment", "SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
      {"nested block comment", "SELECT /* a /* ? */ ? */ ?", "SELECT /* a /* ? */ ? */ $1", 1},
      {"dollar quoted body", "CREATE FUNCTION f() AS $body$ SELECT '?' $x$ ? $body$; SELECT ?",
       "CREATE FUNCTION f() AS $body$ SELECT '?' $x$ ? $body$; SELECT $1", 1},
      {"empty dollar tag", "SELECT $$?$$, ?", "SELECT $$?$$, $1", 1},
      {"unclosed quote", "SELECT '?", "SELECT '?", 0},
      {"multibyte text", "SELECT '留言?', ? AS 名?", "SELECT '留言?', $1 AS 名$2", 2},
  };
  for (const Case& c : cases) {
    const NumberedStatement out = NumberPlaceholders(c.sql);
    // Both checks are EXPECT, not ASSERT, so one failing row does not keep the later ones from
    // running.
    EXPECT_EQ(out.text, c.text) << c.label;
    EXPECT_EQ(out.parameters, c.parameters) << c.label;
  }
}

}  // namespace
}  // namespace vorel::db
