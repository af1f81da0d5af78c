// `vorel copy` as an operator runs it: a served SQLite board with replies,
// CJK text and a hidden entry copied to a PostgreSQL server and served from
// there with the same pages, copied back to a file with the same export,
// and every refusal or bad connection string one line that changes nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "db/connection_pool.h"
#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "tests/board_database.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// Posts one entry through the board's form and reports whether it was saved. With an empty
// `windows` field the answer to a save is the close page with status 200, so any other status or
// body counts as a failure. An empty `replyid` starts a topic and a number replies to that entry.
// The fixed message holds CJK text, a line break, quotes and markup, so every copied entry carries
// text that a wrong encoding or escape would change.
bool PostEntry(HttpClient& client, const std::string& name, const std::string& topic,
               const std::string& replyid, const std::string& icq) {
  const HttpReply reply = client.Post("/sortsave.asp", Form({{"Name", name},
                                                             {"E-Mail", name + "@example.com"},
                                                             {"icq", icq},
                                                             {"pro", "ASP"},
                                                             {"quest", "SQL"},
                                                             {"topic", topic},
                                                             {"message", "第一行\r\n\"引號\" <b>"},
                                                             {"replyid", replyid},
                                                             {"windows", ""}}));
  return reply.status == 200 && reply.body == kClosePage;
}

// Every board page of a server holding `entries` entries, by its link.
std::map<std::string, std::string> BoardPages(unsigned short port, std::size_t entries) {
  HttpClient client(port);
  std::map<std::string, std::string> pages;
  // `nextrecord` is the number of the last entry a page reaches, so the first page is 30, not 0.
  // Forty entries give 30 and 60, since 90 is past the bound of 70; exactly thirty give one page,
  // and an empty board gives an empty map.
  for (std::size_t shown = 30; shown < entries + 30; shown += 30) {
    const std::string link = "/sort.asp?nextrecord=" + std::to_string(shown);
    pages[link] = client.Get(link).body;
  }
  return pages;
}

std::string SqliteBoard(const fs::path& file) {
  return "Provider=SQLite; Data Source=" + file.string();
}

// A failed export is recorded with EXPECT because gtest's ASSERT macros return without a value and
// do not compile in a function that returns one. The caller's comparison therefore still runs, on
// whatever was printed.
std::string Export(const fs::path& folder, const std::string& connect_string) {
  const CommandResult result = RunVorel(folder, {"export", "--connect-string", connect_string});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

TEST(CopyE2eTest, BoardCopiedToTheServerServesTheSamePagesAndComesBackTheSame) {
  TempFolder folder;
  const fs::path file = folder.path() / "data" / "book.db";
  std::size_t entries = 0;
  std::map<std::string, std::string> want;
  {
    // The block ends the client and the server object before the copy opens the same file.
    ServerProcess source(folder.path());
    HttpClient client(source.port());
    for (int i = 0; i < 20; ++i) {
      const std::string poster = i % 2 == 0 ? "小明" : "Tom \"T\"";
      // Every third topic, from i = 0 to 18, has an ICQ number and the rest leave it empty, so the
      // copy meets both.
      ASSERT_TRUE(PostEntry(client, poster, "主題 " + std::to_string(i), "", i % 3 ? "" : "12345"));
      // On a fresh board IDs count up from 1 and each round saves a topic, then its reply. Topic i
      // therefore has ID 2i + 1: round 0 makes 1 and 2, round 19 makes 39 and 40. Another save in
      // between would send the replies to the wrong entries.
      ASSERT_TRUE(PostEntry(client, "阿華", "Re: 回覆", std::to_string(2 * i + 1), ""));
      entries += 2;
    }
    // Entry 4 is the reply saved in round 1. It must be hidden before the pages are fetched, so
    // that they show the board in the state that is copied.
    ASSERT_EQ(RunVorel(folder.path(), {"hide", "4", "--data", (folder.path() / "data").string()})
                  .exit_code,
              0);
    want = BoardPages(source.port(), entries);
  }
  FreshDatabase server_board(db::Dialect::kPostgres);
  const CommandResult there = RunVorel(
      folder.path(), {"copy", "--from", SqliteBoard(file), "--to", server_board.connect_string()});
  ASSERT_EQ(there.exit_code, 0) << there.err;
  // The 40 entries are 20 rounds of two and include the hidden one; the single `hide` accounts for
  // the one moderation log record.
  EXPECT_EQ(there.out,
            "copied 40 entries, 1 hidden entries, 0 bans and 40 entry origins, 0 moderators, "
            "1 moderation log records\n"
            "ok: the target has 40 entries and passes the check\n");
  {
    // A folder of its own keeps the source's data folder out of this server's reach, so the pages
    // can only come from the PostgreSQL board.
    TempFolder served;
    ServerProcess target(served.path(), {"--connect-string", server_board.connect_string()});
    const auto got = BoardPages(target.port(), entries);
    ASSERT_EQ(got.size(), want.size());
    // Comparing inside EXPECT_TRUE keeps two whole pages out of a failure message, which names
    // just the link.
    for (const auto& [link, page] : want) EXPECT_TRUE(got.at(link) == page) << link;
  }
  const fs::path back = folder.path() / "back" / "book.db";
  const CommandResult home = RunVorel(
      folder.path(), {"copy", "--from", server_board.connect_string(), "--to", SqliteBoard(back)});
  ASSERT_EQ(home.exit_code, 0) << home.err;
  // Comparing exports after the round trip catches a loss in either direction, including in data
  // the pages do not show.
  EXPECT_EQ(Export(folder.path(), SqliteBoard(back)), Export(folder.path(), SqliteBoard(file)));

  // Into a board that has entries: refused, the board as it was.
  const auto before = ReadBoard(server_board.connect_string());
  const CommandResult again = RunVorel(
      folder.path(), {"copy", "--from", SqliteBoard(file), "--to", server_board.connect_string()});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err,
            "vorel copy: the target board already has 40 entries; copy into an empty board\n");
  EXPECT_EQ(again.out, "");
  const auto after = ReadBoard(server_board.connect_string());
  // Stops here on a different size, because the loop indexes both lists by the same i.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].columns, before[i].columns);
}

