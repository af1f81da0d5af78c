// bench_make_board FILE N [SEED [POSTERS [SKEW]]]: writes a board of N
// entries into FILE (see board_generator.h), replacing it, and says how
// long it took.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "bench/board_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_make_board FILE N [SEED [POSTERS [SKEW]]]\n";
    return 2;
  }
  const std::filesystem::path file = std::filesystem::absolute(argv[1]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  vorel::bench::PosterLaw law;
  if (argc > 4) law.posters = std::atoi(argv[4]);
  if (argc > 5) law.skew = std::atof(argv[5]);
  const auto start = std::chrono::steady_clock::now();
  const auto written = vorel::bench::WriteBoard(file, std::atoll(argv[2]), seed, law);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "wrote " << written << " entries to " << file.string() << " in " << seconds << " s ("
            << static_cast<long long>(static_cast<double>(written) / seconds) << " entries/s)\n";
  return 0;
}
