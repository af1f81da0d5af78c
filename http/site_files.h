// The static files of the site folder, found by request path: each path
// segment matches a name without regard to case (an exact match wins), and
// nothing outside the site folder or inside the data folder is ever served,
// whatever the path's escapes or the folder's symbolic links. Constant after
// construction; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::http {

struct SiteFile {
  std::string bytes;
  std::string_view content_type;  // a literal
  // When the file last changed (seconds since 1970 UTC), and a strong
  // entity tag (unquoted) from its size, change time to the nanosecond and
  // inode: another file or a rewrite gets another tag.
  std::int64_t modified_seconds = 0;
  std::string entity_tag;
};

class SiteFiles {
 public:
  // Throws std::runtime_error when the site folder does not exist. The data
  // folder need not exist; an empty path means there is none.
  SiteFiles(const std::filesystem::path& site_dir, const std::filesystem::path& data_dir);

  // The real path of the regular file that `request_path` (still
  // percent-encoded, starting with "/", no query) names, or nullopt. Rejects
  // empty, "." and ".." segments and segments holding "/", "\" or NUL once
  // decoded.
  std::optional<std::filesystem::path> Find(std::string_view request_path) const;

  // The file Find names, read whole, with its content type and validators.
  std::optional<SiteFile> Load(std::string_view request_path) const;

 private:
  // Constant after construction; both resolved to real paths.
  std::filesystem::path root_;
  std::optional<std::filesystem::path> data_;
};

}  // namespace vorel::http
