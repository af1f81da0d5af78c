/*
 * Works out each path anew from the running executable's place. The module's presence under the
 * prefix tells an installation from a build tree, and that decides the module and config paths;
 * the site folder is looked for by itself.
 */
#include "base/installation.h"

#include <fstream>
#include <string>

namespace vorel::installation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModuleName = "libvorel_book.so";

// The prefix an installed executable sits in: <prefix>/bin/vorel.
fs::path Prefix() { return ExecutableDir().parent_path(); }

// An installation has its module under its prefix; a build tree has not.
bool Installed() {
  std::error_code ec;
  // With the error code a missing or unreadable path counts as false instead of throwing.
  return fs::is_regular_file(Prefix() / "lib" / "vorel" / kModuleName, ec);
}

}  // namespace

fs::path ExecutableDir() {
  std::error_code ec;
  // On Linux this link names the running executable, whatever the working directory; that
  // directory serves only when the link can't be read.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path ShippedModule() {
  if (Installed()) return Prefix() / "lib" / "vorel" / kModuleName;
  return ExecutableDir() / kModuleName;
}

fs::path ShippedSite() {
  std::error_code ec;
  const fs::path installed = Prefix() / "share" / "vorel" / "site";
  if (fs::is_directory(installed, ec)) return installed;
  std::ifstream named(ExecutableDir() / kSiteFolderFile);
  std::string line;
  // A missing file fails at getline, and a folder since moved fails the second test; both end in
  // the empty path.
  if (std::getline(named, line) && fs::is_directory(line, ec)) return line;
  return {};
}

fs::path ShippedConfig() {
  if (!Installed()) return {};
  const fs::path prefix = Prefix();
  const fs::path etc = prefix == "/usr" ? fs::path("/etc") : prefix / "etc";
  return etc / "vorel" / "vorel.conf";
}

}  // namespace vorel::installation
