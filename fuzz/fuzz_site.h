// A small site folder for the fuzz targets that serve files, made once per
// process under the temporary folder and removed at exit: three files that
// may be served, a data folder inside the site, a file beside the site, and
// symbolic links that lead into the data folder, out of the site and round
// in a loop. Used by one thread.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vorel::fuzz {

struct FuzzSite {
  std::filesystem::path site;
  std::filesystem::path data;
  std::set<std::filesystem::path> servable;  // real paths
};

inline const FuzzSite& TheFuzzSite() {
  static const FuzzSite made = [] {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vorel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    static const fs::path top = fs::canonical(pattern);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(top, ignored);
    });
    FuzzSite site{top / "site", top / "site" / "data", {}};
    fs::create_directories(site.site / "Images");
    fs::create_directories(site.data);
    for (const char* name : {"sort.gif", "readme.txt", "Images/Logo.PNG"}) {
      std::ofstream(site.site / name) << name;
      site.servable.insert(site.site / name);
    }
    std::ofstream(site.data / "book.db") << "the board's database";
    std::ofstream(top / "secret.txt") << "beside the site";
    fs::create_directory_symlink("data", site.site / "data-link");
    fs::create_directory_symlink("..", site.site / "up");
    fs::create_directory_symlink(".", site.site / "loop");
    fs::create_symlink("../secret.txt", site.site / "secret-link");
    fs::create_symlink("data/book.db", site.site / "book-link");
    return site;
  }();
  return made;
}

}  // namespace vorel::fuzz
