// For tests: changes to a SQLite file made by another process (the program
// other_writer, built beside the test executables), so that what this
// process keeps about the file can be checked against a writer it shares
// nothing with. Header-only; blocks the calling thread until that process ends.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::testing {

// Runs `statements` in turn on `file` from another process; true when all ran.
inline bool RunInOtherProcess(const std::filesystem::path& file,
                              const std::vector<std::string>& statements) {
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "other_writer").string();
  std::vector<std::string> args = {program, file.string()};
  args.insert(args.end(), statements.begin(), statements.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vorel::testing
