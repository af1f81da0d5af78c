// Request paths to site files: whatever the path's escapes, case or the
// folder's symbolic links, the file found is one of the site's own files
// (never the data folder's, never one outside the site), found by its real
// path, and a path that names one of them exactly finds it.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_site.h"
#include "fuzz/fuzz_target.h"
#include "http/site_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vorel::fuzz::FuzzSite& site = vorel::fuzz::TheFuzzSite();
  static const vorel::http::SiteFiles files(site.site, site.data);
  const std::string_view path = vorel::fuzz::AsText(data, size);
  const std::optional<std::filesystem::path> found = files.Find(path);
  if (found) VOREL_FUZZ_CHECK(site.servable.count(*found) == 1);
  for (const std::filesystem::path& file : site.servable) {
    if (path == "/" + file.lexically_relative(site.site).string()) {
      VOREL_FUZZ_CHECK(found == file);
    }
  }
  return 0;
}
