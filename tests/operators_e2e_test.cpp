// The operator's commands as an operator runs them: the built `vorel` as a
// child process on a data folder, next to a real `vorel serve` where the
// command is meant to work while the board is served.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/recordset.h"
#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "tests/board_database.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

// What `vorel check` says first of a board of this build.
const std::string kSchemaLine = "schema: version 8\n";

namespace fs = std::filesystem;

// A save from the pop-up form; true when the server acknowledged it.
bool PostEntry(HttpClient& client, const std::string& name, const std::string& topic,
               const std::string& message, const std::string& replyid,
               const std::string& icq = "") {
  // The mail is made from the name, so the same name means the same poster. With an empty windows
  // field the server's acknowledgement is the close page; a refusal, an error or any other page
  // counts as false.
  const HttpReply reply = client.Post("/sortsave.asp", Form({{"Name", name},
                                                             {"E-Mail", name + "@example.com"},
                                                             {"icq", icq},
                                                             {"pro", "ASP"},
                                                             {"quest", "SQL"},
                                                             {"topic", topic},
                                                             {"message", message},
                                                             {"replyid", replyid},
                                                             {"windows", ""}}));
  return reply.status == 200 && reply.body == kClosePage;
}

// Every board page of a server holding `entries` entries, by its link.
std::map<std::string, std::string> BoardPages(unsigned short port, std::size_t entries) {
  // Steps through the board 30 entries at a time, up to one link beyond the last page. For 40
  // entries it fetches /sort.asp, 30 and 60, as 60 < 70; for 80 it also fetches 90. With 0 entries
  // only the first page is read.
  HttpClient client(port);
  std::map<std::string, std::string> pages;
  pages["/sort.asp"] = client.Get("/sort.asp").body;
  for (std::size_t shown = 30; shown < entries + 30; shown += 30) {
    const std::string link = "/sort.asp?nextrecord=" + std::to_string(shown);
    pages[link] = client.Get(link).body;
  }
  return pages;
}

// The folder the tests' servers keep their board in, as the commands take it with --data.
std::string Data(const TempFolder& folder) { return (folder.path() / "data").string(); }

