// A program for tests: another process changing a SQLite file with the
// sqlite3 library alone, as an operator's own tool would.
//   other_writer FILE SQL...
// runs each statement in turn, each committed on its own, and exits 0 when
// all of them ran (1 otherwise, with the engine's message on standard error).
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: other_writer FILE SQL...\n");
    return 2;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 10000);
  for (int i = 2; i < argc && rc == SQLITE_OK; ++i) {
    rc = sqlite3_exec(db, argv[i], nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) std::fprintf(stderr, "other_writer: %s\n", sqlite3_errmsg(db));
  sqlite3_close(db);
  return rc == SQLITE_OK ? 0 : 1;
}