TEST(CopyE2eTest, BadConnectionStringFailsWithOneLineAndChangesNothing) {
  TempFolder folder;
  // Importing an empty file makes a valid board with no entries, which serves as a good source and
  // as a good target below.
  ASSERT_EQ(RunVorel(folder.path(), {"import", "/dev/null", "--data", "data"}).exit_code, 0);
  const std::string board = SqliteBoard(folder.path() / "data" / "book.db");
  folder.Put("junk.db", "not a database\n");
  const std::string no_board = SqliteBoard(folder.path() / "other.db");
  {
    db::Connection other;
    other.Open(no_board);
    other.Execute("CREATE TABLE other (x INTEGER)");
  }
  // Closes what the pool may still hold open on other.db before child processes use the file. The
  // block above has to end first, so that its connection is idle.
  db::ConnectionPool::Instance().CloseIdle();
  const std::string made = SqliteBoard(folder.path() / "made" / "book.db");
  struct Case {
    const char* label;
    std::string from;
    std::string to;
    // The start of the expected message. Where it ends in a newline it is the whole line;
    // elsewhere only the command's prefix is fixed.
    std::string err;
  } cases[] = {
      {"unknown provider of the target", board, "Provider=Nope; Data Source=x", "vorel copy: "},
      {"no source file", SqliteBoard(folder.path() / "missing.db"), made,
       "vorel copy: there is no board database at " + (folder.path() / "missing.db").string() +
           "\n"},
      {"no server there", "Provider=PostgreSQL; Data Source=host=127.0.0.1 port=1 password=s3cret",
       made, "vorel copy: "},
      {"a source file that is no database", SqliteBoard(folder.path() / "junk.db"), made,
       "vorel copy: "},
      {"a source with no board", no_board, made,
       "vorel copy: the source has no board (no table sort)\n"},
      {"the same file twice", board, board, "vorel copy: --from and --to name the same database\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunVorel(folder.path(), {"copy", "--from", c.from, "--to", c.to});
    EXPECT_EQ(result.exit_code, 1) << c.label;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.label << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.label;
    // The password stands in the unreachable server's connection string and must not be echoed in
    // its error.
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos) << c.label;
    EXPECT_EQ(result.out, "") << c.label;
    // A source that fails must do so before the target's folder is created.
    EXPECT_FALSE(fs::exists(folder.path() / "made")) << c.label;
    EXPECT_FALSE(fs::exists(folder.path() / "x.db")) << c.label;
  }
}

