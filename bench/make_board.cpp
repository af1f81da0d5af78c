// bench_make_board FILE N [SEED]: writes a board of N entries into FILE
// (see board_generator.h), replacing it.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "bench/board_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_make_board FILE N [SEED]\n";
    return 2;
  }
  const std::filesystem::path file = std::filesystem::absolute(argv[1]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  const auto written = vorel::bench::WriteBoard(file, std::atoll(argv[2]), seed);
  std::cout << "wrote " << written << " entries to " << file.string() << "\n";
  return 0;
}
