/*
 * Reads from a board's database what a check of it needs, and builds a fresh board's schema to
 * compare with. The statements come from the engine's own tables of statements, so most functions
 * here run one and turn its rows into plain values. The fresh schema is made by UpdateSchemaTo
 * inside a transaction that is rolled back, in a temporary file or in a schema of its own on the
 * server, and is read by the same ReadSchemaObjects as the real board, so the two lists can be
 * compared directly.
 */
#include "store/board_checks.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/sqlite_files.h"
#include "store/dialect_statements.h"
#include "store/schema_version.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/table_schema.h"

namespace vorel::store {
namespace {

std::vector<std::string> FirstColumn(db::Connection& db, std::string_view statement) {
  db::Recordset rs;
  OpenForReading(rs, statement, db);
  std::vector<std::string> texts;
  for (; !rs.Eof(); rs.MoveNext()) texts.push_back(rs.Fields(0).value().ToText());
  return texts;
}

// The left join keeps entries that have no poster's row, and coalesce counts those posters as 0:
// RAISED 1 without a poster is a fault, RAISED 0 is not. With RAISES 2, an entry at 3 is counted
// and one at 2 is not. The second condition catches negative counts, which are never ahead.
constexpr std::string_view kCountRowsAheadOfTheirPoster =
    "SELECT count(*) FROM sort_entries e LEFT JOIN sort_posters p ON p.NAME = e.NAME AND "
    "p.MAIL = e.MAIL WHERE e.RAISED > coalesce(p.RAISES, 0) OR e.RAISED < 0";

// A fresh board of schema version `version` made in `db` (open, no
// transaction under way) by the schema files, read back; nothing of it is
// kept. On the server it is made in the schema `schema`, made for it.
std::vector<SchemaObject> MadeAndReadBack(db::Connection& db, std::int64_t version,
                                          const std::string& schema = {}) {
  const DialectStatements& statements = StatementsFor(db.dialect());
  db.BeginTrans();
  try {
    if (!schema.empty()) {
      // A schema's name can't be bound as a parameter, so it is joined into the text; the one
      // caller that passes a name builds it from a fixed prefix and digits, which need no quoting.
      RunStatement(db, std::string(statements.make_schema) + schema);
      db::Recordset rs;
      OpenForReading(rs, statements.use_schema, db, {Value(schema)});
    }
    UpdateSchemaTo(db, version);
    // The objects must be read before the rollback, which takes the fresh board away again.
    std::vector<SchemaObject> objects = ReadSchemaObjects(db);
    db.RollbackTrans();
    return objects;
  } catch (...) {
    db.RollbackTrans();
    throw;
  }
}

// An empty file in the temporary folder, removed with what the engine
// leaves beside it when let go.
class TemporaryDatabase {
 public:
  TemporaryDatabase() {
    // mkstemp writes the chosen name over the X's in place, so the string has to be writable and
    // holds the real path afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorel-fresh-board-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
      throw db::DatabaseError("A fresh board to compare with could not be made.",
                              pattern + ": " + std::generic_category().message(errno));
    }
    ::close(fd);
    path_ = pattern;
  }
  ~TemporaryDatabase() {
    // (Its connection, given back, would keep the file open in the pool.)
    db::ConnectionPool::Instance().CloseIdle();
    db::RemoveSqliteFiles(path_);
  }
  // A copy would remove the same file a second time when let go.
  TemporaryDatabase(const TemporaryDatabase&) = delete;
  TemporaryDatabase& operator=(const TemporaryDatabase&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<SchemaObject> FreshSqliteObjects(std::int64_t version) {
  // Declared before the connection so that it is destroyed after it: the connection must be back
  // in the pool before the destructor closes the idle ones and removes the file.
  const TemporaryDatabase file;
  db::Connection fresh;
  fresh.Open("Provider=SQLite; Data Source=" + file.path());
  return MadeAndReadBack(fresh, version);
}

}  // namespace

std::vector<SchemaObject> ReadSchemaObjects(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, StatementsFor(db.dialect()).select_schema_objects, db);
  std::vector<SchemaObject> objects;
  for (; !rs.Eof(); rs.MoveNext()) {
    objects.push_back({rs.Fields(0).value().ToText(), rs.Fields(1).value().ToText(),
                       rs.Fields(2).value().ToText(), rs.Fields(3).value().ToText()});
  }
  return objects;
}

std::vector<SchemaObject> FreshSchemaObjects(db::Connection& db) {
  const std::int64_t version = LayoutVersion(db);
  // An engine with no statement for making a schema takes the temporary file below. The random
  // numbers keep two checks running at once from choosing the same schema name.
  if (!StatementsFor(db.dialect()).make_schema.empty()) {
    std::random_device random;
    return MadeAndReadBack(db, version,
                           "vorel_fresh_board_" + std::to_string(random()) + "_" +
                               std::to_string(random()));
  }
  // The files and the engine are this build's: one fresh board of each
  // version serves the process.
  static std::mutex mu;
  static std::map<std::int64_t, std::vector<SchemaObject>> made;  // guarded by mu
  // Held while the board is made, so callers arriving together wait for one board instead of each
  // making their own. If making it throws, nothing is stored and the next call tries again. The
  // result is copied out before the lock is let go.
  const std::lock_guard<std::mutex> lock(mu);
  auto it = made.find(version);
  if (it == made.end()) it = made.emplace(version, FreshSqliteObjects(version)).first;
  return it->second;
}

std::vector<std::string> IntegrityFaults(db::Connection& db) {
  const std::string_view check = StatementsFor(db.dialect()).integrity_check;
  std::vector<std::string> faults;
  if (check.empty()) return faults;
  for (std::string& line : FirstColumn(db, check)) {
    // A line "ok" is the engine's word for finding no fault, so it is left out and an empty list
    // means a sound database.
    if (line != "ok") faults.push_back(std::move(line));
  }
  return faults;
}

std::vector<std::string> BoardColumns(db::Connection& db) {
  return FirstColumn(db, StatementsFor(db.dialect()).select_board_columns);
}

TriggerCounts CountTableTriggers(db::Connection& db) {
  const TableSchema& schema = SchemaFor(db.dialect());
  // Filled by position: found before expected, the version row's triggers before the view's.
  return {ReadWholeNumber(db, schema.count_version_triggers), schema.version_triggers,
          ReadWholeNumber(db, schema.count_write_triggers), schema.write_triggers};
}

std::int64_t CountRankingFaults(db::Connection& db) {
  return ReadWholeNumber(db, SchemaFor(db.dialect()).count_ranking_faults);
}

std::int64_t CountRowsAheadOfTheirPoster(db::Connection& db) {
  return ReadWholeNumber(db, kCountRowsAheadOfTheirPoster);
}

std::vector<UnevenPoster> FindUnevenPosters(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectUnevenPosters, db);
  std::vector<UnevenPoster> posters;
  for (; !rs.Eof(); rs.MoveNext()) {
    // The least and greatest stay Values, since a null has to be told from a number.
    posters.push_back({rs.Fields(0).value().ToText(), rs.Fields(1).value().ToText(),
                       rs.Fields(2).value().AsInteger(), rs.Fields(3).value().AsInteger(),
                       rs.Fields(4).value(), rs.Fields(5).value()});
  }
  return posters;
}

}  // namespace vorel::store
