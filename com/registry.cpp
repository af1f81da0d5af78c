/*
 * Parses an ini-style text file into a map of sections by folded name and answers each call from
 * such a parse. An edit takes EditLock first, then reads, changes the map and writes all of it
 * back; reading before locking would let one writer undo another's change. GetValue takes no lock,
 * since the rename in Write leaves a reader with either the old file or the new one, whole.
 */
#include "com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/ascii_case.h"
#include "base/settings.h"

namespace vorel::com::registry {
namespace {

// key (as first written) -> name -> value; lookups fold case.
struct Key {
  std::string spelling;
  std::vector<std::pair<std::string, std::string>> values;
};
using Contents = std::map<std::string, Key>;  // by folded key

// A missing file reads as no keys, which is how the first SetValue starts a registry.
Contents Read(const std::filesystem::path& path) {
  Contents contents;
  std::ifstream in(path);
  std::string line;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string spelling = line.substr(1, line.size() - 2);
      // Sections that differ only in case merge into one Key. The pointer stays good while more
      // are added, as std::map doesn't move its elements.
      current = &contents[FoldedAsciiCase(spelling)];
      current->spelling = spelling;
      continue;
    }
    const auto eq = line.find('=');
    if (current == nullptr || eq == std::string::npos) continue;
    // Splits at the first '=', so "a=b=c" is name "a" with value "b=c"; this is why SetValue
    // refuses '=' in names but not in values.
    current->values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return contents;
}

bool Write(const std::filesystem::path& path, const Contents& contents) {
  std::ostringstream out;
  out << "; vorel class registry: written by registration, read by object creation\n";
  for (const auto& [folded, key] : contents) {
    out << '[' << key.spelling << "]\n";
    for (const auto& [name, value] : key.values) out << name << '=' << value << '\n';
  }
  // Beside the target, so the rename stays within one folder.
  const auto temp = path.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream file(temp, std::ios::trunc);
    file << out.str();
    file.flush();
    if (!file) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

// Holds the registry's lock file for one edit.
class EditLock {
 public:
  explicit EditLock(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // A separate file is locked because Write replaces the registry file itself, and a lock on
    // that would stay with the replaced one. Each EditLock opens its own descriptor, so flock also
    // keeps threads of one process apart.
    fd_ = ::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~EditLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::filesystem::path Location() { return settings::Get(kRegistryFileSetting, "registry.ini"); }

HResult SetValue(std::string_view key, std::string_view name, std::string_view value) {
  if (key.empty() || name.empty() || name.find('=') != std::string_view::npos ||
      key.find_first_of("[]\n\r") != std::string_view::npos ||
      value.find_first_of("\n\r") != std::string_view::npos) {
    return HResult::kInvalidArg;
  }
  const auto path = Location();
  EditLock lock(path);
  if (!lock.ok()) return HResult::kRegistryFailed;
  Contents contents = Read(path);
  Key& k = contents[FoldedAsciiCase(key)];
  if (k.spelling.empty()) k.spelling = std::string(key);
  bool found = false;
  for (auto& [n, v] : k.values) {
    if (FoldedAsciiCase(n) == FoldedAsciiCase(name)) {
      v = std::string(value);
      found = true;
    }
  }
  if (!found) k.values.emplace_back(std::string(name), std::string(value));
  return Write(path, contents) ? HResult::kOk : HResult::kRegistryFailed;
}

std::optional<std::string> GetValue(std::string_view key, std::string_view name) {
  const Contents contents = Read(Location());
  auto it = contents.find(FoldedAsciiCase(key));
  if (it == contents.end()) return std::nullopt;
  for (const auto& [n, v] : it->second.values) {
    if (FoldedAsciiCase(n) == FoldedAsciiCase(name)) return v;
  }
  return std::nullopt;
}

HResult DeleteKey(std::string_view key) {
  const auto path = Location();
  EditLock lock(path);
  if (!lock.ok()) return HResult::kRegistryFailed;
  Contents contents = Read(path);
  const std::string folded = FoldedAsciiCase(key);
  bool removed = false;
  for (auto it = contents.begin(); it != contents.end();) {
    // The backslash limits the match to subkeys: deleting "a" takes "a\b" but leaves "ab".
    if (it->first == folded || it->first.starts_with(folded + "\\")) {
      it = contents.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (!removed) return HResult::kFalse;
  return Write(path, contents) ? HResult::kOk : HResult::kRegistryFailed;
}

}  // namespace vorel::com::registry
