// bench_commit_rate FOLDER [SECONDS]: the raw commit rate of one connection
// making one-row transactions on a database of its own in FOLDER, opened as
// the board opens its own (WAL, synchronous=FULL): the bound of a writer
// that commits each change alone on that disk. Prints "commits/s".
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "base/value.h"
#include "store/statement_runs.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_commit_rate FOLDER [SECONDS]\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path file = fs::absolute(argv[1]) / "commit_rate.db";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  std::int64_t commits = 0;
  double elapsed = 0;
  {
    vorel::db::Connection db;
    db.Open("Provider=SQLite; Data Source=" + file.string());
    db.Execute("CREATE TABLE IF NOT EXISTS t (x INTEGER)");
    const auto start = std::chrono::steady_clock::now();
    while (elapsed < seconds) {
      db.BeginTrans();
      vorel::store::RunStatement(db, "INSERT INTO t (x) VALUES (?)", {vorel::Value(commits)});
      db.CommitTrans();
      ++commits;
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    db.Close();
  }
  vorel::db::ConnectionPool::Instance().CloseIdle();
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  std::cout << static_cast<long long>(static_cast<double>(commits) / elapsed) << "\n";
  return 0;
}