// The single line a failed command printed on standard error.
std::size_t Lines(const std::string& text) {
  // Counts newline characters, so text whose last line isn't ended has that line left out.
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Eight posters keep saving while a backup is made. Every save acknowledged before the backup
// began must be in the copy; one acknowledged while it ran may be in it or not. The copy must also
// be sound in itself, both as a database file and as a board.
TEST(OperatorsE2eTest, BackupUnderConcurrentPostersHoldsEveryAcknowledgedSave) {
  TempFolder folder;
  ServerProcess server(folder.path());
  {
    // The first entry of a new board gets ID 1, which the posters reply to, so it must be stored
    // before they start.
    HttpClient seed(server.port());
    ASSERT_TRUE(PostEntry(seed, "seed", "seed", "第一篇", ""));
  }
  constexpr int kPosters = 8;
  std::mutex mu;
  std::vector<std::string> acknowledged;  // guarded by mu
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      HttpClient client(server.port());
      for (int i = 0; !stop.load(); ++i) {
        const std::string topic = "poster" + std::to_string(p) + "-" + std::to_string(i);
        // Every third save is a reply to the seed entry and the rest start threads of their own,
        // so the backup meets both kinds of write. All the posters reply to the same thread, which
        // makes them contend for its rows.
        const std::string replyid = i % 3 == 0 ? "1" : "";
        if (!PostEntry(client, "poster" + std::to_string(p), topic, "內容, \"引號\"", replyid)) {
          ++failures;
          continue;
        }
        std::lock_guard lock(mu);
        // A topic is listed only once the server has acknowledged it, so whatever is on the list
        // at some moment had been saved by then.
        acknowledged.push_back(topic);
      }
    });
  }
  const auto count = [&] {
    std::lock_guard lock(mu);
    return acknowledged.size();
  };
  // Waits for 300 saves so that the backup starts on a board with content and under load. A
  // failure also ends the wait, as the posters might otherwise never get to 300.
  while (count() < 300 && failures.load() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  std::vector<std::string> before;  // saves answered before the backup began
  {
    std::lock_guard lock(mu);
    // Copied under the lock and before the command starts: this fixes which saves the backup must
    // hold.
    before = acknowledged;
  }
  const CommandResult backup =
      RunVorel(folder.path(), {"backup", "copy.db", "--data", Data(folder)});
  // Taken before the posters are told to stop, so it counts what was acknowledged while the backup
  // ran. It is only printed, since how many there are depends on the machine.
  const std::size_t during = count() - before.size();
  // The posters stop only after the backup has ended, so writes go on for the whole of it. They
  // are joined before the first ASSERT that follows: a return with threads still joinable would
  // end the whole program.
  stop = true;
  for (auto& t : posters) t.join();
  EXPECT_EQ(failures.load(), 0);
  ASSERT_EQ(backup.exit_code, 0) << backup.err;
  EXPECT_EQ(backup.out.rfind("backed up ", 0), 0u) << backup.out;
  EXPECT_EQ(backup.err, "");
  // A rollback journal left next to the copy would mean that the copy was not finished cleanly.
  EXPECT_FALSE(fs::exists(folder.path() / "copy.db-journal"));

  std::set<std::string> copied;
  {
    db::Connection copy;
    copy.Open("Provider=SQLite; Data Source=" + (folder.path() / "copy.db").string());
    db::Recordset integrity;
    // SQLite's own check of the file's structure; it gives a single row, "ok", when it finds
    // nothing wrong. Whether the entries agree with each other is left to `vorel check` below.
    integrity.Open("PRAGMA integrity_check", copy, db::CursorType::kKeyset,
                   db::LockType::kReadOnly);
    EXPECT_EQ(integrity.Fields(0).value().ToText(), "ok");
    integrity.Close();
    db::Recordset topics;
    topics.Open("SELECT TOPIC FROM sort", copy, db::CursorType::kKeyset, db::LockType::kReadOnly);
    // Each topic holds the poster's number and a running count, so no two are the same and the
    // set's size is also the number of entries, which the last check relies on.
    for (; !topics.Eof(); topics.MoveNext()) copied.insert(topics.Fields(0).value().ToText());
  }
  // A closed connection may be kept open in the pool, so the idle ones are closed before another
  // process works on the same file.
  db::ConnectionPool::Instance().CloseIdle();
  // Only the earlier saves are required. Those made during the backup are left out, since their
  // place before or after the copied state is a matter of timing.
  for (const std::string& topic : before) EXPECT_TRUE(copied.contains(topic)) << topic;
  std::cout << "acknowledged before the backup: " << before.size() << ", during it: " << during
            << ", in the copy: " << copied.size() << "\n";

  // The copy is one state of the board: its keys and counts agree.
  const CommandResult check = RunVorel(
      folder.path(), {"check", "--connect-string",
                      "Provider=SQLite; Data Source=" + (folder.path() / "copy.db").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.out, kSchemaLine + "ok: " + std::to_string(copied.size()) + " entries\n");
}

// The backup is taken after three entries, and two more are posted after it. The refused restore
// must leave all five, and the one made after the server has stopped must bring the board back to
// three.
TEST(OperatorsE2eTest, RestoreRefusesWhileServedAndReplacesTheBoardWhenStopped) {
  TempFolder folder;
  // Held by pointer so that the server can be stopped in the middle of the test and another
  // started on the same folder.
  auto server = std::make_unique<ServerProcess>(folder.path());
  {
    HttpClient client(server->port());
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(PostEntry(client, "a", "kept " + std::to_string(i), "m", ""));
    ASSERT_EQ(RunVorel(folder.path(), {"backup", "backup.db", "--data", Data(folder)}).exit_code,
              0);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(PostEntry(client, "a", "later " + std::to_string(i), "m", ""));
    }
  }

  // The restore refuses while a server runs.
  const CommandResult refused =
      RunVorel(folder.path(), {"restore", "backup.db", "--data", Data(folder)});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err.rfind("vorel restore: a server is running on ", 0), 0u) << refused.err;
  EXPECT_EQ(Lines(refused.err), 1u);
  // 3 + 2 = 5: the refused restore has changed nothing, and the later entries are still there.
  EXPECT_EQ(ReadBoard(server->data_dir()).size(), 5u);

  // The restore is the same command as before; only the stopped server makes it succeed.
  server->Stop();
  const CommandResult restored =
      RunVorel(folder.path(), {"restore", "backup.db", "--data", Data(folder)});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(restored.out, "restored 3 entries from backup.db to " + Data(folder) + "/book.db\n");
  server = std::make_unique<ServerProcess>(folder.path());
  const std::string page = HttpClient(server->port()).Get("/sort.asp").body;
  // "kept 2" is the last entry from before the backup, and "later" begins both topics from after
  // it. One must be on the page and the other gone, so the board was replaced and not merged.
  EXPECT_NE(page.find("kept 2"), std::string::npos);
  EXPECT_EQ(page.find("later"), std::string::npos);
}

// The first entry of a thread. ORDER3 is 1 because one reply is meant to follow, and EXPER is 2
// because its poster then has two entries; used alone, or with a reply that disagrees, the values
// don't add up, which some tests want.
const std::string kEntryLine =
    R"({"ID":1,"NAME":"a","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999","ORDER2":0,)"
    R"("ORDER3":1,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP","EXPER":2,"PRO":"SQL","ICQ":null})"
    "\n";
// The reply to the entry above: its key is the root's with "-0" added. The poster is the same but
// EXPER is 1 and not 2, so the two lines together make a board with exactly one problem for `vorel
// check` to find.
const std::string kReplyLine =
    R"({"ID":2,"NAME":"a","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999-0","ORDER2":1,)"
    R"("ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP","EXPER":1,"PRO":"SQL","ICQ":null})"
    "\n";

