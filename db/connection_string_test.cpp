/*
 * Checks the reading of connection strings with tables of cases, each run through
 * ParseConnectString and then DatabaseFileOf, the way a string becomes a file. One table holds
 * strings that lead to a file, one holds database server strings, whose data source must come
 * through unchanged, and one holds strings that must be refused. No file is opened or made, so the
 * paths need not exist. The label of each case is printed on failure, since the cases of a table
 * share one loop.
 */
#include "db/connection_string.h"

#include <gtest/gtest.h>

#include "db/database_error.h"

namespace vorel::db {
namespace {

// Already absolute, so the expected paths don't depend on the folder the tests run in.
const std::filesystem::path kFolder = "/srv/vorel/data";

// Most cases use the Jet provider, where all but the last name of the path is dropped. In the case
// with two providers the data source read beside the first one is kept: "/tmp/a.db" under the
// later Jet provider gives "a.db" in the data folder.
TEST(ConnectionStringTest, NamesTheFileItOpens) {
  struct Case {
    const char* label;
    const char* connect_string;
    Provider provider;
    const char* file;
  } cases[] = {
      {"the board's own string",
       "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\inetpub\\wwwroot\\vorel\\book.mdb",
       Provider::kJet, "/srv/vorel/data/book.db"},
      {"keys in any case, blanks around = and ;",
       "  provider = microsoft.jet.oledb.4.0 ;  DATA SOURCE =  guest.mdb ; ", Provider::kJet,
       "/srv/vorel/data/guest.db"},
      {"forward slashes and a drive",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=D:/b/old_board.mdb", Provider::kJet,
       "/srv/vorel/data/old_board.db"},
      {"a drive and no folder", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:book.mdb",
       Provider::kJet, "/srv/vorel/data/book.db"},
      {"no extension", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\data\\book",
       Provider::kJet, "/srv/vorel/data/book.db"},
      {"only the last name of a climbing path",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=..\\..\\etc\\passwd", Provider::kJet,
       "/srv/vorel/data/passwd.db"},
      {"other keys ignored",
       "Persist Security Info=False;Provider=Microsoft.Jet.OLEDB.4.0;Data Source=book.mdb;Mode=12",
       Provider::kJet, "/srv/vorel/data/book.db"},
      {"the later of two keys wins",
       "Provider=SQLite;Data Source=/tmp/a.db;Provider=Microsoft.Jet.OLEDB.4.0", Provider::kJet,
       "/srv/vorel/data/a.db"},
      {"SQLite names its file", "Provider=SQLite; Data Source=/var/lib/board.db", Provider::kSqlite,
       "/var/lib/board.db"},
      {"SQLite path made normal", "provider=sqlite;data source=/var/lib/x/../board.db",
       Provider::kSqlite, "/var/lib/board.db"},
  };
  for (const Case& c : cases) {
    const ConnectionTarget target = ParseConnectString(c.connect_string);
    EXPECT_EQ(target.provider, c.provider) << c.label;
    EXPECT_EQ(DatabaseFileOf(target, kFolder), std::filesystem::path(c.file)) << c.label;
  }
}

// The data source holds "=" signs, blanks and commas of its own, so these cases fail if the parser
// splits at more than the first "=" or trims inside the value. A missing data source and an empty
// one both give an empty string here, where the other providers refuse them.
TEST(ConnectionStringTest, ADatabaseServerTakesItsDataSourceAsItStands) {
  struct Case {
    const char* label;
    const char* connect_string;
    const char* data_source;
  } cases[] = {
      {"keywords", "Provider=PostgreSQL; Data Source=host=127.0.0.1 port=5433 dbname=board",
       "host=127.0.0.1 port=5433 dbname=board"},
      {"a URI", "provider=postgresql;data source=postgresql://vorel@db1,db2/board?x=y ; Mode=1",
       "postgresql://vorel@db1,db2/board?x=y"},
      {"empty: libpq's defaults", "Provider=PostgreSQL; Data Source=", ""},
      {"none: libpq's defaults", "Provider=PostgreSQL", ""},
  };
  for (const Case& c : cases) {
    const ConnectionTarget target = ParseConnectString(c.connect_string);
    EXPECT_EQ(target.provider, Provider::kPostgres) << c.label;
    EXPECT_EQ(target.data_source, c.data_source) << c.label;
    EXPECT_THROW(DatabaseFileOf(target, kFolder), DatabaseError) << c.label << ": has no file";
  }
}

// The messages are compared whole, so a path from the connection string, such as the "secret"
// folder in these cases, can't slip into what() unnoticed. What exactly was wrong belongs in
// detail(), which must not be empty.
TEST(ConnectionStringTest, RejectsWithAPlainSentence) {
  struct Case {
    const char* label;
    const char* connect_string;
    const char* message;
  } cases[] = {
      {"empty", "", "The database connection string is not valid."},
      {"no provider", "Data Source=c:\\secret\\book.mdb",
       "The database connection string is not valid."},
      {"unknown provider", "Provider=SQLOLEDB; Data Source=c:\\secret\\book.mdb",
       "The database provider is not supported."},
      {"no data source", "Provider=Microsoft.Jet.OLEDB.4.0",
       "The database connection string is not valid."},
      {"empty data source", "Provider=SQLite; Data Source= ;",
       "The database connection string is not valid."},
      {"a part without =", "Provider=Microsoft.Jet.OLEDB.4.0; c:\\secret\\book.mdb",
       "The database connection string is not valid."},
      {"parent folder as name", "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\secret\\..",
       "The database connection string is not valid."},
      {"folder without name", "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\secret\\",
       "The database connection string is not valid."},
      {"hidden name", "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\secret\\.book.mdb",
       "The database connection string is not valid."},
      {"blank in name", "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\secret\\my book.mdb",
       "The database connection string is not valid."},
  };
  for (const Case& c : cases) {
    try {
      // Both calls stand inside the try because the cases fail at different stages: a missing
      // provider already in ParseConnectString, a name such as ".." or ".book.mdb" only in
      // DatabaseFileOf.
      DatabaseFileOf(ParseConnectString(c.connect_string), kFolder);
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const DatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.label;
      EXPECT_FALSE(e.detail().empty()) << c.label;
    }
  }
}

}  // namespace
}  // namespace vorel::db
