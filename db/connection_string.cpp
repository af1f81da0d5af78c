/*
 * Turns a connection string into a provider and a data source, and for the embedded engine into
 * the path of the file to open. ParseConnectString walks the string one ";" part at a time and
 * judges the result only at the end, because the provider, which decides whether a data source is
 * required, may come after it. DatabaseFileOf takes that result and either makes the named path
 * absolute or moves its last name into the data folder. Neither touches the disk's contents, and a
 * fault in either throws DatabaseError.
 */
#include "db/connection_string.h"

#include "base/ascii_case.h"
#include "db/database_error.h"

namespace vorel::db {
namespace {

constexpr const char* kNotValid = "The database connection string is not valid.";

// The result is a view into `text`, so it lives only as long as the caller's characters do.
std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Refusing a leading dot rules out "..", and separators fail the list of allowed characters, so an
// accepted name joined to a folder stays directly inside it. Blanks and non-ASCII bytes are
// refused too.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

ConnectionTarget ParseConnectString(std::string_view connect_string) {
  std::string provider;
  std::string data_source;
  bool has_provider = false;
  while (!connect_string.empty()) {
    const std::size_t end = connect_string.find(';');
    std::string_view part = TrimBlanks(connect_string.substr(0, end));
    // The last part has no ";" after it, and npos + 1 wraps to 0: without this case the same text
    // would be read again forever.
    connect_string =
        end == std::string_view::npos ? std::string_view() : connect_string.substr(end + 1);
    // A trailing ";" or a doubled one leaves an empty part, which is no error.
    if (part.empty()) continue;
    // Only the first "=" divides: "Data Source=host=db1 dbname=board" gives the value "host=db1
    // dbname=board".
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      throw DatabaseError(kNotValid, "connection string: a part without \"=\"");
    }
    const std::string key = FoldedAsciiCase(TrimBlanks(part.substr(0, equals)));
    const std::string_view value = TrimBlanks(part.substr(equals + 1));
    if (key == "provider") {
      provider = std::string(value);
      has_provider = true;
    } else if (key == "data source") {
      data_source = std::string(value);
    }
  }
  // "Provider=" with nothing after it passes here and fails below as an unknown provider.
  if (!has_provider) throw DatabaseError(kNotValid, "connection string: no provider");
  ConnectionTarget target;
  const std::string folded = FoldedAsciiCase(provider);
  if (folded == "microsoft.jet.oledb.4.0") {
    target.provider = Provider::kJet;
  } else if (folded == "sqlite") {
    target.provider = Provider::kSqlite;
  } else if (folded == "postgresql") {
    target.provider = Provider::kPostgres;
    target.data_source = std::move(data_source);
    return target;  // an empty data source takes the client library's defaults
  } else {
    throw DatabaseError("The database provider is not supported.",
                        "connection string: unknown provider " + provider);
  }
  if (data_source.empty()) throw DatabaseError(kNotValid, "connection string: no data source");
  target.data_source = std::move(data_source);
  return target;
}

std::filesystem::path DatabaseFileOf(const ConnectionTarget& target,
                                     const std::filesystem::path& data_folder) {
  if (target.provider == Provider::kPostgres) {
    throw DatabaseError(kNotValid, "connection string: a database server has no file");
  }
  if (target.provider == Provider::kSqlite) {
    return std::filesystem::absolute(target.data_source).lexically_normal();
  }
  const std::string_view source = target.data_source;
  // The colon counts as a separator so that "c:book.mdb", a drive without a folder, gives
  // "book.mdb".
  const std::size_t last_separator = source.find_last_of("\\/:");
  const std::string_view name =
      last_separator == std::string_view::npos ? source : source.substr(last_separator + 1);
  if (!IsPlainFileName(name)) {
    throw DatabaseError(kNotValid, "connection string: the data source's file name is not plain");
  }
  // Only the last extension goes: "old.board.mdb" becomes "old.board.db". Without a dot rfind
  // gives npos and substr keeps the whole name, so "book" becomes "book.db".
  const std::size_t dot = name.rfind('.');
  std::string file(name.substr(0, dot));
  file += ".db";
  return (std::filesystem::absolute(data_folder) / file).lexically_normal();
}

}  // namespace vorel::db