TEST(OperatorsE2eTest, CheckPrintsEachProblemAndExitsOneElseOk) {
  TempFolder folder;
  // The 9 characters "EXPER":1, quotes included, are replaced by "EXPER":2, which makes the reply
  // agree with its root. The copy into a new string leaves the constant as it is for the other
  // tests.
  folder.Put("clean.jsonl",
             kEntryLine +
                 std::string(kReplyLine).replace(kReplyLine.find("\"EXPER\":1"), 9, "\"EXPER\":2"));
  folder.Put("broken.jsonl", kEntryLine + kReplyLine);
  ASSERT_EQ(RunVorel(folder.path(), {"import", "clean.jsonl", "--data", "clean"}).exit_code, 0);
  // The import takes a board whose counts disagree and exits with 0; finding the difference is the
  // check's work.
  ASSERT_EQ(RunVorel(folder.path(), {"import", "broken.jsonl", "--data", "broken"}).exit_code, 0);

  const CommandResult clean = RunVorel(folder.path(), {"check", "--data", "clean"});
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.out, kSchemaLine + "ok: 2 entries\n");

  const CommandResult broken = RunVorel(folder.path(), {"check", "--data", "broken"});
  EXPECT_EQ(broken.exit_code, 1);
  // The problem itself goes to standard output and the summary with the counts to standard error,
  // so a script can read the list alone.
  EXPECT_EQ(broken.out,
            kSchemaLine + "poster a <a@x>: EXPER differs among their 2 entries (1 to 2)\n");
  EXPECT_EQ(broken.err, "vorel check: 1 problems in 2 entries\n");

  const CommandResult json = RunVorel(folder.path(), {"check", "--json", "--data", "broken"});
  // With --json the exit code is still 1, so a script needn't read the output to learn that
  // something is wrong.
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.out,
            R"j({"schema_version":8,"entries":2,"ok":false,"problems":[{"kind":"experience","id":null,)j"
            R"j("text":"poster a <a@x>: EXPER differs among their 2 entries (1 to 2)"}]})j"
            "\n");
}

// Each case must fail with exactly the expected line on standard error, print nothing on standard
// output, and leave the one entry imported at the start as it was.
TEST(OperatorsE2eTest, BadInputFailsWithOneLineAndChangesNothing) {
  TempFolder folder;
  folder.Put("good.jsonl", kEntryLine);
  ASSERT_EQ(RunVorel(folder.path(), {"import", "good.jsonl", "--data", "data"}).exit_code, 0);
  folder.Put("bad.jsonl", kReplyLine + "{\n");
  // The two imports of bad files carry --append, so that the entry already on the board isn't the
  // reason for the refusal; the third import leaves it out to get just that refusal.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"import of a missing file",
       {"import", "missing.jsonl", "--data", "data", "--append"},
       "vorel import: cannot open missing.jsonl: No such file or directory; name the file that "
       "vorel export wrote (or, with --csv, the CSV that mdb-export wrote)\n"},
      {"import of a bad line",
       {"import", "bad.jsonl", "--data", "data", "--append"},
       "vorel import: line 2: not JSON at column 2 (syntax error while parsing object key - "
       "unexpected end of input; expected string literal)\n"},
      {"import into a board with entries",
       {"import", "good.jsonl", "--data", "data"},
       "vorel import: the board already has 1 entries; import into an empty board, or add "
       "--append\n"},
      {"unknown option",
       {"export", "--data", "data", "--frobnicate"},
       "vorel: The following argument was not expected: --frobnicate (see --help)\n"},
      {"backup without a file",
       {"backup", "--data", "data"},
       "vorel: FILE is required (see --help)\n"},
      {"check of a folder without a board",
       {"check", "--data", "nothing"},
       "vorel check: there is no board database at " +
           (folder.path() / "nothing/book.db").string() + "\n"},
      {"restore of a missing file",
       {"restore", "missing.db", "--data", "data"},
       "vorel restore: no such file: missing.db\n"},
      {"restore of a file that is no database",
       {"restore", "good.jsonl", "--data", "data"},
       "vorel restore: The database could not be opened. (sqlite: file is not a database: file "
       "is not a database)\n"},
  };
  // The state every case is compared with. It is read once, so a change made by any case would
  // also show in the cases after it.
  const auto before = ReadBoard(folder.path() / "data");
  for (const Case& c : cases) {
    const CommandResult result = RunVorel(folder.path(), c.args);
    EXPECT_NE(result.exit_code, 0) << c.label;
    EXPECT_EQ(result.err, c.err) << c.label;
    EXPECT_EQ(result.out, "") << c.label;
    const auto after = ReadBoard(folder.path() / "data");
    // Stops here when the number of rows has changed, since the loop that follows indexes both
    // lists with the same i.
    ASSERT_EQ(after.size(), before.size()) << c.label;
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].columns, before[i].columns);
  }
  // The check of a folder that doesn't exist must only report it. Opening an SQLite database for
  // writing would make the file, so this shows that the command looks first.
  EXPECT_FALSE(fs::exists(folder.path() / "nothing"));
}

