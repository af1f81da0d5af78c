/*
 * Places a few entries in a fresh test database and compares the feed, written as one short
 * string, with the order expected. Each test runs once for each engine. The entries' ORDER1 keys
 * run against their IDs, so a feed sorted by the board's order would fail.
 */
#include "store/newest_entries.h"

#include <gtest/gtest.h>

#include "store/hidden_entries.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

// Each entry ends in a space, the last one too: "3:cy 2:bob ". No rows give "".
std::string Ids(const std::vector<MessageRow>& rows) {
  std::string out;
  for (const MessageRow& row : rows) out += row.id.ToText() + ":" + row.name.ToText() + " ";
  return out;
}

class NewestEntriesTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(NewestEntriesTest, AreTheLargestIdsFirstWhateverTheThreadOrder) {
  testing::TestDatabase board(GetParam());
  EXPECT_EQ(Ids(ReadNewestEntries(board.connection(), 30)), "");
  // An empty table gives 0 rather than an error.
  EXPECT_EQ(NewestEntryId(board.connection()), 0);
  board.Place("ann", "a@x", "999999", 0, 1, 1);    // 1: a thread
  board.Place("bob", "b@x", "999998", 0, 0, 1);    // 2: a newer thread, listed first
  board.Place("cy", "c@x", "999999001", 1, 0, 1);  // 3: a reply to ann's
  EXPECT_EQ(Ids(ReadNewestEntries(board.connection(), 30)), "3:cy 2:bob 1:ann ");
  EXPECT_EQ(Ids(ReadNewestEntries(board.connection(), 2)), "3:cy 2:bob ");
  EXPECT_EQ(NewestEntryId(board.connection()), 3);
  const MessageRow newest = ReadNewestEntries(board.connection(), 1).front();
  EXPECT_EQ(newest.topic.ToText(), "topic");
  EXPECT_EQ(newest.message.ToText(), "message");
  EXPECT_EQ(newest.order1.ToText(), "999999001");
  EXPECT_EQ(newest.pro.ToText(), "novice");
}

TEST_P(NewestEntriesTest, LeaveOutHiddenEntries) {
  testing::TestDatabase board(GetParam());
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  // Gets ID 2, between the two visible entries, so the feed has to skip a row in its middle.
  const std::int64_t hidden = board.Place("spam", "s@x", "999998", 0, 0, 1);
  board.Place("bob", "b@x", "999997", 0, 0, 1);
  HideEntries(board.connection(), {hidden}, "spam", {"kim", 0});
  EXPECT_EQ(Ids(ReadNewestEntries(board.connection(), 30)), "3:bob 1:ann ");
  EXPECT_EQ(Ids(ReadNewestEntries(board.connection(), 1)), "3:bob ");
  EXPECT_EQ(NewestEntryId(board.connection()), 3);
  UnhideEntries(board.connection(), {hidden}, "", {"kim", 0});
  // Once unhidden, the entry is back at its place by ID, not at the top.
  EXPECT_EQ(Ids(ReadNewestEntries(board.connection(), 30)), "3:bob 2:spam 1:ann ");
}

INSTANTIATE_TEST_SUITE_P(Engines, NewestEntriesTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
