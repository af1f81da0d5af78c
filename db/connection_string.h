// Reading a connection string: "Provider=...; Data Source=..." with keys in
// any case and blanks around "=" and ";" ignored, and where the named data
// source lives on this machine (for the embedded engine). Pure functions;
// errors throw DatabaseError.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorel::db {

enum class Provider {
  kJet,     // "Microsoft.Jet.OLEDB.4.0": the embedded engine, file in the data folder
  kSqlite,  // "SQLite": the embedded engine, the file the data source names
  // "PostgreSQL": a database server; the data source is a libpq connection
  // string or URI, empty for libpq's defaults (PGHOST, PGPORT, ...).
  kPostgres,
};

struct ConnectionTarget {
  Provider provider = Provider::kJet;
  std::string data_source;
};

// Keys other than Provider and Data Source are ignored; a later key wins
// over an earlier one of the same name. A data source's value is everything
// after the first "=" up to the next ";".
ConnectionTarget ParseConnectString(std::string_view connect_string);

// The engine file a target opens; REQUIRES: not kPostgres. For the Jet provider only the data
// source's last file name counts (a Windows path means nothing here): it
// must be a plain name, and the file is that name with the extension ".db"
// in `data_folder`. The result is absolute and lexically normal.
std::filesystem::path DatabaseFileOf(const ConnectionTarget& target,
                                     const std::filesystem::path& data_folder);

}  // namespace vorel::db
