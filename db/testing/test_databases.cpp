/*
 * Gives a test an empty database on either engine: a new schema on the shared PostgreSQL server,
 * or a file path in the object's own folder for SQLite.
 */
#include "db/testing/test_databases.h"

#include "db/testing/postgres_server.h"

namespace vorel::testing {
namespace {

// The server, if a test started one, goes when the tests end.
class PostgresEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { PostgresServer::StopShared(); }
};

// Registered during static initialization, before the tests run; googletest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

}  // namespace

std::string EngineName(const ::testing::TestParamInfo<db::Dialect>& info) {
  return info.param == db::Dialect::kPostgres ? "postgres" : "sqlite";
}

// The name serves the SQLite file alone; on PostgreSQL, NewBoard numbers the schema.
FreshDatabase::FreshDatabase(db::Dialect engine, std::string_view name) : engine_(engine) {
  if (engine == db::Dialect::kPostgres) {
    target_ = PostgresServer::Shared().NewBoard();
    connect_string_ = "Provider=PostgreSQL; Data Source=" + target_;
  } else {
    target_ = (folder_.path() / (std::string(name) + ".db")).string();
    connect_string_ = "Provider=SQLite; Data Source=" + target_;
  }
}

}  // namespace vorel::testing
