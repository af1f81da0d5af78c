#include "db/sqlite_driver.h"

#include <errno.h>
#include <sqlite3.h>

#include <chrono>
#include <iostream>
#include <system_error>
#include <thread>

#include "db/database_error.h"

namespace vorel::db {
namespace {

// Prepared statements a connection keeps idle; beyond this they are finalized.
constexpr std::size_t kMaxIdleStatements = 64;

// The log's length, in frames, that calls for a checkpoint (the engine's
// own default), and the length at which a held one is made in the commit
// after all. A checkpoint beside the next commit copies the frames but
// can't let the log start over, which takes a commit that begins with
// every frame copied: with writers one after another that is only ever
// one whose checkpoint ran before the next began.
constexpr int kCheckpointFrames = 1000;
constexpr int kHeldCheckpointFramesAtMost = 4 * kCheckpointFrames;

// How much of a write transaction's statement journal (the pages a
// savepoint or a statement changed, kept to undo it alone) stays in memory
// before it goes to a temporary file. A save changes some ten pages, each
// kept once for its savepoint and again for each statement that may fail
// midway: past the engine's default of 64 KiB, so every shared commit
// opened, wrote and dropped a temporary file. A raise of a poster's
// thousands of rows still goes to the file beyond this. The engine takes
// the journal's memory in pieces of this size, one per write transaction.
// SQLite 3.40 fails the spill to the file as "disk is full" when the pieces
// are 160 KiB or more (AStatementWhoseUndoOutgrowsMemoryGoesOnInAFile).
constexpr int kStatementJournalInMemoryBytes = 128 << 10;

std::string EngineMessage(sqlite3* db, int rc) {
  std::string detail = "sqlite: ";
  detail += sqlite3_errstr(rc);
  if (db != nullptr) {
    detail += ": ";
    detail += sqlite3_errmsg(db);
  }
  return detail;
}

bool IsBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// No room: the engine's own "database or disk is full", or a write to the
// file, its log or the log's index that the system refused for want of
// space, quota or allowed file size. The engine does not always keep the system's error of
// a failed write (a commit's), so the thread's errno, read as the failed
// call returned, stands in.
bool IsFull(sqlite3* db, int rc, int thread_errno) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL) return true;
  // Any of the engine's writes: to the file, its log or the log's index
  // (which grows as a first connection maps it), by the system's error the
  // engine kept; the thread's stands in for a write's only.
  if (primary != SQLITE_IOERR) return false;
  const bool write = rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC ||
                     rc == SQLITE_IOERR_TRUNCATE;
  const int engine_errno = db != nullptr ? sqlite3_system_errno(db) : 0;
  const int error = engine_errno != 0 ? engine_errno : write ? thread_errno : 0;
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Busy: another connection (another tool, an import) held the write lock
// past the busy timeout; nothing of the statement's transaction is stored
// and it may go through later, as when a database server gives up waiting.
[[noreturn]] void Fail(sqlite3* db, int rc, const char* message) {
  const int thread_errno = errno;
  if (IsFull(db, rc, thread_errno)) {
    throw DatabaseError("The database or its disk is full.", EngineMessage(db, rc),
                        DatabaseError::Kind::kFull);
  }
  if (IsBusy(rc)) {
    throw DatabaseError("The database is busy; please try again.", EngineMessage(db, rc),
                        DatabaseError::Kind::kUnavailable);
  }
  throw DatabaseError(message, EngineMessage(db, rc));
}

bool OnlyBlanksAndSemicolons(const char* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    const char c = *text;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') return false;
  }
  return true;
}

