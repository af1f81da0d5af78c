// The database server behind driver.h, on libpq: one server connection per
// PostgresConnection, in UTF-8 with a statement timeout. Statements are
// prepared once per connection ("?" numbered $1..$n) and their values sent
// apart from the text; a statement's rows are read whole when it runs, so
// statements may nest on one connection. Used by one thread at a time.
//
// A statement asked to fetch in batches, inside a transaction, reads its
// rows through a cursor of that transaction instead (DECLARE ... NO SCROLL
// CURSOR, then FETCH by FETCH of about 4 MiB each, the next one asked for
// while one is read), so a pass over a whole table holds a batch or two at
// a time, each FETCH has the statement timeout, and statements may still
// nest (a FETCH under way is answered before another is sent). A FETCH that
// fails (a lost connection, the transaction ended) fails that Step and
// every later one: the rows never end early as though they were all.
// Outside a transaction there is no cursor, and the rows come whole.
//
// Write transactions (BeginImmediate) are BEGIN, then the transaction-scoped
// advisory lock kBoardWriterLock, held until COMMIT or ROLLBACK: the board's
// writers in every process and on every machine take turns on it as they do
// on the embedded engine's write lock, and each reads the table only once
// its turn has come (READ COMMITTED: every statement sees what committed
// before it). Nothing is sent again after a failure: a lost connection
// fails its statement and is not pooled again.
//
// No answer waits longer than the statement timeout and a little grace: a
// server that says nothing by then is given up (DatabaseError kUnavailable,
// the connection not used again). A COMMIT that waits for a synchronous
// standby is not ended by the server's timeout; at the statement timeout it
// is canceled, and since it was already stored on the server it fails as
// kUnconfirmed, as does one whose connection is lost while committing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/setting_table.h"
#include "db/driver.h"

struct pg_conn;
struct pg_result;

namespace vorel::db {

// How long one statement may run (waiting for the writer lock included), in
// milliseconds; its default is the table of settings'.
inline constexpr std::string_view kStatementTimeoutSetting =
    settings::kStatementTimeout.process_setting;
inline constexpr int kDefaultStatementTimeoutMs = settings::kStatementTimeout.number;

// The advisory lock key of the board's writers (the letters "vorelBRD"). Its
// lock space is the database: boards in one database take turns together.
inline constexpr std::int64_t kBoardWriterLock = 0x766f72656c425244;

// The channel every write transaction notifies at its commit (NOTIFY in
// the same round trip as its BEGIN), so other processes and machines learn
// the board changed without asking.
inline constexpr std::string_view kBoardWritesChannel = "vorel_board_writes";
// What the pool files a data source under: "postgresql:" and its parameters
// as libpq reads them, without the password. Throws DatabaseError for a
// data source libpq can't read.
std::string PostgresLocation(std::string_view data_source);

// How many times the connections of this process have waited for a
// server's answer (each a round trip), all of them together; safe from any
// thread.
std::int64_t ServerRoundTrips();

class PostgresConnection : public DriverConnection {
 public:
  // Connects with `data_source` (empty: libpq's defaults from PGHOST,
  // PGPORT, ...), client encoding UTF-8 and the statement timeout setting.
  static std::unique_ptr<PostgresConnection> Open(std::string_view data_source,
                                                  std::string location);
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  const std::string& location() const override { return location_; }
  Dialect dialect() const override { return Dialect::kPostgres; }
  std::unique_ptr<DriverStatement> Prepare(std::string_view sql) override;
  void Exec(std::string_view sql) override;
  void ExecWithNext(std::string_view sql) override;
  void BeginImmediate() override;
  void BeginDeferred() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  std::int64_t ChangedRows() const override { return changed_rows_; }
  bool HasTable(std::string_view table) override;
  std::vector<std::string> KeyColumns(std::string_view table) override;
  // Not supported: the server keeps its own files (throws DatabaseError).
  void BackupTo(const std::filesystem::path& file, int pages_per_step,
                const BackupStep& after_step) override;
  // False once the server connection is lost, also while it sat idle.
  bool IsUsable() override;
  void LiftStatementTimeoutForTransaction() override;

