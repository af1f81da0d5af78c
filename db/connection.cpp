/*
 * Opens, closes and runs transactions on a database through a driver connection borrowed from the
 * pool. Open turns the connection string into a location, which names the database both for the
 * pool and for the writers' mutex. A write transaction holds that mutex from BeginTrans until it
 * has ended, while a read transaction leaves it alone. Close shuts the attached recordsets first,
 * rolls back what is still open, and only then gives the driver back.
 */
#include "db/connection.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/settings.h"
#include "db/connection_pool.h"
#include "db/connection_string.h"
#include "db/database_error.h"
#include "db/driver.h"
#include "db/postgres_driver.h"
#include "db/recordset.h"
#include "db/sqlite_driver.h"

namespace vorel::db {
namespace {

DatabaseError NotOpen() { return DatabaseError("The database connection is not open."); }

// One mutex per database for this process's writers, so they take turns
// here instead of sleeping in the engine's busy handler.
std::mutex& WriterMutexFor(const std::string& location) {
  // The guard covers only the lookup; the caller locks the mutex it gets after the guard is free.
  // Entries are never erased, so the reference stays good.
  static std::mutex guard;
  static std::map<std::string, std::mutex, std::less<>> by_location;
  std::lock_guard lock(guard);
  return by_location[location];  // map nodes never move
}

// Where a connection string leads, worked out once per thread for the last
// string and data folder it met (a page opens the same database each time).
struct ResolvedTarget {
  std::string connect_string;
  std::string data_folder;
  Provider provider = Provider::kJet;
  std::filesystem::path file;  // the embedded engine's
  std::string data_source;     // the database server's
  std::string location;
};

// The reference is to this thread's single slot, so the next call with another string or folder
// overwrites what it shows.
const ResolvedTarget& Resolve(std::string_view connect_string) {
  thread_local ResolvedTarget last;
  std::string folder = settings::Text(settings::kData);
  if (!last.location.empty() && last.connect_string == connect_string &&
      last.data_folder == folder) {
    return last;
  }
  // An empty location marks the slot as unusable. If parsing or a later step throws, the next call
  // can't mistake half-filled fields for a match.
  last.location.clear();
  ConnectionTarget target = ParseConnectString(connect_string);
  if (target.provider == Provider::kPostgres) {
    last.location = PostgresLocation(target.data_source);
    last.provider = target.provider;
    last.file.clear();
    last.data_source = std::move(target.data_source);
    last.connect_string = connect_string;
    last.data_folder = std::move(folder);
    return last;
  }
  if (target.provider == Provider::kJet) {
    // The error_code form is used so that a failure surfaces as a DatabaseError. A folder that
    // already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      throw DatabaseError("The database could not be opened.",
                          "data folder " + folder + ": " + error.message());
    }
  }
  last.file = DatabaseFileOf(target, folder);
  last.provider = target.provider;
  last.data_source.clear();
  last.connect_string = connect_string;
  last.data_folder = std::move(folder);
  last.location = "sqlite:" + last.file.string();
  return last;
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { Close(); }

void Connection::Open(std::string_view connect_string, std::string_view user,
                      std::string_view password, int /*options*/) {
  if (driver_) throw DatabaseError("The database connection is already open.");
  if (!user.empty() || !password.empty()) {
    throw DatabaseError("The database takes no user name or password.",
                        "credentials were given apart from the data source");
  }
  const ResolvedTarget& target = Resolve(connect_string);
  driver_ = ConnectionPool::Instance().Acquire(
      target.location, [&]() -> std::unique_ptr<DriverConnection> {
        if (target.provider == Provider::kPostgres) {
          return PostgresConnection::Open(target.data_source, target.location);
        }
        return SqliteConnection::Open(target.file, target.location);
      });
  in_transaction_ = false;
}

std::string Connection::LocationOf(std::string_view connect_string) {
  return Resolve(connect_string).location;
}

// The loop ends only because a closing recordset takes itself off the list through Detach. May be
// called again, or without an open connection.
void Connection::Close() {
  while (!recordsets_.empty()) recordsets_.back()->Close();
  if (!driver_) return;
  in_transaction_ = false;
  // Asks the engine and not in_transaction_, which doesn't know of a transaction begun by a
  // statement given to Execute.
  if (driver_->InTransaction()) {
    try {
      driver_->Rollback();
    } catch (const DatabaseError&) {
      driver_.reset();  // a connection that can't roll back is not pooled
      EndWriterTurn();
      return;
    }
  }
  EndWriterTurn();
  ConnectionPool::Instance().Release(std::move(driver_));
}

// The turn is taken before the engine is asked, and may block. A thread must not begin a second
// write on the same database through another Connection, as it would wait for a mutex it holds
// itself.
void Connection::BeginTrans() {
  DriverConnection& engine = driver();
  if (in_transaction_) throw DatabaseError("A database transaction is already under way.");
  writer_turn_ = std::unique_lock(WriterMutexFor(engine.location()));
  try {
    engine.BeginImmediate();
  } catch (const DatabaseError&) {
    EndWriterTurn();
    throw;
  }
  in_transaction_ = true;
}

// Takes no writer turn, so it neither waits for this process's writers nor holds them up.
void Connection::BeginReadTrans() {
  DriverConnection& engine = driver();
  if (in_transaction_) throw DatabaseError("A database transaction is already under way.");
  engine.BeginDeferred();
  in_transaction_ = true;
}

// Harmless when no turn is held, as after a read transaction. release() also drops the link to the
// mutex, leaving the lock as if new.
void Connection::EndWriterTurn() {
  if (writer_turn_.owns_lock()) writer_turn_.unlock();
  writer_turn_.release();
}

void Connection::CommitTrans() { EndTransaction(&DriverConnection::Commit); }

void Connection::RollbackTrans() { EndTransaction(&DriverConnection::Rollback); }

void Connection::EndTransaction(void (DriverConnection::*end)()) {
  DriverConnection& engine = driver();
  if (!in_transaction_) throw DatabaseError("No database transaction is under way.");
  try {
    (engine.*end)();
  } catch (const DatabaseError&) {
    // A failed end may leave the transaction open, as when SQLite reports busy on a commit. The
    // turn is then kept, so the caller can try again or roll back with no other writer let in.
    in_transaction_ = engine.InTransaction();
    if (!in_transaction_) EndWriterTurn();
    throw;
  }
  in_transaction_ = false;
  EndWriterTurn();
}

void Connection::Execute(std::string_view statement) { driver().Exec(statement); }

bool Connection::HasTable(std::string_view table) { return driver().HasTable(table); }

void Connection::BackupTo(const std::filesystem::path& file, int pages_per_step,
                          const BackupStep& after_step) {
  driver().BackupTo(file, pages_per_step, after_step);
}

Dialect Connection::dialect() const {
  if (!driver_) throw NotOpen();
  return driver_->dialect();
}

const std::string& Connection::location() const {
  if (!driver_) throw NotOpen();
  return driver_->location();
}

DriverConnection& Connection::driver() {
  if (!driver_) throw NotOpen();
  return *driver_;
}

// The list holds plain pointers and owns nothing, so a recordset must detach before it is
// destroyed.
void Connection::Attach(Recordset* recordset) { recordsets_.push_back(recordset); }

void Connection::Detach(Recordset* recordset) {
  recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), recordset),
                    recordsets_.end());
}

}  // namespace vorel::db
