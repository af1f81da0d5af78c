// Where the files that ship with the board are, found from the running
// executable: an installation keeps them under its prefix (bin/vorel,
// lib/vorel/, share/vorel/site/) and its config file in /etc for the prefix
// /usr, else in <prefix>/etc; a build tree keeps the module beside the
// executable and names its source tree's site folder in kSiteFolderFile.
// Nothing here is compiled in; any thread may call these.
#pragma once

#include <filesystem>
#include <string_view>

namespace vorel::installation {

// The file the build writes beside the executable: one line, the site
// folder of the source tree. Never installed.
inline constexpr std::string_view kSiteFolderFile = "site.path";

std::filesystem::path ExecutableDir();
// <prefix>/lib/vorel/libvorel_book.so, else libvorel_book.so beside the
// executable (a build tree).
std::filesystem::path ShippedModule();
// <prefix>/share/vorel/site, else the folder kSiteFolderFile names; empty
// when neither is there.
std::filesystem::path ShippedSite();
// The config file an installation reads when --config names none:
// /etc/vorel/vorel.conf for the prefix /usr, else <prefix>/etc/vorel/vorel.conf
// (where `cmake --install` and the package put it); empty for a build tree,
// which reads none. The file may be missing.
std::filesystem::path ShippedConfig();

}  // namespace vorel::installation