// The version is printed wherever the option stands, even after `serve`, and a call without a
// command is an error with a hint at --help. None of them may go on to do any work.
TEST(OperatorsE2eTest, VorelItselfAnswersWithoutACommandToRun) {
  TempFolder folder;
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"version", {"--version"}, 0, "vorel 1.0\n", ""},
      {"version after a command", {"serve", "--version"}, 0, "vorel 1.0\n", ""},
      {"no command", {}, 106, "", "vorel: A subcommand is required (see --help)\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunVorel(folder.path(), c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.label;
    EXPECT_EQ(result.out, c.out) << c.label;
    EXPECT_EQ(result.err, c.err) << c.label;
  }
  // The `serve --version` case would have made the data folder had it gone on to start a server.
  EXPECT_FALSE(fs::exists(folder.path() / "data")) << "nothing made";
}

// A named pipe stands in for the file, so the test decides when the import gets its lines and when
// the file ends. That puts the interrupt in the middle of the import each time, without depending
// on speed.
TEST(OperatorsE2eTest, InterruptedImportLeavesTheBoardAsItWas) {
  TempFolder folder;
  const fs::path pipe = folder.path() / "entries.jsonl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  VorelChild import(folder.path(), {"import", pipe.string(), "--data", "data"});
  // Opening blocks until the import opens the file, which it does with
  // Ctrl-C already caught.
  const int fd = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string lines = kEntryLine + kReplyLine;
  // Both lines together are a few hundred bytes, less than a pipe holds, so the write doesn't
  // block or get split. They are whole, valid entries, so an import that kept what it had read
  // would leave a board behind.
  ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  import.Signal(SIGINT);
  // Cut short in a read or not, the import finds the stop by the end of the file.
  ::close(fd);
  const CommandResult result = import.Wait();
  // 130 is 128 + 2, the usual exit code for a command ended by SIGINT, which is signal 2.
  EXPECT_EQ(result.exit_code, 130);
  EXPECT_EQ(result.err, "vorel import: stopped; the board is as it was\n");
  EXPECT_FALSE(fs::exists(folder.path() / "data")) << "the new folder's board taken away";
}

// An import into a new folder that fails, whether before its first entry or
// after many, says why in one line (with the line of the file where there is
// one) and leaves nothing behind.
TEST(OperatorsE2eTest, AFailedImportIntoANewFolderSaysWhyInOneLineAndLeavesNothing) {
  TempFolder folder;
  const std::string header =
      "ID,NAME,MAIL,TOPIC,MESSAGE,ORDER1,ORDER2,ORDER3,ADDDATE,LINE,EXPER,PRO,ICQ\r\n";
  folder.Put("big5.csv", header + "1,\"\xA4\x70\xA9\xFA\",\"m@x\",\"t\",\"m\",\"999999\",0,0,,"
                                  "\"ASP\",1,\"SQL\",\r\n");
  folder.Put("sort.csv", header);
  // The bad line comes after a good one, so the first entry has already been read when the import
  // fails and must be undone with the rest. The two digits "12" are where a thread's six-digit key
  // belongs.
  folder.Put("short_root.jsonl",
             kEntryLine +
                 R"({"ID":3,"NAME":"a","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":"12",)"
                 R"("ORDER2":0,"ORDER3":0,"ADDDATE":null,"LINE":"ASP","EXPER":2,"PRO":"SQL",)"
                 R"("ICQ":null})"
                 "\n");
  // A double goes up to about 1.8e308, so this number can't be held in one; the import must say so
  // and not store an infinity.
  folder.Put("overflow.jsonl", kEntryLine + R"({"ID":1e999999})" "\n");
  // 100,000 arrays inside each other. A reader that called itself for each level could run out of
  // stack here, so the test wants an ordinary error line and not a crash.
  folder.Put("deep.jsonl", kEntryLine + "{\"ID\":" + std::string(100000, '[') +
                               std::string(100000, ']') + "}\n");
  // 5 MiB without a line break, past the 4 MiB that a line may have, so the import must give up on
  // the length without waiting for the line's end.
  folder.Put("zeros.jsonl", std::string(5 * 1024 * 1024, '\0'));
  // `err` leaves out the "vorel import: " in front and the line break at the end, which are the
  // same for all and are added in the comparison.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a missing file",
       {"missing.jsonl"},
       "cannot open missing.jsonl: No such file or directory; name the file that vorel export "
       "wrote (or, with --csv, the CSV that mdb-export wrote)"},
      {"a Big5 CSV",
       {"--csv", "big5.csv"},
       "line 2: NAME is not UTF-8 text; convert the file first, as with iconv -f BIG5 -t UTF-8 "
       "(mdb-export writes UTF-8)"},
      {"a CSV without --csv",
       {"sort.csv"},
       "line 1: not JSON at column 1 (syntax error while parsing value - invalid literal; last "
       "read: 'I'); the file looks like a CSV: for mdb-export's, add --csv"},
      {"a root key of two digits after a good line",
       {"short_root.jsonl"},
       "line 2: ORDER1 12: a thread's key is not six digits"},
      {"a number beyond a double",
       {"overflow.jsonl"},
       "line 2: a number out of range (number overflow parsing '1e999999')"},
      {"a line nested deep",
       {"deep.jsonl"},
       "line 2: a value is an object or an array; each line is one flat JSON object"},
      {"a line without end",
       {"zeros.jsonl"},
       "line 1: the line is longer than 4 MiB; an entry's line is far shorter, so this is no "
       "export"},
  };
  for (const Case& c : cases) {
    // Neither "new" nor "new/board" exists, so the import has two levels of folder to make, and to
    // take away again when it fails.
    std::vector<std::string> args = {"import", "--data", "new/board"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandResult result = RunVorel(folder.path(), args);
    EXPECT_EQ(result.exit_code, 1) << c.label;
    EXPECT_EQ(result.err, "vorel import: " + c.err + "\n") << c.label;
    EXPECT_EQ(result.out, "") << c.label;
    // Looks at the upper folder, so an empty "new" left behind would fail too. It also makes sure
    // the next case starts from nothing, as they all use the same path.
    EXPECT_FALSE(fs::exists(folder.path() / "new")) << c.label;
  }
}

