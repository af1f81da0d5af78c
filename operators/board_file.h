// A SQLite board file that a command writes or reads beside a board on a
// database server (the backup's copy, the restore's source), open on a
// connection of its own. Closing it gives the engine's connection up for
// good, so the file then stands alone with nothing of the engine beside
// it. Used by the thread that made it.
#pragma once

#include <filesystem>

#include "db/connection.h"

namespace vorel::operators {

class BoardFile {
 public:
  // Opens (or makes) `file`. Throws OperatorError for a path that a
  // connection string can't hold, DatabaseError.
  explicit BoardFile(const std::filesystem::path& file);
  ~BoardFile();  // closes
  BoardFile(const BoardFile&) = delete;
  BoardFile& operator=(const BoardFile&) = delete;

  db::Connection& connection() { return connection_; }
  // The engine's connection is closed, its log folded into the file.
  void Close();

 private:
  db::Connection connection_;
};

}  // namespace vorel::operators
