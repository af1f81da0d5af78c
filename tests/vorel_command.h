// Running the built `vorel` as a child process for end-to-end tests: its
// arguments, what it printed on standard output and standard error, and
// how it ended. The child ends with the test. Only the process it started
// is waited for or signalled.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::testing {

struct CommandResult {
  int exit_code = -1;  // -1 when it ended by a signal
  std::string out;
  std::string err;
};

// Runs build/vorel with `args` in `folder` (its output files go there too)
// and waits for it.
CommandResult RunVorel(const std::filesystem::path& folder, const std::vector<std::string>& args);

// A `vorel` started and left running, for a test that signals it.
class VorelChild {
 public:
  VorelChild(const std::filesystem::path& folder, const std::vector<std::string>& args);
  ~VorelChild();  // kills and reaps it when still running
  VorelChild(const VorelChild&) = delete;
  VorelChild& operator=(const VorelChild&) = delete;

  void Signal(int signal) const;
  CommandResult Wait();

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
};

}  // namespace vorel::testing