// The commands on each engine, the board named by its connection string.
class EachEngineOperatorsE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // `args` of a command, with the board's connection string.
  static std::vector<std::string> On(const FreshDatabase& board, std::vector<std::string> args) {
    // Takes the board as an argument, unlike a fixture that holds one, because these tests work
    // with two boards or with a board and a second name.
    args.insert(args.end(), {"--connect-string", board.connect_string()});
    return args;
  }
};

// Fills a board through one server, exports it and imports it into another that is already
// running; then pages, bans, posts and a second export must all agree. Text with quotes, commas,
// markup, line breaks and Chinese goes through, so a slip in the escaping would change a page or a
// line.
TEST_P(EachEngineOperatorsE2eTest, ExportImportedIntoARunningServerGivesTheSameBoardPages) {
  TempFolder from;
  TempFolder to;
  const FreshDatabase from_board(GetParam(), "from");
  const FreshDatabase to_board(GetParam(), "to");
  std::size_t entries = 0;
  {
    ServerProcess source(from.path(), On(from_board, {}));
    HttpClient client(source.port());
    // Each round stores a thread and then its reply, so the posts get the IDs 1, 2, 3 and on:
    // round i's thread is 2i + 1. The reply in round 1 is thus to 3. This holds because one client
    // posts to a new board, one save after another.
    for (int i = 0; i < 40; ++i) {
      const std::string poster = i % 3 == 0 ? "小明" : (i % 3 == 1 ? "Tom \"T\"" : "a,b");
      ASSERT_TRUE(PostEntry(client, poster, "主題 " + std::to_string(i) + " <b>&amp;",
                            "第一行\r\n第二行, \"引號\" 's", "", i % 2 == 0 ? "12345" : ""));
      ASSERT_TRUE(PostEntry(client, poster, "Re: " + std::to_string(i), "回覆\n",
                            std::to_string(2 * i + 1)));
      entries += 2;
    }
    // Two hidden entries, one ban of each kind.
    ASSERT_EQ(RunVorel(from.path(), On(from_board, {"hide", "3", "--reason", "廣告"})).exit_code, 0);
    ASSERT_EQ(RunVorel(from.path(), On(from_board, {"hide", "8"})).exit_code, 0);
    for (const std::vector<std::string>& ban :
         std::vector<std::vector<std::string>>{{"address", "192.0.2.0/24"},
                                               {"name", "Bob", "--days", "2"},
                                               {"mail", "@spam.example"},
                                               {"word", "casino", "--reason", "賭場"}}) {
      std::vector<std::string> args = {"ban", "add"};
      args.insert(args.end(), ban.begin(), ban.end());
      ASSERT_EQ(RunVorel(from.path(), On(from_board, args)).exit_code, 0) << ban[0];
    }
    // Exported while the source server still runs. The 6 log records are the 2 hides and the 4
    // bans; the 80 entries are 40 rounds of two.
    const CommandResult exported = RunVorel(from.path(), On(from_board, {"export", "board.jsonl"}));
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "exported 80 entries, 2 hidden entries, 4 bans and 80 entry origins, "
              "0 moderators, 6 moderation log records to board.jsonl\n");

    ServerProcess target(to.path(), On(to_board, {}));
    // Kept from before the import. The target has now shown its empty board once, so the
    // comparison below shows that a running server takes up what another process has imported.
    const std::string empty_board = HttpClient(target.port()).Get("/sort.asp").body;
    // The export lies in the other folder, so its full path is given; the command runs in `to`.
    const CommandResult imported =
        RunVorel(to.path(), On(to_board, {"import", (from.path() / "board.jsonl").string()}));
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_EQ(imported.out.find("imported 80 entries, 2 hidden entries, 4 bans and 80 entry "
                                "origins, 0 moderators, 6 moderation log records from "),
              0u)
        << imported.out;

    // Both servers are still up here, and nothing is saved between the two reads, so the pages can
    // be compared whole.
    const auto want = BoardPages(source.port(), entries);
    const auto got = BoardPages(target.port(), entries);
    EXPECT_NE(got.at("/sort.asp"), empty_board);
    ASSERT_EQ(got.size(), want.size());
    // Compares with == inside EXPECT_TRUE, so that a difference prints the link and not two whole
    // pages.
    for (const auto& [link, page] : want) EXPECT_TRUE(got.at(link) == page) << link;
    EXPECT_EQ(HttpClient(target.port())
                  .Post("/sortsave.asp", Form({{"Name", "a"}, {"topic", "casino"}, {"message", "m"}}))
                  .status,
              403)
        << "the ban came along";
  }
  // Both servers have ended by now, so the commands alone read the two databases. Comparing their
  // output also covers what the pages don't show, such as the addresses.
  EXPECT_EQ(RunVorel(to.path(), On(to_board, {"ban", "list"})).out,
            RunVorel(from.path(), On(from_board, {"ban", "list"})).out);
  EXPECT_EQ(RunVorel(to.path(), On(to_board, {"posts"})).out,
            RunVorel(from.path(), On(from_board, {"posts"})).out)
      << "the same addresses, the same entries hidden";
  // And the imported board exports as the same lines.
  const CommandResult again = RunVorel(to.path(), On(to_board, {"export"}));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  std::ifstream in(from.path() / "board.jsonl", std::ios::binary);
  // The file is read in binary and compared byte for byte, so the order of the lines and the form
  // of every value must survive the round trip.
  EXPECT_EQ(again.out, std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_P(EachEngineOperatorsE2eTest, LegacyCsvImportsIntoTheBoard) {
  TempFolder folder;
  const FreshDatabase board(GetParam());
  // As mdb-export writes the table: quoted text, bare numbers, a null as
  // nothing, CR LF line ends, and both of its date forms.
  folder.Put("sort.csv",
             "ID,NAME,MAIL,TOPIC,MESSAGE,ORDER1,ORDER2,ORDER3,ADDDATE,LINE,EXPER,PRO,ICQ\r\n"
             "3,\"小明\",\"m@x.tw\",\"請問, \"\"ASP\"\"\",\"第一行<br>\n第二行\",\"999999\",0,1,"
             "\"01/02/04 03:04:05\",\"ASP\",2,\"SQL\",123456\r\n"
             "8,\"小明\",\"m@x.tw\",\"Re: 請問\",\"好\",\"999999-0\",1,0,"
             "\"2004-01-03 10:00:00\",\"ASP\",2,\"SQL\",\r\n");
  ServerProcess server(folder.path(), On(board, {}));
  // Read before the import, as above, so the page after it must differ because the server saw the
  // new entries.
  const std::string empty_board = HttpClient(server.port()).Get("/sort.asp").body;
  const CommandResult imported =
      RunVorel(folder.path(), On(board, {"import", "--csv", "sort.csv"}));
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 2 entries from sort.csv\n");

  const auto rows = ReadBoard(board.connect_string());
  ASSERT_EQ(rows.size(), 2u);
  // A doubled quote inside a quoted CSV field stands for one quote, so """ASP""" with its outer
  // text comes out as "ASP" in plain quotes.
  EXPECT_EQ(rows[0]["TOPIC"], "請問, \"ASP\"");
  // The line break inside the quotes belongs to the message and doesn't end the record.
  EXPECT_EQ(rows[0]["MESSAGE"], "第一行<br>\n第二行");
  // The short date form is month/day/year: 01/02/04 is 2 January 2004. Read as day first it would
  // give 1 February.
  EXPECT_EQ(rows[0]["ADDDATE"], "2004-01-02 03:04:05");
  EXPECT_EQ(rows[0]["ICQ"], "123456");
  // The IDs 3 and 8 are kept as they are in the file, with the gap between them, and not numbered
  // again from 1.
  EXPECT_EQ(rows[1]["ID"], "8");
  EXPECT_EQ(rows[1]["ADDDATE"], "2004-01-03 10:00:00");
  // Nothing after the last comma means a null, not an empty text; ReadBoard shows it as the word
  // NULL.
  EXPECT_EQ(rows[1]["ICQ"], "NULL");
  const std::string page = HttpClient(server.port()).Get("/sort.asp").body;
  EXPECT_NE(page, empty_board);
  EXPECT_NE(page.find("請問, &quot;ASP&quot;"), std::string::npos);
  // The two rows agree with each other: the first has ORDER3 1 for its one reply, and both have
  // EXPER 2 for their poster's two entries.
  EXPECT_EQ(RunVorel(folder.path(), On(board, {"check"})).out, kSchemaLine + "ok: 2 entries\n");
  // The index made afresh while the board is served; the check finds its
  // tables as a fresh board's.
  const CommandResult reindexed = RunVorel(folder.path(), On(board, {"reindex"}));
  EXPECT_EQ(reindexed.exit_code, 0) << reindexed.err;
  EXPECT_EQ(reindexed.out, "indexed 2 entries\n");
  EXPECT_EQ(RunVorel(folder.path(), On(board, {"check"})).out, kSchemaLine + "ok: 2 entries\n");
}

TEST_P(EachEngineOperatorsE2eTest, AServedBoardWithoutItsSearchIndexBuildsItWithLinesInTheLog) {
  TempFolder folder;
  const FreshDatabase board(GetParam());
  folder.Put("sort.csv",
             "ID,NAME,MAIL,TOPIC,MESSAGE,ORDER1,ORDER2,ORDER3,ADDDATE,LINE,EXPER,PRO,ICQ\r\n"
             "3,\"a\",\"m@x.tw\",\"t\",\"資料庫\",\"999999\",0,0,\"2004-01-03 10:00:00\",\"ASP\",1,"
             "\"SQL\",\r\n");
  // The board is filled before any server runs on it, so it is the server's start that has to find
  // the index missing and build it.
  ASSERT_EQ(RunVorel(folder.path(), On(board, {"import", "--csv", "sort.csv"})).exit_code, 0);
  ServerProcess server(folder.path(), On(board, {}));
  std::string log;
  // Asks every 50 ms for up to 200 rounds, about 10 s, since the index is built while the server
  // already runs. The loop ends early on the ready line; if that never comes, the checks below
  // fail and print the log.
  for (int i = 0; i < 200 && log.find("search index: ready") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = server.ErrorLog();
  }
  EXPECT_NE(log.find("vorel: search index: building\n"), std::string::npos) << log;
  // The count is written in the singular for one entry, so the text is matched up to the line's
  // end.
  EXPECT_NE(log.find("vorel: search index: ready, 1 entry\n"), std::string::npos) << log;
}

// Takes a backup from a board in use, restores it into a second, empty one on the same engine, and
// compares the pages of the two. The hidden entry and the ban must come along as well as the
// posts.
TEST_P(EachEngineOperatorsE2eTest, BackupWhileServedRestoresIntoAFreshBoardWithTheSamePages) {
  TempFolder folder;
  const FreshDatabase board(GetParam(), "served");
  const FreshDatabase fresh(GetParam(), "restored");
  std::map<std::string, std::string> want;
  {
    ServerProcess server(folder.path(), On(board, {}));
    HttpClient client(server.port());
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(PostEntry(client, i % 2 ? "小明" : "Tom", "主題 " + std::to_string(i), "m", ""));
      // Answers the thread just posted: with two saves a round, round i's thread has ID 2i + 1,
      // and 20 rounds make 40 entries. ID 3, hidden below, is the thread of round 1.
      ASSERT_TRUE(PostEntry(client, "阿華", "Re: 回覆", "m", std::to_string(2 * i + 1)));
    }
    ASSERT_EQ(RunVorel(folder.path(), On(board, {"hide", "3"})).exit_code, 0);
    ASSERT_EQ(RunVorel(folder.path(), On(board, {"ban", "add", "word", "casino"})).exit_code, 0);
    const CommandResult backup = RunVorel(folder.path(), On(board, {"backup", "backup.db"}));
    ASSERT_EQ(backup.exit_code, 0) << backup.err;
    EXPECT_EQ(backup.out.rfind("backed up 40 entries (", 0), 0u) << backup.out;
    // Read after the backup, but with no save in between, so these pages show the same state that
    // the backup holds.
    want = BoardPages(server.port(), 40);
  }
  // The first server has ended with its block, and the restore goes to the other board, which no
  // server has opened.
  const CommandResult restored = RunVorel(folder.path(), On(fresh, {"restore", "backup.db"}));
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(restored.out.rfind("restored 40 entries", 0), 0u) << restored.out;
  EXPECT_EQ(RunVorel(folder.path(), On(fresh, {"check"})).out, kSchemaLine + "ok: 40 entries\n");
  ServerProcess server(folder.path(), On(fresh, {}));
  const auto got = BoardPages(server.port(), 40);
  ASSERT_EQ(got.size(), want.size());
  // The hidden entry's notice is part of the pages, so this also shows that the entry came back
  // hidden.
  for (const auto& [link, page] : want) EXPECT_TRUE(got.at(link) == page) << link;
  EXPECT_EQ(HttpClient(server.port())
                .Post("/sortsave.asp", Form({{"Name", "a"}, {"topic", "casino"}, {"message", "m"}}))
                .status,
            403)
      << "the ban came along";
}