 private:
  struct Prepared;
  struct Cursor;
  struct Ahead;
  class Statement;
  PostgresConnection(pg_conn* conn, std::string location, std::string password)
      : conn_(conn), location_(std::move(location)), password_(std::move(password)) {}
  // The statement timeout as it was before it was lifted, if it was.
  void RestoreStatementTimeout();
  // Runs statement text that yields no rows the caller needs.
  void Command(const char* sql, const char* failure);
  [[noreturn]] void Fail(pg_result* result, const char* message);
  // Sends with `send` (a PQsend... call, made once a FETCH sent ahead has
  // its answer) and waits for the answer: see Await.
  pg_result* Answer(const std::function<int()>& send, bool cancel_when_late = false);
  // Waits for the answer to what was just sent (`sent`: sending worked):
  // its last result, or its first error, which the caller frees; nullptr
  // when the connection was lost or said nothing in time. With
  // `cancel_when_late`, a statement still running at the statement timeout
  // is canceled and its answer awaited a little longer.
  pg_result* Await(bool sent, bool cancel_when_late = false);
  // libpq's notice receiver: marks a warning (see Commit).
  static void Notice(void* self, const pg_result* notice);
  // Runs a prepared statement with its values (nullptr for NULL); the
  // result, which the caller frees with PQclear. Throws DatabaseError.
  // The statements deferred go first, in one pipeline with it.
  pg_result* Run(const Prepared& prepared, const std::vector<const char*>& values,
                 const std::vector<int>& lengths);
  // Sends the deferred statements, then the prepared one, and a sync, in
  // one exchange (libpq's pipeline mode), and waits for every answer: the
  // prepared statement's result, or the first failure among them.
  pg_result* RunPipelined(const Prepared& prepared, const std::vector<const char*>& values,
                          const std::vector<int>& lengths);
  // Runs the deferred statements on their own, if there are any.
  void SendDeferred();
  // The deferred statements as one text, each ended by "; ", and forgotten.
  std::string TakeDeferred();
  // Declares a cursor over the prepared select with its values, in the
  // transaction under way. REQUIRES: CanDeclareCursor(). Throws DatabaseError.
  Cursor DeclareCursor(const Prepared& prepared, const std::vector<const char*>& values,
                       const std::vector<int>& lengths);
  bool CanDeclareCursor() const;
  // Sends a FETCH of the cursor's next `rows` rows (fewer at its end) and
  // returns; `ahead` gets the answer before anything else is sent. Throws
  // DatabaseError once the cursor's transaction has ended.
  void SendFetch(const Cursor& cursor, int rows, Ahead& ahead);
  // The rows of the FETCH sent with `ahead`, which the caller frees with
  // PQclear. Throws DatabaseError.
  pg_result* TakeFetch(Ahead& ahead);
  // Lets the FETCH sent with `ahead` go unread; never throws.
  void DropFetch(Ahead& ahead);
  // Collects the answer of the FETCH sent ahead, if there is one.
  void Settle();
  // Closes the cursor while its transaction goes on; never throws.
  void CloseCursor(const Cursor& cursor);
  // A statement let go: one prepared beyond the cache is dropped.
  void Forget(const Prepared& prepared);
  // The name of every column of the table with that object id, by number.
  const std::map<int, std::string>& TableColumns(unsigned table_oid, std::string* table_name);

  // Constant after construction.
  pg_conn* const conn_;
  const std::string location_;
  const std::string password_;  // kept out of every message

  std::map<std::string, std::shared_ptr<const Prepared>, std::less<>> prepared_;
  std::map<unsigned, std::pair<std::string, std::map<int, std::string>>> tables_;
  std::map<std::string, std::vector<std::string>, std::less<>> key_columns_;
  int next_statement_ = 0;
  int next_cursor_ = 0;
  Ahead* ahead_ = nullptr;         // a FETCH sent whose answer is still to come
  std::int64_t transactions_ = 0;  // BEGINs sent: which one a cursor belongs to
  int statement_timeout_ms_ = kDefaultStatementTimeoutMs;  // 0: none
  int lifted_timeout_ms_ = -1;  // the timeout to restore at the transaction's end, if lifted
  bool broken_ = false;         // lost or given up: not used again
  bool late_ = false;           // given up for saying nothing in time
  bool warned_ = false;         // a warning came since the last COMMIT was sent
  std::int64_t changed_rows_ = 0;
  std::vector<std::string> deferred_;  // ExecWithNext's, still to send
};

// A server connection of its own that listens on kBoardWritesChannel and
// counts the notices it hears. Used by one thread at a time.
class PostgresListener {
 public:
  // Connects as PostgresConnection::Open does and listens. Throws
  // DatabaseError (kUnavailable when the server can't be reached).
  static std::unique_ptr<PostgresListener> Open(std::string_view data_source);
  ~PostgresListener();
  PostgresListener(const PostgresListener&) = delete;
  PostgresListener& operator=(const PostgresListener&) = delete;

  // Waits up to `timeout` for notices to arrive; how many came (0 when none
  // did). Throws DatabaseError kUnavailable once the connection is lost.
  int Wait(std::chrono::milliseconds timeout);

 private:
  explicit PostgresListener(pg_conn* conn);
  pg_conn* const conn_;
};

}  // namespace vorel::db
