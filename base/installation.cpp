#include "base/installation.h"

#include <fstream>
#include <string>

namespace vorel::installation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModuleName = "libvorel_book.so";

// The prefix an installed executable sits in: <prefix>/bin/vorel.
fs::path Prefix() { return ExecutableDir().parent_path(); }

}  // namespace

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path ShippedModule() {
  std::error_code ec;
  const fs::path installed = Prefix() / "lib" / "vorel" / kModuleName;
  if (fs::is_regular_file(installed, ec)) return installed;
  return ExecutableDir() / kModuleName;
}

fs::path ShippedSite() {
  std::error_code ec;
  const fs::path installed = Prefix() / "share" / "vorel" / "site";
  if (fs::is_directory(installed, ec)) return installed;
  std::ifstream named(ExecutableDir() / kSiteFolderFile);
  std::string line;
  if (std::getline(named, line) && fs::is_directory(line, ec)) return line;
  return {};
}

}  // namespace vorel::installation
