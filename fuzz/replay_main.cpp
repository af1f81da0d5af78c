// Replays inputs through a fuzz target without libFuzzer:
//   replay_NAME CORPUS [CRASHES]
// feeds every file of the seed corpus (which must hold at least one) and of
// the crash folder (which may be missing) to LLVMFuzzerTestOneInput, in name
// order. A broken invariant or a sanitizer report ends the process; the
// input on its way is named on standard error first.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const fs::path& file) {
  std::fprintf(stderr, "replaying %s\n", file.c_str());
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A copy of its own, so reading past the input's end is caught.
  std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s CORPUS [CRASHES]\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> files = FilesOf(argv[1]);
  if (files.empty()) {
    std::fprintf(stderr, "%s: the seed corpus holds no file\n", argv[1]);
    return 1;
  }
  const std::size_t seeds = files.size();
  if (argc == 3 && fs::is_directory(argv[2])) {
    std::vector<fs::path> crashes = FilesOf(argv[2]);
    files.insert(files.end(), crashes.begin(), crashes.end());
  }
  for (const fs::path& file : files) Replay(file);
  std::printf("%zu seed inputs and %zu crash inputs replayed\n", seeds, files.size() - seeds);
  return 0;
}