TEST(CopyE2eTest, FailedCopyRemovesTheFileItMade) {
  TempFolder folder;
  const std::string bad_board = SqliteBoard(folder.path() / "bad.db");
  {
    // Writes the table directly, so the bad row gets in without passing through the board's own
    // save or import.
    db::Connection bad;
    bad.Open(bad_board);
    bad.Execute(
        "CREATE TABLE sort (ID INTEGER PRIMARY KEY, NAME TEXT, MAIL TEXT, TOPIC TEXT, MESSAGE "
        "TEXT, ORDER1 TEXT, ORDER2 INTEGER, ORDER3 INTEGER, ADDDATE TEXT, LINE TEXT, EXPER "
        "INTEGER, PRO TEXT, ICQ INTEGER)");
    // ORDER2 must equal the number of "-" parts in ORDER1. Here "999999-0" has one part but ORDER2
    // is 0; a topic such as "999999" with 0 would be sound.
    bad.Execute(
        "INSERT INTO sort VALUES (1, 'a', 'a@x', 't', 'm', '999999-0', 0, 0, "
        "'2004-01-02 03:04:05', 'ASP', 1, 'SQL', NULL)");
  }
  db::ConnectionPool::Instance().CloseIdle();
  const CommandResult result = RunVorel(
      folder.path(),
      {"copy", "--from", bad_board, "--to", SqliteBoard(folder.path() / "made" / "book.db")});
  EXPECT_EQ(result.exit_code, 1);
  // The leading newline requires the reason to be a line of its own, after earlier output.
  EXPECT_TRUE(result.err.ends_with(
      "\nvorel copy: the source's entry 1 in the board's order: ORDER2 is 0, but the ORDER1 "
      "999999-0 has 1 \"-\" parts\n"))
      << result.err;
  // The folder has to go as well as the file, since neither existed before the copy.
  EXPECT_FALSE(fs::exists(folder.path() / "made"));
}

// Ctrl-C while the copy waits for the server's writer lock, which the test
// holds: the copy ends at its next stop check, before its commit.
TEST(CopyE2eTest, CtrlCLeavesTheServerBoardEmpty) {
  TempFolder folder;
  const std::string board = SqliteBoard(folder.path() / "data" / "book.db");
  folder.Put("entries.jsonl",
             R"({"ID":1,"NAME":"a","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999",)"
             R"("ORDER2":0,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP","EXPER":1,)"
             R"("PRO":"SQL","ICQ":null})"
             "\n");
  ASSERT_EQ(RunVorel(folder.path(), {"import", "entries.jsonl", "--data", "data"}).exit_code, 0);
  FreshDatabase server_board(db::Dialect::kPostgres);
  db::Connection holder;
  holder.Open(server_board.connect_string());
  holder.BeginTrans();  // takes the writer lock every write of the board waits for
  VorelChild copy(folder.path(), {"copy", "--from", board, "--to", server_board.connect_string()});
  // True once some session is queued for an advisory lock. The holder's own lock is granted, so it
  // is not counted, and pg_locks shows the current locks even inside the holder's open
  // transaction.
  const auto waiting = [&] {
    db::Recordset rs;
    rs.Open("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted", holder,
            db::CursorType::kKeyset, db::LockType::kReadOnly);
    return rs.Fields(0).value().AsInteger() > 0;
  };
  while (!waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The signal goes out before the rollback. In the other order the copy could get the lock and
  // commit before it was told to stop.
  copy.Signal(SIGINT);
  holder.RollbackTrans();
  const CommandResult result = copy.Wait();
  // 130 is the shell convention for ending on a signal: 128 plus 2 for SIGINT.
  EXPECT_EQ(result.exit_code, 130);
  EXPECT_EQ(result.err, "vorel copy: stopped; the board is as it was\n");
  EXPECT_EQ(ReadBoard(server_board.connect_string()).size(), 0u);
}

}  // namespace
}  // namespace vorel::testing
