// bench_raise_layouts BOARD [POSTER_ROWS [SAVES]]: what a save by a poster
// with about POSTER_ROWS earlier entries costs on copies of the board BOARD
// laid out or set up in other ways, each save the served statements (the
// raise, the read of the last count, the smallest key, the insert) in one
// transaction on a connection opened as the board opens its own (WAL,
// synchronous=FULL). Prints per layout the median and spread of the save in
// ms, the write-ahead log it wrote, and for the clustered layout what it
// costs elsewhere. Copies go beside BOARD and are removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/recordset.h"
#include "base/value.h"
#include "store/message_table.h"
#include "store/save_entry.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/table_schema.h"
#include "store/thread_keys.h"

namespace fs = std::filesystem;
using vorel::Value;
namespace db = vorel::db;
namespace store = vorel::store;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Connect(const fs::path& file) {
  return "Provider=SQLite; Data Source=" + file.string();
}

void RemoveDatabase(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

struct Poster {
  std::string name;
  std::string mail;
  std::int64_t rows = 0;
};

Poster PosterNear(db::Connection& c, std::int64_t rows) {
  db::Recordset rs;
  rs.Open(
      "SELECT NAME, MAIL, count(*) FROM sort GROUP BY NAME, MAIL ORDER BY abs(count(*) - ?) LIMIT "
      "1",
      c, db::CursorType::kKeyset, db::LockType::kReadOnly, -1, {Value(rows)});
  return {rs.Fields(0).value().ToText(), rs.Fields(1).value().ToText(),
          rs.Fields(2).value().AsInteger()};
}

// The statements of one save of a new thread by `p`, raising by `raise`
// (a raise by 1 per save; several saves of one poster coalesced raise by
// their number once).
void SaveStatements(db::Connection& c, const Poster& p, std::int64_t raise, bool explicit_id) {
  store::RunStatement(c, "UPDATE sort SET EXPER = EXPER + ? WHERE NAME = ? AND MAIL = ?",
                      {Value(raise), Value(p.name), Value(p.mail)});
  std::int64_t exper = 1;
  {
    db::Recordset last;
    last.Open(store::kSelectPosterLastCount, c, db::CursorType::kKeyset, db::LockType::kReadOnly,
              -1, {Value(p.name), Value(p.mail)});
    if (!last.Eof()) exper = last.Fields(0).value().AsInteger();
  }
  std::string key;
  key = store::NextRootKey(store::SmallestBoardKey(c));
  if (explicit_id) {
    store::RunStatement(
        c,
        "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ) "
        "VALUES ((SELECT max(ID) + 1 FROM sort), ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Value(p.name), Value(p.mail), Value("t"), Value("m"), Value(key), Value("ASP"),
         Value(exper), Value("SQL"), Value::Null()});
  } else {
    store::RunStatement(c, store::kInsertThreadStart,
                        {Value(p.name), Value(p.mail), Value("t"), Value("m"), Value(key),
                         Value("ASP"), Value(exper), Value("SQL"), Value::Null()});
  }
}

struct Layout {
  std::string label;
  std::vector<std::string> pragmas;  // on the saving connection
  bool explicit_id = false;
  int saves_per_commit = 1;  // the poster's saves in one commit
  bool coalesce = false;     // their raises as one
};

void Report(const std::string& label, std::vector<double> ms, std::uintmax_t wal_bytes) {
  std::sort(ms.begin(), ms.end());
  std::cout << label << ": median " << ms[ms.size() / 2] << " ms (min " << ms.front() << ", max "
            << ms.back() << ", " << ms.size() << " commits), WAL " << wal_bytes / 1024 << " KiB\n";
}

void Measure(const fs::path& file, const Layout& layout, int commits, std::int64_t rows) {
  db::Connection c;
  c.Open(Connect(file));
  for (const std::string& pragma : layout.pragmas) c.Execute(pragma);
  const Poster p = PosterNear(c, rows);
  std::vector<double> ms;
  std::uintmax_t wal = 0;
  for (int i = 0; i < commits; ++i) {
    c.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto start = Clock::now();
    c.BeginTrans();
    if (layout.coalesce) {
      SaveStatements(c, p, layout.saves_per_commit, layout.explicit_id);
      for (int s = 1; s < layout.saves_per_commit; ++s) SaveStatements(c, p, 0, layout.explicit_id);
    } else {
      for (int s = 0; s < layout.saves_per_commit; ++s) SaveStatements(c, p, 1, layout.explicit_id);
    }
    c.CommitTrans();
    ms.push_back(MsSince(start));
    wal = std::max(wal, fs::file_size(file.string() + "-wal"));
  }
  c.Close();
  db::ConnectionPool::Instance().CloseIdle();
  Report(layout.label + " (" + std::to_string(p.rows) + " rows)", ms, wal);
}

