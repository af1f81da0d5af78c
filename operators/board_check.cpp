/*
 * Compares what a board's database holds with what its rows and this build's schema say it should
 * hold, and gathers each difference as a Problem. CheckBoard() makes the fresh schema, opens a
 * read transaction and runs a Checker, whose steps add to one shared report; CheckText() turns
 * that into lines. A difference doesn't end the check, except where the table to read is missing
 * or has other columns.
 */
#include "operators/board_check.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/ascii_case.h"
#include "db/database_error.h"
#include "operators/entry_columns.h"
#include "store/board_checks.h"
#include "store/board_reads.h"
#include "store/statements.h"
#include "store/table_version.h"
#include "store/thread_keys.h"

namespace vorel::operators {
namespace {

// Null, text or a fraction gives nullopt, which is unequal to every count, so the callers report
// such a column without a case of its own.
std::optional<std::int64_t> WholeNumber(const Value& v) {
  if (v.kind() != ValueKind::kInteger) return std::nullopt;
  return v.ToInteger();
}

std::string Number(const Value& v) { return v.is_null() ? "null" : v.ToText(); }

// The objects of a board of this build, or why they could not be had.
struct FreshSchema {
  std::vector<store::SchemaObject> objects;
  std::string failure;  // empty when made
};

// Serves one run: it holds references to the caller's objects, and Run() moves the report out at
// its end.
class Checker {
 public:
  Checker(db::Connection& db, Progress& progress, const StopRequest& stop,
          const FreshSchema& fresh)
      : db_(db), progress_(progress), stop_(stop), fresh_(fresh) {}

  CheckReport Run() {
    CheckIntegrity();
    // The later steps read sort by its columns, so a missing table, or wrong columns below, ends
    // the run with what was found so far.
    if (!db_.HasTable("sort")) {
      Add("table", std::nullopt, "there is no table sort");
      return std::move(report_);
    }
    if (!CheckColumns()) return std::move(report_);
    CheckSchemaObjects();
    CheckVersionRow();
    CheckRanking();
    WalkKeys();
    CheckPosters();
    return std::move(report_);
  }

 private:
  // An entry whose replies may still come in the walk.
  struct OpenEntry {
    std::string key;
    std::int64_t id;
    // Kept as read, so that Close() can show a null or a text in its message.
    Value order3;
    // Counted up by CheckKey() as the replies come by, and compared with order3 in Close().
    std::int64_t replies = 0;
  };

  void Add(std::string kind, std::optional<std::int64_t> id, std::string text) {
    report_.problems.push_back({std::move(kind), id, std::move(text)});
  }

  static std::string Entry(std::int64_t id, std::string_view key) {
    return "entry " + std::to_string(id) + " (ORDER1 " + std::string(key) + ")";
  }

  void CheckIntegrity() {
    for (const std::string& line : store::IntegrityFaults(db_)) {
      Add("integrity", std::nullopt, "integrity: " + line);
    }
  }

  // Every table, view, index and trigger (and function, on the server) is
  // one a board of this build has, with the same definition.
  void CheckSchemaObjects() {
    // One problem stands for the whole comparison, and the other checks still run.
    if (!fresh_.failure.empty()) {
      Add("schema", std::nullopt,
          "the schema could not be compared with a fresh board's: " + fresh_.failure);
      return;
    }
    for (const store::SchemaObject& found : store::ReadSchemaObjects(db_)) {
      const std::string what =
          found.type + " " + found.name + (found.table.empty() ? "" : " on " + found.table);
      // The table is part of the match: a trigger with a known name on another table counts as
      // foreign. The loop goes through the objects found, so missing triggers are told by the
      // counts in CheckVersionRow().
      const auto own = std::find_if(fresh_.objects.begin(), fresh_.objects.end(),
                                    [&](const store::SchemaObject& o) {
                                      return o.type == found.type && o.name == found.name &&
                                             o.table == found.table;
                                    });
      if (own == fresh_.objects.end()) {
        Add("schema", std::nullopt, "the " + what + " is not the board's");
      } else if (own->definition != found.definition) {
        Add("schema", std::nullopt,
            "the board's " + what + " differs from the one this build makes");
      }
    }
  }

  bool CheckColumns() {
    const std::vector<std::string> names = store::BoardColumns(db_);
    // The sizes are compared first, which keeps the index below within kEntryColumns.
    bool same = names.size() == kEntryColumns.size();
    for (std::size_t i = 0; same && i < names.size(); ++i) {
      same = EqualsIgnoringCase(names[i], kEntryColumns[i].name);
    }
    if (same) return true;
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
    Add("table", std::nullopt,
        "the table sort has the columns " + listed + ", not the thirteen of the board");
    return false;
  }

