#include "store/save_entry.h"

#include <gtest/gtest.h>

#include "db/database_error.h"
#include "store/store_errors.h"
#include "store/table_schema.h"
#include "store/test_database.h"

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
  if (!outcome.saved) return "not saved";
  const SavedEntry& s = *outcome.saved;
  return std::to_string(s.id) + "|" + s.order1 + "|" + std::to_string(s.order2) + "|" +
         s.exper.ToText();
}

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
    for (const Earlier& e : c.earlier) board.Place(e.name, e.mail, e.order1, 0, 0, e.exper);
    const SaveOutcome outcome = SaveEntry(board.connect_string(), Entry());
    EXPECT_TRUE(outcome.poster_counted) << c.label;
    EXPECT_EQ(board.Lines("NAME, MAIL, EXPER", "ID"), c.after) << c.label;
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

  for (int i = 0; i < 10; ++i) save("1");
  save("");  // a newer thread lists first
  EXPECT_EQ(board.Lines("ORDER1, ORDER2"),
            "999998|0\n999999|0\n999999-0|1\n999999-0-0|2\n999999-1|1\n999999-10|1\n999999-2|1\n"
            "999999-3|1\n999999-4|1\n999999-5|1\n999999-6|1\n999999-7|1\n999999-8|1\n999999-9|1\n");
  EXPECT_EQ(board.Lines("ORDER3", "ID LIMIT 1"), "11\n");
  EXPECT_EQ(board.Lines("max(EXPER), min(EXPER), count(*)", "1"), "14|14|14\n");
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
         PostedEntry e = Entry("ann", "a@x", "1");
         e.icq = "12a";
         return e;
       }(),
       SaveRefusal::kIcqNotANumber, false},
      {"no thread number left", Entry(), std::nullopt, true},
  };
  for (const Case& c : cases) {
    testing::TestDatabase board(GetParam());
    board.Place("ann", "a@x", "100000", 0, 0, 3);  // ID 1, the lowest root key
    const std::string before = board.Dump();
    const SaveOutcome outcome = SaveEntry(board.connect_string(), c.entry);
    EXPECT_FALSE(outcome.saved) << c.label;
    EXPECT_EQ(outcome.refusal, c.refusal) << c.label;
    EXPECT_EQ(outcome.failure != nullptr, c.server_failure) << c.label;
    if (outcome.failure) {
      EXPECT_THROW(std::rethrow_exception(outcome.failure), StoreFailure) << c.label;
    }
    EXPECT_TRUE(outcome.poster_counted) << c.label;
    EXPECT_EQ(board.Dump(), before) << c.label;
  }
  if (const SaveOutcome outcome = SaveEntry("Provider=Oracle; Data Source=x", Entry());
      outcome.failure) {
    EXPECT_THROW(std::rethrow_exception(outcome.failure), db::DatabaseError);
    EXPECT_FALSE(outcome.poster_counted);
  } else {
    ADD_FAILURE() << "a database that won't open saved";
  }
}

// A count raised past the largest whole number: the embedded engine's
// addition goes on with a real, as a plain table's does; the server's
// whole-number column cannot hold it, so the save is refused as the poster's
// and nothing is stored (not a failure of the board's).
TEST_P(SaveEntryTest, ACountPastTheLargestWholeNumberIsARealOrARefusedSave) {
  const bool on_server = GetParam() == db::Dialect::kPostgres;
  testing::TestDatabase board(GetParam());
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
    EXPECT_EQ(board.Select("SELECT DISTINCT typeof(EXPER), EXPER = 9223372036854775808.0 FROM sort"),
              "real|1\n");
  }
  EXPECT_EQ(board.Select(std::string(SchemaFor(GetParam()).count_ranking_faults)), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveEntryTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