TEST_P(EachEngineOperatorsE2eTest, CommandsOnABoardThatIsNotThereFailWithOneLineAndMakeNone) {
  TempFolder folder;
  const FreshDatabase board(GetParam());
  // What "no board" means differs by engine: on PostgreSQL the database exists but has no table
  // `sort`, while on SQLite the file itself isn't there.
  const std::string none = GetParam() == db::Dialect::kPostgres
                               ? "the server's database has no board (no table sort)\n"
                               : "there is no board database at " + board.target() + "\n";
  // Every command here needs an existing board, so each must give the same reason after its own
  // name.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"posts"},
                                             {"hide", "1"},
                                             {"ban", "list"},
                                             {"export"},
                                             {"check"},
                                             {"backup", "backup.db"}}) {
    const CommandResult result = RunVorel(folder.path(), On(board, args));
    EXPECT_EQ(result.exit_code, 1) << args[0];
    EXPECT_EQ(result.err, "vorel " + args[0] + ": " + none) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
  }
  // The backup must not leave an empty copy that could be taken for a good one.
  EXPECT_FALSE(fs::exists(folder.path() / "backup.db"));
  // For SQLite the test looks for the file and doesn't connect, because a connection could itself
  // create it. For PostgreSQL the database is there anyway, so the test asks for the table.
  if (GetParam() == db::Dialect::kSqlite) {
    EXPECT_FALSE(fs::exists(board.target()));
  } else {
    db::Connection server;
    server.Open(board.connect_string());
    EXPECT_FALSE(server.HasTable("sort"));
  }
}