// A copy of `from` whose table is clustered by poster: WITHOUT ROWID with
// the key (NAME, MAIL, ID), ID unique beside it, the same indexes and
// version triggers, and an index on (ORDER1, ID) for the listing.
void WriteClusteredCopy(const fs::path& from, const fs::path& to, double& build_ms) {
  RemoveDatabase(to);
  const auto start = Clock::now();
  db::Connection c;
  c.Open(Connect(to));
  c.Execute(
      "CREATE TABLE sort (ID INTEGER NOT NULL, NAME TEXT NOT NULL, MAIL TEXT NOT NULL, TOPIC TEXT, "
      "MESSAGE TEXT, ORDER1 TEXT, ORDER2 INTEGER DEFAULT 0, ORDER3 INTEGER DEFAULT 0, "
      "ADDDATE TEXT DEFAULT (datetime('now', 'localtime')), LINE TEXT, EXPER INTEGER, PRO TEXT, "
      "ICQ INTEGER, PRIMARY KEY (NAME, MAIL, ID)) WITHOUT ROWID");
  c.Execute("ATTACH DATABASE '" + from.string() + "' AS source");
  c.BeginTrans();
  c.Execute("INSERT INTO sort SELECT * FROM source.sort ORDER BY NAME, MAIL, ID");
  c.CommitTrans();
  c.Execute("DETACH DATABASE source");
  c.Execute("CREATE UNIQUE INDEX sort_id ON sort (ID)");
  // The listing's order: ORDER1's own index would lead to (NAME, MAIL, ID).
  c.Execute("CREATE INDEX sort_order1_id ON sort (ORDER1, ID)");
  store::EnsureMessageTable(c);  // the board's indexes, version row and triggers
  c.Close();
  db::ConnectionPool::Instance().CloseIdle();
  build_ms = MsSince(start);
}

// What the clustered layout costs elsewhere: a page's 31 entries from
// the listing's index, an entry by ID, the ranking's first groups.
void MeasureReads(const fs::path& file, const std::string& label) {
  db::Connection c;
  c.Open(Connect(file));
  const auto time = [&](const std::string& what, int runs, const std::function<void()>& read) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) read();
    std::cout << "  " << label << " " << what << ": " << MsSince(start) * 1000 / runs << " us\n";
  };
  time("31 listing entries at offset 500000", 20, [&] {
    db::Recordset rs;
    rs.Open(store::kSelectPageEntries, c, db::CursorType::kKeyset, db::LockType::kReadOnly, -1,
            {Value(std::int64_t{31}), Value(std::int64_t{500000})});
    for (; !rs.Eof(); rs.MoveNext()) {
    }
  });
  time("31 listing entries from the start", 200, [&] {
    db::Recordset rs;
    rs.Open(store::kSelectPageEntries, c, db::CursorType::kKeyset, db::LockType::kReadOnly, -1,
            {Value(std::int64_t{31}), Value(std::int64_t{0})});
    for (; !rs.Eof(); rs.MoveNext()) {
    }
  });
  time("an entry by ID", 2000, [&] {
    db::Recordset rs;
    rs.Open(store::kSelectEntryById, c, db::CursorType::kKeyset, db::LockType::kReadOnly, -1,
            {Value(std::int64_t{123457})});
  });
  c.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_raise_layouts BOARD [POSTER_ROWS [SAVES]]\n";
    return 2;
  }
  const fs::path board = fs::absolute(argv[1]);
  const std::int64_t rows = argc > 2 ? std::atoll(argv[2]) : 10000;
  const int commits = argc > 3 ? std::atoi(argv[3]) : 6;
  const fs::path copy = board.parent_path() / "layout-copy.db";
  const fs::path clustered = board.parent_path() / "layout-clustered.db";

  const std::vector<std::string> memory_journal = {"PRAGMA temp_store = MEMORY"};
  RemoveDatabase(copy);
  fs::copy_file(board, copy);
  Measure(copy, {"as served", {}}, commits, rows);
  Measure(copy, {"statement journal in memory", memory_journal}, commits, rows);
  Measure(copy, {"4 saves of the poster in one commit", memory_journal, false, 4, false}, commits,
          rows);
  Measure(copy,
          {"4 saves of the poster in one commit, raises coalesced", memory_journal, false, 4, true},
          commits, rows);
  {
    db::Connection c;
    c.Open(Connect(copy));
    for (std::string_view trigger :
         {"sort_version_insert_over", "sort_version_insert", "sort_version_update_over",
          "sort_version_update", "sort_version_reorder", "sort_version_delete",
          "sort_version_raise_first", "sort_version_raise"}) {
      c.Execute("DROP TRIGGER " + std::string(trigger));
    }
    c.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
  Measure(copy, {"without the version triggers (not an option: for their share)", memory_journal},
          commits, rows);
  {
    db::Connection c;
    c.Open(Connect(copy));
    c.Execute("DROP INDEX sort_exper_name");
    c.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
  Measure(copy, {"without triggers and ranking index (for their share)", memory_journal}, commits,
          rows);
  RemoveDatabase(copy);

  // Smaller pages: fewer bytes per raised row in the log, more pages.
  for (const int page_size : {1024, 16384}) {
    RemoveDatabase(copy);
    {
      db::Connection c;
      c.Open(Connect(board));
      c.Execute("PRAGMA page_size = " + std::to_string(page_size));
      c.Execute("VACUUM INTO '" + copy.string() + "'");
      c.Close();
      db::ConnectionPool::Instance().CloseIdle();
    }
    Measure(copy, {"pages of " + std::to_string(page_size) + " bytes", memory_journal}, commits,
            rows);
  }
  RemoveDatabase(copy);

  double build_ms = 0;
  WriteClusteredCopy(board, clustered, build_ms);
  std::cout << "clustered copy made in " << build_ms / 1000 << " s, "
            << fs::file_size(clustered) / (1 << 20)
            << " MiB (the board: " << fs::file_size(board) / (1 << 20) << " MiB)\n";
  Measure(clustered, {"clustered by poster (WITHOUT ROWID)", {}, true}, commits, rows);
  Measure(clustered, {"clustered by poster, statement journal in memory", memory_journal, true},
          commits, rows);
  MeasureReads(board, "rowid table:");
  MeasureReads(clustered, "clustered:");
  RemoveDatabase(clustered);
  return 0;
}