  void CheckVersionRow() {
    if (!db_.HasTable(store::kVersionTable)) {
      Add("version", std::nullopt, "there is no version table sort_version");
      return;
    }
    const std::optional<store::TableVersion> version = store::ReadTableVersion(db_);
    if (!version) {
      Add("version", std::nullopt, "the version table sort_version has no row");
      return;
    }
    const store::TriggerCounts triggers = store::CountTableTriggers(db_);
    if (triggers.version_found != triggers.version_expected) {
      Add("version", std::nullopt,
          "the version row has " + std::to_string(triggers.version_found) + " of its " +
              std::to_string(triggers.version_expected) + " triggers, so changes go uncounted");
    }
    if (triggers.write_found != triggers.write_expected) {
      Add("table", std::nullopt,
          "the view sort has " + std::to_string(triggers.write_found) + " of its " +
              std::to_string(triggers.write_expected) +
              " write triggers, so other tools' writes to it fail");
    }
    const std::int64_t rows = store::CountEntries(db_);
    if (version->entries != rows) {
      Add("version", std::nullopt,
          "the version row counts " + std::to_string(version->entries) +
              " entries, the table holds " + std::to_string(rows));
    }
    // Not reached when the version table or its row is missing; the walk then advances without a
    // total.
    progress_.SetTotal(rows);
  }

  // The ranking's groups, kept by the triggers, counted again from the rows.
  void CheckRanking() {
    const std::int64_t differences = store::CountRankingFaults(db_);
    if (differences != 0) {
      Add("ranking", std::nullopt,
          "the ranking's kept counts differ from the rows' (" + std::to_string(differences) +
              " differences)");
    }
    if (const std::int64_t ahead = store::CountRowsAheadOfTheirPoster(db_); ahead != 0) {
      Add("ranking", std::nullopt,
          std::to_string(ahead) +
              " entries hold a raise count (RAISED) ahead of their poster's in sort_posters, "
              "so their EXPER shows other than written: another tool wrote sort_entries or "
              "sort_posters directly");
    }
  }

  // Whether `key` lies past every key that begins with `open` and "-":
  // keys come in text order, and those with a common beginning come
  // together. A key that is `open` followed by a character below "-" comes
  // before those replies, one followed by a character above it after them.
  static bool PastReplies(std::string_view key, std::string_view open) {
    // For the open key 000001-1, the key 000001-1-4 is not past, as "-" follows the common part.
    // 000001-10 is past, since "0" sorts after "-", and so is 000001-2, which differs within the
    // first eight characters.
    const std::size_t n = open.size();
    const int head = key.substr(0, n).compare(open);
    if (head != 0) return head > 0;
    if (key.size() == n) return false;
    return static_cast<unsigned char>(key[n]) > '-';
  }

  // Called once no further reply can come, so the count is final. An ORDER3 of null is reported
  // even for an entry without replies.
  void Close(const OpenEntry& entry) {
    const std::optional<std::int64_t> order3 = WholeNumber(entry.order3);
    if (order3 != entry.replies) {
      Add("replies", entry.id,
          Entry(entry.id, entry.key) + ": ORDER3 is " + Number(entry.order3) + ", it has " +
              std::to_string(entry.replies) + " direct replies");
    }
  }

  // One pass with a stack takes the place of a lookup per entry. With the keys 000001, 000001-1,
  // 000001-2 and 000002, the third closes the second, and the fourth closes 000001-2 and then
  // 000001 with two replies counted. This holds only while the reader gives the keys in text
  // order.
  void WalkKeys() {
    store::EntryKeysReader entries(db_);
    store::EntryKeys keys;
    // The entries whose replies can still follow, each one's key beginning
    // the next one's; at most as deep as the deepest thread.
    std::vector<OpenEntry> open;
    while (entries.Next(keys)) {
      ++report_.entries;
      // Asks at every 1024th entry, so a stop ends a long walk soon without a test per row.
      // Check() leaves by throwing Stopped.
      if ((report_.entries & 1023) == 0) stop_.Check();
      progress_.Advance();
      const std::int64_t id = keys.id;
      const Value& order1 = keys.order1;
      if (order1.is_null()) {
        Add("key", id, "entry " + std::to_string(id) + " has no ORDER1");
        // Without a key the entry has no place in the order: it is counted as an entry but is
        // nobody's reply or parent.
        continue;
      }
      const std::string key = order1.ToText();
      while (!open.empty() && PastReplies(key, open.back().key)) {
        Close(open.back());
        open.pop_back();
      }
      // An equal key is not past the open one, so the first of several stays on the stack and each
      // later copy is reported against it. Copies are not pushed, nor counted as replies to the
      // parent.
      if (!open.empty() && open.back().key == key) {
        Add("key", id,
            Entry(id, key) + ": the same ORDER1 as entry " + std::to_string(open.back().id));
        continue;
      }
      CheckKey(id, key, keys.order2, open);
      open.push_back({key, id, keys.order3});
    }
    // The last thread has no following key to close it. Entries close from the innermost outward,
    // as in the loop.
    for (; !open.empty(); open.pop_back()) Close(open.back());
  }

