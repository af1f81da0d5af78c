// Where the files that ship with the board are: the component module built
// next to the executable, and the site folder of the repository (found from
// the executable wherever the board is started from).
#pragma once

#include <filesystem>

namespace vorel::installation {

std::filesystem::path ExecutableDir();
// build/libvorel_book.so beside build/vorel.
std::filesystem::path ShippedModule();
// The repository's site/ folder: beside the build folder, or where the
// source tree was when the executable was built.
std::filesystem::path ShippedSite();

}  // namespace vorel::installation
