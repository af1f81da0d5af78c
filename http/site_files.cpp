/*
 * Turns a request path into the bytes and metadata of one file under the site folder.
 * DecodeSegments splits and decodes the path, FindEntry matches one segment at a time in the
 * folder reached so far, and Find then resolves the result to its real path and tests that against
 * root_ and data_. Load hands the path to ReadWholeFile and adds the content type. A request that
 * fails at any of these steps ends as nullopt.
 */
#include "http/site_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "base/ascii_case.h"
#include "http/content_types.h"
#include "http/percent_coding.h"
#include "base/utf8.h"

namespace vorel::http {
namespace fs = std::filesystem;
namespace {

// An open file descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  // Not copyable: two owners would close the same descriptor number twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Compares whole path components, not characters: for the folder /a/site, /a/site/x is within,
// while /a/site_evil/x differs at the second name. A folder is within itself. The test is purely
// lexical, so links must be resolved beforehand.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  const auto [folder_end, path_at] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end();
}

// The decoded segments of "/a/b%20c", or nullopt when any is unsafe.
std::optional<std::vector<std::string>> DecodeSegments(std::string_view request_path) {
  if (request_path.empty() || request_path.front() != '/') return std::nullopt;
  request_path.remove_prefix(1);
  std::vector<std::string> segments;
  while (true) {
    // Splitting comes before decoding, so an escaped slash never separates: "/a%2Fb" gives the one
    // segment "a/b", refused below.
    const std::size_t slash = request_path.find('/');
    std::optional<std::string> segment =
        PercentDecode(request_path.substr(0, slash), PlusSign::kLiteral);
    // The view's length of 3 is explicit because the literal would otherwise end at its NUL. "/",
    // "/css/" and "//x" each produce an empty segment.
    if (!segment || segment->empty() || *segment == "." || *segment == ".." ||
        segment->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
        !IsValidUtf8(*segment)) {
      return std::nullopt;
    }
    segments.push_back(std::move(*segment));
    if (slash == std::string_view::npos) return segments;
    request_path.remove_prefix(slash + 1);
  }
}

// The entry of `folder` named `name`: the exact name when it exists, else
// the first (in byte order) whose name matches without regard to case.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::path exact = folder / name;
  // symlink_status looks at the entry itself, so even a dangling link wins as the exact name;
  // Find's canonical call then refuses it.
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path candidate = it->path();
    const std::string file_name = candidate.filename().string();
    // Directory order is unspecified, hence the smallest match is kept: "LEVEL3.gif" beats
    // "level3.gif".
    if (EqualsIgnoringCase(file_name, name) && (!found || candidate < *found)) found = candidate;
  }
  return found;
}

// "size-mtime_ns-inode" in hexadecimal.
std::string EntityTagOf(const struct stat& info) {
  // For 255 bytes, a time of exactly 1 s and inode 16, the tag is "ff-3b9aca00-10".
  const auto nanoseconds = static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                           static_cast<unsigned long long>(info.st_mtim.tv_nsec);
  char tag[64];
  std::snprintf(tag, sizeof tag, "%llx-%llx-%llx", static_cast<unsigned long long>(info.st_size),
                nanoseconds, static_cast<unsigned long long>(info.st_ino));
  return tag;
}

std::optional<SiteFile> ReadWholeFile(const fs::path& path) {
  // O_NOFOLLOW makes the open fail if the last component has become a link since Find resolved it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  SiteFile file_read;
  file_read.modified_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  file_read.entity_tag = EntityTagOf(info);
  std::string& bytes = file_read.bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // A read may return fewer bytes than asked, so the loop goes on from `done`; growth beyond the
  // size fstat gave is left out.
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);  // a file that shrank while read is sent as it was read
  return file_read;
}

}  // namespace

SiteFiles::SiteFiles(const fs::path& site_dir, const fs::path& data_dir) {
  std::error_code ec;
  root_ = fs::canonical(site_dir, ec);
  if (ec || !fs::is_directory(root_)) {
    throw std::runtime_error("the site folder " + site_dir.string() + " does not exist");
  }
  if (!data_dir.empty()) {
    // weakly_canonical resolves the part that exists, so the data folder may still be missing.
    data_ = fs::weakly_canonical(fs::absolute(data_dir), ec);
    if (ec) data_ = fs::absolute(data_dir).lexically_normal();
  }
}

std::optional<fs::path> SiteFiles::Find(std::string_view request_path) const {
  const std::optional<std::vector<std::string>> segments = DecodeSegments(request_path);
  if (!segments) return std::nullopt;
  fs::path current = root_;
  for (const std::string& segment : *segments) {
    std::optional<fs::path> entry = FindEntry(current, segment);
    if (!entry) return std::nullopt;
    current = std::move(*entry);
  }
  std::error_code ec;
  // The walk above follows links, so the limits are tested on the place the file really lies.
  fs::path real = fs::canonical(current, ec);
  if (ec || !IsWithin(real, root_) || real == root_) return std::nullopt;
  if (data_ && IsWithin(real, *data_)) return std::nullopt;
  if (!fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

std::optional<SiteFile> SiteFiles::Load(std::string_view request_path) const {
  const std::optional<fs::path> path = Find(request_path);
  if (!path) return std::nullopt;
  std::optional<SiteFile> file = ReadWholeFile(*path);
  if (!file) return std::nullopt;
  // The type follows the resolved name, so for a link it is the target's suffix that counts.
  file->content_type = ContentTypeForFileName(path->filename().string());
  return file;
}

}  // namespace vorel::http
