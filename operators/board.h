// Which board an operator's command works on: --data and --connect-string
// as `vorel serve` takes them (without a connection string, the
// component's own, whose book.mdb is book.db in the data folder), the
// database file they name or the database server, and opening it. Made
// once per command run; used by the main thread.
#pragma once

#include <filesystem>
#include <string>

#include "base/setting_table.h"
#include "db/connection.h"

namespace vorel::operators {

struct BoardOptions {
  std::string data = std::string(settings::kData.text);
  std::string connect_string;  // empty: the component's own
};

class Board {
 public:
  // Throws OperatorError for a connection string that names neither a
  // file nor a server.
  explicit Board(const BoardOptions& options);

  const std::filesystem::path& data_folder() const { return data_folder_; }
  // True for a board on a database server, which has no file of its own.
  bool server() const { return server_; }
  // REQUIRES: !server().
  const std::filesystem::path& database_file() const { return database_file_; }

  // Throws OperatorError when the database file is missing; REQUIRES: !server().
  void RequireDatabase() const;
  // Opens `db` on the board; with `make`, the data folder and the database
  // (or, on a server, nothing: the board's tables come with the work) are
  // made when missing, as `vorel serve` makes them, else the board must
  // exist: the file, or on a server the table sort. REQUIRES: `db` not
  // open. Throws OperatorError, DatabaseError.
  void Open(db::Connection& db, bool make) const;

 private:
  std::filesystem::path data_folder_;
  std::string connect_string_;
  bool server_ = false;
  std::filesystem::path database_file_;  // empty on a server
};

}  // namespace vorel::operators
