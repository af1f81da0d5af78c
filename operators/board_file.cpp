#include "operators/board_file.h"

#include "db/connection_pool.h"
#include "operators/operator_error.h"

namespace vorel::operators {

BoardFile::BoardFile(const std::filesystem::path& file) {
  // A data source ends at the first ";": the rest would name another file.
  if (file.string().find(';') != std::string::npos) {
    throw OperatorError("a file name with \";\" cannot be opened: " + file.string());
  }
  connection_.Open("Provider=SQLite; Data Source=" + file.string());
}

BoardFile::~BoardFile() { Close(); }

void BoardFile::Close() {
  if (!connection_.IsOpen()) return;
  connection_.Close();
  // Given back, the engine's connection would stay open in the pool.
  db::ConnectionPool::Instance().CloseIdle();
}

}  // namespace vorel::operators
