#include "store/save_on_server.h"

#include <gtest/gtest.h>

#include <string>

#include "db/postgres_driver.h"
#include "store/bans.h"
#include "store/save_entry.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

PostedEntry Entry(std::string name, std::string message, std::string replyid = "") {
  PostedEntry entry;
  entry.name = std::move(name);
  entry.mail = "a@x";
  entry.topic = "a topic";
  entry.message = std::move(message);
  entry.quest = "ASP";
  entry.pro = "novice";
  entry.replyid = std::move(replyid);
  return entry;
}

SaveGuard Guard() {
  SaveGuard guard;
  guard.address = "192.0.2.1";
  guard.now = kNow;
  guard.rate_limit = {3, 60};
  return guard;
}

// The server's round trips of one save, less those of a banned save (which
// opens the board and asks for bans as every save does, and ends there).
std::int64_t WriteRoundTrips(const std::string& connect_string, const PostedEntry& entry) {
  std::int64_t before = db::ServerRoundTrips();
  EXPECT_EQ(SaveEntry(connect_string, Entry("ann", "banned word"), Guard()).refusal,
            SaveRefusal::kBanned);
  const std::int64_t banned = db::ServerRoundTrips() - before;
  before = db::ServerRoundTrips();
  SaveEntry(connect_string, entry, Guard());
  return db::ServerRoundTrips() - before - banned;
}

// Every save is one statement under the writers' lock: the transaction
// begun with the lock, the save's call (its savepoint sent with it) and the
// commit (the savepoint's release with it), whatever became of the save.
TEST(SaveOnServerTest, ASaveIsOneRoundTripUnderTheWritersLock) {
  testing::TestDatabase board(db::Dialect::kPostgres);
  AddBan(board.connection(), {BanKind::kWord, "banned", "test", {}}, kNow);
  const std::string connect = board.connect_string();
  // Each statement is prepared once, by the first save that sends it.
  SaveEntry(connect, Entry("warm", "first"), Guard());
  const struct {
    const char* label;
    PostedEntry entry;
  } cases[] = {
      {"a new thread", Entry("ann", "one")},
      {"a reply", Entry("bob", "two", "1")},
      {"the same entry again", Entry("bob", "two", "1")},
      {"over the rate limit", Entry("cid", "three")},
      {"no such parent", Entry("dee", "four", "99")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteRoundTrips(connect, c.entry), 3) << c.label;
  }
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "3\n");
}

}  // namespace
}  // namespace vorel::store
