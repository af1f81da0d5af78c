/*
 * Derives the shipped paths from the executable's own location; the working directory is used only
 * when /proc/self/exe can't be read.
 */
#include "host/installation.h"

namespace vorel::installation {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path ShippedModule() { return ExecutableDir() / "libvorel_book.so"; }

fs::path ShippedSite() {
  std::error_code ec;
  fs::path beside = ExecutableDir().parent_path() / "site";
  // A missing folder or a failed check both count as no site here.
  if (fs::is_directory(beside, ec)) return fs::canonical(beside, ec);
#ifdef VOREL_SOURCE_DIR
  return fs::path(VOREL_SOURCE_DIR) / "site";
#else
  return beside;
#endif
}

}  // namespace vorel::installation