std::string TextOf(const unsigned char* text, int bytes) {
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// A statement borrowed from a SqliteConnection's cache.
class SqliteStatement : public DriverStatement {
 public:
  SqliteStatement(SqliteConnection& owner, sqlite3* db, std::string sql, sqlite3_stmt* statement)
      : owner_(owner), db_(db), sql_(std::move(sql)), statement_(statement) {}
  ~SqliteStatement() override { owner_.GiveBack(std::move(sql_), statement_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  int ParameterCount() const override { return sqlite3_bind_parameter_count(statement_); }

  void Bind(int position, const Value& value) override {
    int rc = SQLITE_OK;
    switch (value.kind()) {
      case ValueKind::kEmpty:
      case ValueKind::kNull:
        rc = sqlite3_bind_null(statement_, position);
        break;
      case ValueKind::kInteger:
        rc = sqlite3_bind_int64(statement_, position, *value.ToInteger());
        break;
      case ValueKind::kReal:
        rc = sqlite3_bind_double(statement_, position, *value.ToReal());
        break;
      case ValueKind::kText:
      case ValueKind::kDate: {
        const std::string text = value.ToText();
        rc = sqlite3_bind_text64(statement_, position, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) Fail(db_, rc, "The database could not take a statement's value.");
  }

  bool Step() override {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, "The database could not run a statement.");
  }

  int ColumnCount() const override { return sqlite3_column_count(statement_); }

  std::string ColumnName(int index) const override {
    const char* name = sqlite3_column_name(statement_, index);
    return name != nullptr ? name : "";
  }

  ColumnOrigin Origin(int index) const override {
    const char* table = sqlite3_column_table_name(statement_, index);
    const char* column = sqlite3_column_origin_name(statement_, index);
    if (table == nullptr || column == nullptr) return {};
    return {table, column};
  }

  Value ColumnValue(int index) const override {
    switch (sqlite3_column_type(statement_, index)) {
      case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(statement_, index)));
      case SQLITE_FLOAT:
        return Value::Real(sqlite3_column_double(statement_, index));
      case SQLITE_NULL:
        return Value::Null();
      case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement_, index);
        const int size = sqlite3_column_bytes(statement_, index);
        return Value(TextOf(static_cast<const unsigned char*>(bytes), size));
      }
      default: {
        const unsigned char* text = sqlite3_column_text(statement_, index);
        return Value(TextOf(text, sqlite3_column_bytes(statement_, index)));
      }
    }
  }

 private:
  SqliteConnection& owner_;
  sqlite3* const db_;
  std::string sql_;
  sqlite3_stmt* const statement_;
};

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::filesystem::path& file,
                                                         std::string location) {
  std::error_code ignored;
  const bool existed = std::filesystem::exists(file, ignored);
  // The engine's memory statistics take one process-wide lock on every
  // allocation; nothing here reads them. Refused (harmlessly) when the
  // engine was started before this.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemoryBytes);
    return true;
  }();
  (void)configured;
  sqlite3* db = nullptr;
  // No lock of the engine's own per connection: the pool hands a connection
  // to one holder at a time.
  const int rc = sqlite3_open_v2(
      file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string detail = EngineMessage(db, rc);
    sqlite3_close_v2(db);
    throw DatabaseError("The database could not be opened.", std::move(detail));
  }
  std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, std::move(location)));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kSqliteBusyTimeoutMs);
  sqlite3_wal_hook(db, &SqliteConnection::OnCommitted, connection.get());
  try {
    connection->SwitchToWriteAheadLog();
    connection->Exec("PRAGMA synchronous=FULL");
  } catch (const DatabaseError& e) {
    throw DatabaseError("The database could not be opened.", e.detail(), e.kind());
  }
  if (!existed) std::cerr << "vorel: created database " << file.string() << std::endl;
  return connection;
}

