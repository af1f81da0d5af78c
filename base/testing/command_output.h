// What a shell command writes to its standard output, for tests that check
// a page or a file with another program (curl, Python, gzip). Header-only;
// any thread. Empty when the command cannot be run.
#pragma once

#include <cstdio>
#include <string>

namespace vorel::testing {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

}  // namespace vorel::testing
