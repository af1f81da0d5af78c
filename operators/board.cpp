/*
 * Turns the options into an absolute data folder and either a database file or the mark of a
 * server, then opens a connection on it. The constructor settles which of the two it is, and
 * Open() branches on that choice.
 */
#include "operators/board.h"

#include <system_error>

#include "db/connection_string.h"
#include "db/database_error.h"
#include "base/setting_table.h"
#include "base/settings.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace fs = std::filesystem;

namespace {

// (The connection string is not named: it may hold a password.)
constexpr const char* kNoBoardOnServer = "the server's database has no board (no table sort)";

}  // namespace

Board::Board(const BoardOptions& options)
    : data_folder_(fs::absolute(options.data).lexically_normal()),
      connect_string_(options.connect_string.empty()
                          ? settings::DefaultText(settings::kConnectString)
                          : options.connect_string) {
  try {
    const db::ConnectionTarget target = db::ParseConnectString(connect_string_);
    server_ = target.provider == db::Provider::kPostgres;
    if (!server_) database_file_ = db::DatabaseFileOf(target, data_folder_);
  } catch (const db::DatabaseError& e) {
    throw OperatorError(std::string(e.what()) + " (" + e.detail() + ")");
  }
}

void Board::RequireDatabase() const {
  // With an error code the test doesn't throw: a path that can't be looked at counts as missing,
  // and so does a folder of that name.
  std::error_code ec;
  if (!fs::is_regular_file(database_file_, ec)) {
    throw OperatorError("there is no board database at " + database_file_.string());
  }
}

void Board::Open(db::Connection& db, bool make) const {
  if (server_) {
    db.Open(connect_string_);
    // A server's database can exist without a board, which shows only once connected. The
    // connection is closed before the throw, so the caller gets it back unopened.
    if (!make && !db.HasTable("sort")) {
      db.Close();
      throw OperatorError(kNoBoardOnServer);
    }
    return;
  }
  if (make) {
    std::error_code ec;
    fs::create_directories(database_file_.parent_path(), ec);
    // A folder that was already there is no error; only ec tells a failure.
    if (ec) {
      throw OperatorError("cannot make the folder " + database_file_.parent_path().string() + ": " +
                          ec.message());
    }
  } else {
    RequireDatabase();
  }
  settings::Set(db::kDataFolderSetting, data_folder_.string());
  db.Open(connect_string_);
}

}  // namespace vorel::operators
