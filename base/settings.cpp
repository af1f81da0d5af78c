/*
 * Keeps named string settings in one process-wide map behind a reader-writer lock: Set and Clear
 * lock it exclusively, while Get shares it. Names and values are copied in and results copied out,
 * so no caller holds a reference into the map.
 */
#include "base/settings.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace vorel::settings {
namespace {

struct Table {
  std::shared_mutex mu;
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, std::string, std::less<>> values;  // guarded by mu
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

void Set(std::string_view name, std::string_view value) {
  Table& t = TheTable();
  std::unique_lock lock(t.mu);
  t.values.insert_or_assign(std::string(name), std::string(value));
}

void Clear(std::string_view name) {
  Table& t = TheTable();
  std::unique_lock lock(t.mu);
  if (auto it = t.values.find(name); it != t.values.end()) t.values.erase(it);
}

std::string Get(std::string_view name, std::string_view fallback) {
  Table& t = TheTable();
  std::shared_lock lock(t.mu);
  if (auto it = t.values.find(name); it != t.values.end()) return it->second;
  return std::string(fallback);
}

}  // namespace vorel::settings
