// For tests: changes to a board database made by another process (for a
// SQLite file the program other_writer, built beside the test executables;
// for a database server its own client, psql), so that what this process
// keeps about the database can be checked against a writer it shares
// nothing with. Header-only; blocks the calling thread until that process ends.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/testing/postgres_server.h"

namespace vorel::testing {

// Runs `statements` in turn, each on its own, on the database `target`
// names (a SQLite file, or a libpq data source); true when all of them ran.
// With `all_must_run` false, a refused statement doesn't stop the others.
inline bool RunInOtherProcess(db::Dialect engine, const std::string& target,
                              const std::vector<std::string>& statements,
                              bool all_must_run = true) {
  std::vector<std::string> args;
  if (engine == db::Dialect::kPostgres) {
    args = {PostgresProgram("psql").string(),
            "-X",
            "-q",
            "-v",
            all_must_run ? "ON_ERROR_STOP=1" : "ON_ERROR_STOP=0",
            "-d",
            target};
    for (const std::string& statement : statements) {
      args.push_back("-c");
      args.push_back(statement);
    }
  } else {
    args = {
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "other_writer").string(),
        target};
    args.insert(args.end(), statements.begin(), statements.end());
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp) != 0) return false;
  int status = 0;
  const bool ran =
      waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ran || !all_must_run;
}

}  // namespace vorel::testing