  void CheckKey(std::int64_t id, const std::string& key, const Value& order2,
                std::vector<OpenEntry>& open) {
    const std::int64_t dashes = store::KeyDepth(key);
    // For 000123-2-1, ORDER2 must be 2 and the parent is 000123-2.
    if (WholeNumber(order2) != dashes) {
      Add("depth", id,
          Entry(id, key) + ": ORDER2 is " + Number(order2) + ", its ORDER1 has " +
              std::to_string(dashes) + " \"-\" parts");
    }
    // A misshapen key still goes on to the search for its parent, so one entry can have several
    // problems.
    if (const std::optional<std::string> fault = store::KeyShapeFault(key)) {
      Add("key", id, Entry(id, key) + ": " + *fault);
    }
    if (dashes == 0) return;
    const std::string_view parent = store::ParentKey(key);
    // Every ancestor of this key that exists is still open, so a parent not found here is not in
    // the table. The search starts at the innermost, where the parent normally is.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      if (it->key == parent) {
        ++it->replies;
        return;
      }
    }
    Add("key", id, Entry(id, key) + ": its parent " + std::string(parent) + " is missing");
  }

  void CheckPosters() {
    for (const store::UnevenPoster& uneven : store::FindUnevenPosters(db_)) {
      const std::string poster = "poster " + uneven.name + " <" + uneven.mail + ">";
      const std::int64_t rows = uneven.rows;
      const std::int64_t counted = uneven.counted;
      const std::string low = Number(uneven.least);
      const std::string high = Number(uneven.greatest);
      const std::string of_rows = " of their " + std::to_string(rows) + " entries";
      // The order of the cases matters, and a poster gets the first that fits. With 5 rows of
      // which 3 have EXPER, 2 are reported as having none, whatever the values of the others.
      if (counted < rows) {
        Add("experience", std::nullopt,
            poster + ": " + std::to_string(rows - counted) + of_rows + " have no EXPER");
      } else if (low != high) {
        Add("experience", std::nullopt,
            poster + ": EXPER differs among their " + std::to_string(rows) + " entries (" + low +
                " to " + high + ")");
      } else {
        // What is left of the uneven posters: all rows have one common value, but a lower one than
        // their number, such as EXPER 3 on 5 entries.
        Add("experience", std::nullopt,
            poster + ": EXPER " + low + " is below their " + std::to_string(rows) + " entries");
      }
    }
  }

  db::Connection& db_;
  Progress& progress_;
  const StopRequest& stop_;
  const FreshSchema& fresh_;
  CheckReport report_;
};

}  // namespace

CheckReport CheckBoard(db::Connection& db, Progress& progress, const StopRequest& stop) {
  // (Made before the read transaction: on the server it takes a write one.)
  FreshSchema fresh;
  // A database error here is kept as text for CheckSchemaObjects(), so the board's own rows are
  // checked all the same.
  try {
    fresh.objects = store::FreshSchemaObjects(db);
  } catch (const db::DatabaseError& e) {
    fresh.failure = e.detail().empty() ? e.what() : std::string(e.what()) + " (" + e.detail() + ")";
  }
  // All steps read under one transaction, so that the version row's count and the rows can be
  // compared while saves go on.
  db.BeginReadTrans();
  try {
    CheckReport report = Checker(db, progress, stop, fresh).Run();
    // Nothing was written, so rolling back is enough to end the transaction; the handler below
    // does the same when Stopped or a database error comes through.
    db.RollbackTrans();
    progress.Finish();
    return report;
  } catch (...) {
    db.RollbackTrans();
    throw;
  }
}

std::string CheckText(std::int64_t schema, const CheckReport& report) {
  std::string text = "schema: version " + std::to_string(schema) + "\n";
  // The schema line comes first in either case; "ok" appears only when no problem line does.
  for (const Problem& p : report.problems) text += p.text + "\n";
  if (report.ok()) text += "ok: " + std::to_string(report.entries) + " entries\n";
  return text;
}

}  // namespace vorel::operators