// Switching a file to write-ahead logging takes an exclusive lock for a
// moment and, unlike other statements, may answer "locked" at once instead
// of waiting in the busy handler while another connection opens the same new
// file; so the switch is retried for as long as the busy timeout.
// As the engine's own automatic checkpoint (a passive one once the log
// holds this many frames, its failure ignored), but one that may be held.
int SqliteConnection::OnCommitted(void* self, sqlite3* db, const char* schema, int frames) {
  auto& connection = *static_cast<SqliteConnection*>(self);
  if (frames < kCheckpointFrames) {
    connection.next_held_checkpoint_ = kCheckpointFrames;
  } else if (!connection.hold_upkeep_ || frames >= kHeldCheckpointFramesAtMost) {
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (frames >= connection.next_held_checkpoint_) {
    connection.checkpoint_due_ = true;
    connection.next_held_checkpoint_ = frames + kCheckpointFrames;
  }
  return SQLITE_OK;
}

void SqliteConnection::RunDueUpkeep() {
  if (!checkpoint_due_) return;
  checkpoint_due_ = false;
  // Passive: copies what no reader still needs, waits for no one, and may
  // run beside the next commit.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SqliteConnection::SwitchToWriteAheadLog() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kSqliteBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) break;
    if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline) {
      Fail(db_, rc, "The database could not be opened.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto mode = Prepare("PRAGMA journal_mode");
  const bool wal = mode->Step() && mode->ColumnValue(0).ToText() == "wal";
  if (!wal) {
    throw DatabaseError("The database could not be opened.",
                        "sqlite: the file cannot use write-ahead logging");
  }
}

SqliteConnection::SqliteConnection(sqlite3* db, std::string location)
    : db_(db), location_(std::move(location)), idle_statements_(kMaxIdleStatements) {}

SqliteConnection::~SqliteConnection() {
  for (sqlite3_stmt* statement : idle_statements_.Drain()) sqlite3_finalize(statement);
  sqlite3_close_v2(db_);
}

std::unique_ptr<DriverStatement> SqliteConnection::Prepare(std::string_view sql) {
  std::unique_ptr<DriverStatement> statement = PrepareOne(sql);
  if (!statement) {
    throw DatabaseError("The database could not prepare a statement.",
                        "sqlite: the text must hold exactly one statement");
  }
  return statement;
}

std::unique_ptr<DriverStatement> SqliteConnection::PrepareOne(std::string_view sql) {
  if (const std::optional<sqlite3_stmt*> idle = idle_statements_.Take(sql)) {
    return std::make_unique<SqliteStatement>(*this, db_, std::string(sql), *idle);
  }
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &statement, &tail);
  if (rc != SQLITE_OK) Fail(db_, rc, "The database could not prepare a statement.");
  const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  if (statement == nullptr || !OnlyBlanksAndSemicolons(std::string(rest).c_str())) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return std::make_unique<SqliteStatement>(*this, db_, std::string(sql), statement);
}

void SqliteConnection::GiveBack(std::string sql, sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (const std::optional<sqlite3_stmt*> evicted = idle_statements_.Put(std::move(sql), statement)) {
    sqlite3_finalize(*evicted);
  }
}

void SqliteConnection::Exec(std::string_view sql) {
  // One statement runs prepared from the cache: a save's savepoints come
  // again and again.
  if (std::unique_ptr<DriverStatement> statement = PrepareOne(sql)) {
    while (statement->Step()) {
    }
    return;
  }
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(db_, rc, "The database could not run a statement.");
}

void SqliteConnection::BeginImmediate() {
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(db_, rc, "The database could not start a transaction.");
}

void SqliteConnection::BeginDeferred() {
  const int rc = sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(db_, rc, "The database could not start a transaction.");
}

void SqliteConnection::Commit() {
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(db_, rc, "The database could not store the changes.");
}

void SqliteConnection::Rollback() {
  // The engine may already have ended the transaction after certain errors.
  if (!InTransaction()) return;
  const int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(db_, rc, "The database could not undo the changes.");
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

std::int64_t SqliteConnection::ChangedRows() const { return sqlite3_changes64(db_); }

bool SqliteConnection::HasTable(std::string_view table) {
  auto query = Prepare("SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ?");
  query->Bind(1, Value(table));
  return query->Step();
}

namespace {

// The backup's own failures: what it could not do, and the engine's words
// for the code it returned (a failed step leaves no message on the copy's
// connection); no room on the copy's disk is of the kind that says so.
[[noreturn]] void BackupFailed(sqlite3* db, int rc, const std::string& what) {
  const int thread_errno = errno;
  const std::string detail = std::string("sqlite: ") + sqlite3_errstr(rc);
  if (IsFull(db, rc, thread_errno)) throw DatabaseError(what, detail, DatabaseError::Kind::kFull);
  throw DatabaseError(what, detail);
}

struct CloseCopy {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

struct FinishBackup {
  void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

}  // namespace

void SqliteConnection::BackupTo(const std::filesystem::path& file, int pages_per_step,
                                const BackupStep& after_step) {
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseCopy> copy(raw);
  if (opened != SQLITE_OK) BackupFailed(raw, opened, "cannot open " + file.string());
  sqlite3_busy_timeout(raw, kSqliteBusyTimeoutMs);
  std::unique_ptr<sqlite3_backup, FinishBackup> backup(
      sqlite3_backup_init(copy.get(), "main", db_, "main"));
  if (!backup) BackupFailed(copy.get(), sqlite3_errcode(copy.get()), "cannot begin the backup");
  for (;;) {
    const int rc = sqlite3_backup_step(backup.get(), pages_per_step);
    const int total = sqlite3_backup_pagecount(backup.get());
    after_step(total - sqlite3_backup_remaining(backup.get()), total);
    if (rc == SQLITE_DONE) break;
    if (IsBusy(rc)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (rc != SQLITE_OK) BackupFailed(copy.get(), rc, "the backup failed");
  }
  if (const int finished = sqlite3_backup_finish(backup.release()); finished != SQLITE_OK) {
    BackupFailed(copy.get(), finished, "the backup failed");
  }
  // Closed, the copy is written through: the engine syncs it as the backup ends.
}

std::vector<std::string> SqliteConnection::KeyColumns(std::string_view table) {
  if (auto it = key_columns_.find(table); it != key_columns_.end()) return it->second;
  std::vector<std::string> columns;
  {
    auto query = Prepare("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    query->Bind(1, Value(table));
    while (query->Step()) columns.push_back(query->ColumnValue(0).ToText());
  }
  key_columns_.emplace(std::string(table), columns);
  return columns;
}

}  // namespace vorel::db
