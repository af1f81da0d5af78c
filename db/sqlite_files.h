// The files an SQLite database is kept in: the database file and the
// companions the engine may keep beside it (its write-ahead log and that
// log's shared-memory index, or a rollback journal). Whatever copies,
// checks, owns or removes a database file does so for all of them. Pure
// functions of paths; any thread.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorel::db {

inline constexpr std::array<std::string_view, 3> kSqliteCompanionSuffixes = {"-wal", "-shm",
                                                                            "-journal"};

// The companions of `database`, whether there or not.
inline std::vector<std::filesystem::path> SqliteCompanionFiles(
    const std::filesystem::path& database) {
  std::vector<std::filesystem::path> files;
  for (std::string_view suffix : kSqliteCompanionSuffixes) {
    files.emplace_back(database.string() + std::string(suffix));
  }
  return files;
}

// `database` itself, then its companions.
inline std::vector<std::filesystem::path> SqliteFiles(const std::filesystem::path& database) {
  std::vector<std::filesystem::path> files{database};
  for (std::filesystem::path& companion : SqliteCompanionFiles(database)) {
    files.push_back(std::move(companion));
  }
  return files;
}

// Removes `database` and its companions where they are; failures ignored.
// REQUIRES: no connection holds the database open.
inline void RemoveSqliteFiles(const std::filesystem::path& database) {
  std::error_code ignored;
  for (const std::filesystem::path& file : SqliteFiles(database)) {
    std::filesystem::remove(file, ignored);
  }
}

}  // namespace vorel::db