// A command finds the board where the config file's [serve] puts it, as
// `vorel serve` would: its data folder, or its connection string; what the
// command is given wins.
TEST_P(EachEngineOperatorsE2eTest, CommandsTakeTheBoardOfTheConfigFilesServe) {
  TempFolder folder;
  const FreshDatabase board(GetParam());
  // A board that is named but never filled. A command that uses it must fail, which is how the
  // cases below tell which of two connection strings was taken.
  const FreshDatabase other(GetParam(), "other");
  // (An entry without replies, which check finds sound.)
  folder.Put("entries.jsonl",
             std::string(kEntryLine).replace(kEntryLine.find("\"ORDER3\":1"), 10, "\"ORDER3\":0"));
  ASSERT_EQ(RunVorel(folder.path(), On(board, {"import", "entries.jsonl"})).exit_code, 0);
  // A second board with the same entry in a folder of its own, so that the config's data folder
  // can be tried apart from its connection string.
  ASSERT_EQ(RunVorel(folder.path(), {"import", "entries.jsonl", "--data", "in-file"}).exit_code,
            0);
  folder.Put("board.conf", "[serve]\nconnect-string = \"" + board.connect_string() + "\"\n");
  folder.Put("data.conf", "[serve]\ndata = \"" + (folder.path() / "in-file").string() + "\"\n");
  const std::string board_conf = (folder.path() / "board.conf").string();
  const std::string data_conf = (folder.path() / "data.conf").string();
  const std::string ok = kSchemaLine + "ok: 1 entries\n";
  const std::string none = GetParam() == db::Dialect::kPostgres
                               ? "the server's database has no board (no table sort)\n"
                               : "there is no board database at " + other.target() + "\n";
  // The two files point at boards that check finds in order, while the options given to the
  // command point at none. Success therefore means that the file was used, and an error naming the
  // other board means that the option won. --config is tried both before the command and after it.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {"connection string of the file", {"--config", board_conf, "check"}, ok, ""},
      {"data folder of the file", {"--config", data_conf, "check"}, ok, ""},
      {"after the command", {"check", "--config", data_conf}, ok, ""},
      {"the command's connection string wins",
       {"--config", board_conf, "check", "--connect-string", other.connect_string()},
       "",
       "vorel check: " + none},
      {"the command's data folder wins",
       {"--config", data_conf, "check", "--data", "elsewhere"},
       "",
       "vorel check: there is no board database at " +
           (folder.path() / "elsewhere" / "book.db").string() + "\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunVorel(folder.path(), c.args);
    EXPECT_EQ(result.out, c.out) << c.label;
    EXPECT_EQ(result.err, c.err) << c.label;
    // A case that expects an error line also expects exit code 1, and one that expects none
    // expects 0, so the table needs no column for it.
    EXPECT_EQ(result.exit_code, c.err.empty() ? 0 : 1) << c.label;
  }
}

// Gives every TEST_P of the fixture one run per engine in kEngines; the plain TESTs above run
// once, on boards in a data folder.
INSTANTIATE_TEST_SUITE_P(Engines, EachEngineOperatorsE2eTest, ::testing::ValuesIn(kEngines),
                         EngineName);

}  // namespace
}  // namespace vorel::testing
