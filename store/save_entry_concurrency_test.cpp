/*
 * Eight threads save entries into one fresh database at once, new threads and replies mixed, and
 * the finished table is then searched for the traces of a lost or interleaved update. The workers
 * share the database and two atomic counters; `stored` tells them which IDs can already be
 * answered. After all are joined, the table is read once and its numbers are worked out afresh
 * from the rows: each ORDER1 unique, EXPER against the poster's rows, ORDER3 against the keys
 * directly beneath.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "db/database_error.h"
#include "db/recordset.h"
#include "store/save_entry.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

constexpr int kThreads = 8;
constexpr int kSavesPerThread = 50;
// 400 saves over 5 posters give each about 80 rows, so saves from different threads keep raising
// the same rows.
constexpr int kPosters = 5;

struct Entry {
  std::int64_t id;
  // NAME and MAIL joined with a slash, since the two together make a poster.
  std::string name;
  std::string order1;
  std::int64_t order2;
  std::int64_t order3;
  std::int64_t exper;
};

std::vector<Entry> ReadAll(db::Connection& db) {
  db::Recordset rs;
  rs.Open("SELECT ID, NAME, MAIL, ORDER1, ORDER2, ORDER3, EXPER FROM sort ORDER BY ORDER1", db,
          db::CursorType::kKeyset, db::LockType::kReadOnly);
  std::vector<Entry> entries;
  for (; !rs.Eof(); rs.MoveNext()) {
    entries.push_back(
        {rs.Fields("ID").value().AsInteger(),
         rs.Fields("NAME").value().ToText() + "/" + rs.Fields("MAIL").value().ToText(),
         rs.Fields("ORDER1").value().ToText(), rs.Fields("ORDER2").value().AsInteger(),
         rs.Fields("ORDER3").value().AsInteger(), rs.Fields("EXPER").value().AsInteger()});
  }
  return entries;
}

class SaveEntryConcurrencyTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(SaveEntryConcurrencyTest, SimultaneousSavesNeitherShareKeysNorLoseCounts) {
  // Every thread saves in its own connection, as concurrent pages do; the
  // table is created by whichever save comes first.
  vorel::testing::FreshDatabase busy(GetParam(), "busy");
  const std::string& connect_string = busy.connect_string();
  std::atomic<int> stored{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::minstd_rand random(static_cast<unsigned>(t + 1));
      for (int i = 0; i < kSavesPerThread; ++i) {
        PostedEntry entry;
        const int poster = static_cast<int>(random() % kPosters);
        entry.name = "poster" + std::to_string(poster);
        entry.mail = "p" + std::to_string(poster) + "@example.com";
        entry.message = "thread " + std::to_string(t) + " save " + std::to_string(i);
        // Rows are numbered from 1 without gaps, so any number up to the
        // count of finished saves names an entry.
        const int known = stored.load();
        if (known > 0 && random() % 3 != 0) entry.replyid = std::to_string(1 + random() % known);
        try {
          const SaveOutcome outcome = SaveEntry(connect_string, entry);
          // SaveEntry hands a failure back instead of throwing, so it is thrown again here to
          // reach the handlers below; an exception leaving the thread's function would end the
          // whole test program.
          if (outcome.failure) std::rethrow_exception(outcome.failure);
          // No refusal is expected: there is no icq and no guard, and the parent is already
          // stored.
          if (!outcome.saved) throw std::runtime_error("refused");
          ++stored;
        } catch (const db::DatabaseError& e) {
          ++failed;
          ADD_FAILURE() << "thread " << t << " save " << i << ": " << e.what() << " " << e.detail();
        } catch (const std::exception& e) {
          ++failed;
          ADD_FAILURE() << "thread " << t << " save " << i << ": " << e.what();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(failed.load(), 0);

  db::Connection db;
  db.Open(connect_string);
  const std::vector<Entry> entries = ReadAll(db);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kSavesPerThread));

  std::set<std::string> keys;
  std::map<std::string, std::int64_t> rows_of_poster;
  std::map<std::string, std::int64_t> replies_under;
  for (const Entry& e : entries) {
    EXPECT_TRUE(keys.insert(e.order1).second) << "ORDER1 twice: " << e.order1;
    ++rows_of_poster[e.name];
    // The part before the last dash is the parent's key: "999999-0-1" lies under "999999-0" and,
    // with two dashes, must have ORDER2 2.
    const std::size_t dash = e.order1.rfind('-');
    EXPECT_EQ(e.order2, std::count(e.order1.begin(), e.order1.end(), '-')) << e.order1;
    if (dash != std::string::npos) ++replies_under[e.order1.substr(0, dash)];
  }
  for (const Entry& e : entries) {
    // Each save raises all of the poster's rows and takes the raised count, so after n saves every
    // row shows n; a lost raise leaves some row lower.
    EXPECT_EQ(e.exper, rows_of_poster[e.name]) << "EXPER of " << e.name << " at " << e.order1;
    // operator[] gives 0 for a row nobody answered, which ORDER3 must then hold.
    EXPECT_EQ(e.order3, replies_under[e.order1]) << "ORDER3 of " << e.order1;
    EXPECT_EQ(e.order1.substr(0, 6).size(), 6u);
  }
  for (const auto& [parent, count] : replies_under) {
    EXPECT_TRUE(keys.contains(parent)) << "a reply without its parent: " << parent;
  }
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveEntryConcurrencyTest,
                         ::testing::ValuesIn(vorel::testing::kEngines), vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
