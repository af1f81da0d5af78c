// The embedded engine's layout. Its triggers count every insert, update and
// delete, also another tool's, whatever its settings: a REPLACE drops the
// row it overwrites without firing delete triggers unless the writer's
// connection has recursive_triggers on, so a BEFORE trigger notes that row's
// ID in `replacing` (and takes the row out of the ranking), and the row's
// AFTER trigger counts it as dropped unless the delete trigger has already
// done so (and cleared it).
//
// What a reader sees as a row's EXPER: the stored value while its poster
// has not been raised since it was written, else the stored value plus the
// raises since. Rows raised later than written hold whole numbers: a raise
// first writes the poster's rows that hold anything else (or a number so
// large that adding could leave the whole numbers) as their whole number.
#include <string>
#include <vector>

#include "store/table_schema.h"

namespace vorel::store {
namespace {

using Texts = std::vector<std::string>;

// The poster's raises for a row `x` (a table alias, NEW or OLD).
std::string Raises(std::string_view x) {
  return "(SELECT RAISES FROM sort_posters WHERE NAME = " + std::string(x) +
         ".NAME AND MAIL = " + std::string(x) + ".MAIL)";
}

// The row's EXPER as readers of `sort` see it.
std::string Shown(std::string_view x) {
  const std::string r = Raises(x);
  const std::string p(x);
  return "(CASE WHEN " + r + " IS NULL OR " + r + " = " + p + ".RAISED THEN " + p + ".EXPER ELSE " +
         p + ".EXPER + (" + r + " - " + p + ".RAISED) END)";
}

// A value read as a whole number, as a raise reads it: what is no whole
// number counts as 0, so a NULL counts 0; a real is rounded to the nearest
// whole number, halves to the even one, and counts as 0 from 9.2e18 on; a
// text in this INTEGER column is never a whole number (the column's
// affinity has made any such text an integer).
std::string WholeNumber(const std::string& v) {
  return "(CASE WHEN typeof(" + v + ") = 'integer' THEN " + v + " WHEN typeof(" + v +
         ") = 'real' AND abs(" + v + ") < 9.2e18 THEN CAST(" + v + " AS INTEGER) + CASE WHEN abs(" +
         v + " - CAST(" + v + " AS INTEGER)) > 0.5 OR (abs(" + v + " - CAST(" + v +
         " AS INTEGER)) = 0.5 AND CAST(" + v + " AS INTEGER) % 2 <> 0) THEN (CASE WHEN " + v +
         " < 0 THEN -1 ELSE 1 END) ELSE 0 END ELSE 0 END)";
}

// Rows a raise writes before it counts: no whole number, or one near the
// ends of the whole numbers (where adding turns it into a real).
constexpr std::string_view kUneven =
    "(typeof(EXPER) <> 'integer' OR EXPER > 4611686018427387904 OR EXPER < -4611686018427387904)";

// `x` given as a FROM item of one row (NAME, MAIL, EXPER, RAISED): what it
// adds to the ranking's groups (sign "+") or takes from them ("-"), and to
// its poster's groups by EXPER less the raises.
Texts Counted(std::string_view from, char sign) {
  const std::string f(from);
  const std::string shown = Shown("x");
  const std::string group_row = "(SELECT r.rowid FROM " + f +
                                " x, sort_ranking r WHERE r.EXPER IS " + shown +
                                " AND r.NAME IS x.NAME)";
  const std::string poster_base = shown + " - coalesce(" + Raises("x") + ", 0)";
  const std::string poster_where = " FROM " + f + " x WHERE typeof(" + shown +
                                   ") = 'integer' AND x.NAME IS NOT NULL AND x.MAIL IS NOT NULL";
  const std::string poster_group = "(SELECT x.NAME, x.MAIL, " + poster_base + poster_where + ")";
  Texts out;
  if (sign == '+') {
    out.push_back("INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT " + shown +
                  ", x.NAME, 0 FROM " + f +
                  " x WHERE NOT EXISTS (SELECT 1 FROM sort_ranking r WHERE r.EXPER IS " + shown +
                  " AND r.NAME IS x.NAME)");
    // (No conflict clause: a trigger takes its writer's, INSERT OR REPLACE's too.)
    out.push_back(
        "INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) "
        "SELECT x.NAME, x.MAIL, " +
        poster_base + ", 0" + poster_where +
        " AND NOT EXISTS (SELECT 1 FROM sort_poster_groups g WHERE g.NAME = x.NAME AND "
        "g.MAIL = x.MAIL AND g.BASE = " +
        poster_base + ")");
  }
  out.push_back("UPDATE sort_ranking SET ENTRIES = ENTRIES " + std::string(1, sign) +
                " 1 WHERE rowid = " + group_row);
  out.push_back("UPDATE sort_poster_groups SET ENTRIES = ENTRIES " + std::string(1, sign) +
                " 1 WHERE (NAME, MAIL, BASE) = " + poster_group);
  if (sign == '-') {
    out.push_back("DELETE FROM sort_ranking WHERE ENTRIES <= 0 AND rowid = " + group_row);
    out.push_back("DELETE FROM sort_poster_groups WHERE ENTRIES <= 0 AND (NAME, MAIL, BASE) = " +
                  poster_group);
  }
  return out;
}

constexpr std::string_view kNewRow =
    "(SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER, NEW.RAISED AS RAISED)";
constexpr std::string_view kOldRow =
    "(SELECT OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS EXPER, OLD.RAISED AS RAISED)";

std::string Body(const Texts& statements) {
  std::string out;
  for (const std::string& s : statements) out += s + "; ";
  return out;
}

Texts Join(std::initializer_list<Texts> parts) {
  Texts out;
  for (const Texts& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A poster's raises went from `from` to `to`: each group of their rows
// moves in the ranking from BASE + from to BASE + to.
Texts Shifted(const std::string& from, const std::string& to) {
  const std::string groups =
      "FROM sort_poster_groups g WHERE g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL";
  return {
      "UPDATE sort_ranking SET ENTRIES = ENTRIES - (SELECT g.ENTRIES " + groups + " AND g.BASE + " +
          from + " = sort_ranking.EXPER) WHERE NAME = NEW.NAME AND EXPER IN (SELECT g.BASE + " +
          from + " " + groups + ")",
      "INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT g.BASE + " + to + ", NEW.NAME, 0 " +
          groups + " AND NOT EXISTS (SELECT 1 FROM sort_ranking r WHERE r.EXPER = g.BASE + " + to +
          " AND r.NAME = NEW.NAME)",
      "UPDATE sort_ranking SET ENTRIES = ENTRIES + (SELECT g.ENTRIES " + groups + " AND g.BASE + " +
          to + " = sort_ranking.EXPER) WHERE NAME = NEW.NAME AND EXPER IN (SELECT g.BASE + " + to +
          " " + groups + ")",
      "DELETE FROM sort_ranking WHERE NAME = NEW.NAME AND ENTRIES <= 0 AND EXPER IN "
      "(SELECT g.BASE + " +
          from + " " + groups + ")",
  };
}

const std::string kVersionBump = "UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1";

constexpr std::string_view kColumns =
    "ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ";

// What both a new board and a converted one get beside the entries' table.
Texts Derived() {
  return {
      "CREATE INDEX IF NOT EXISTS sort_uneven ON sort_entries (NAME, MAIL) WHERE " +
          std::string(kUneven),
      "CREATE TABLE IF NOT EXISTS sort_posters (NAME TEXT COLLATE BINARY NOT NULL, "
      "MAIL TEXT COLLATE BINARY NOT NULL, RAISES INTEGER NOT NULL, PRIMARY KEY (NAME, MAIL)) "
      "WITHOUT ROWID",
      // A poster's rows by EXPER less the poster's raises (whole numbers only).
      "CREATE TABLE IF NOT EXISTS sort_poster_groups (NAME TEXT COLLATE BINARY NOT NULL, "
      "MAIL TEXT COLLATE BINARY NOT NULL, BASE INTEGER NOT NULL, ENTRIES INTEGER NOT NULL, "
      "PRIMARY KEY (NAME, MAIL, BASE)) WITHOUT ROWID",
      // The rows by (EXPER, NAME) as readers of `sort` see them.
      "CREATE TABLE IF NOT EXISTS sort_ranking (EXPER INTEGER, NAME TEXT COLLATE BINARY, "
      "ENTRIES INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS sort_ranking_order ON sort_ranking (EXPER DESC, NAME)",
      // The row a REPLACE drops, while its write is under way.
      "CREATE TABLE IF NOT EXISTS sort_replacing (ID INTEGER PRIMARY KEY, NAME TEXT, MAIL TEXT, "
      "EXPER INTEGER, RAISED INTEGER)",
      "CREATE VIEW IF NOT EXISTS sort AS SELECT e.ID AS ID, e.NAME AS NAME, e.MAIL AS MAIL, "
      "e.TOPIC AS TOPIC, e.MESSAGE AS MESSAGE, e.ORDER1 AS ORDER1, e.ORDER2 AS ORDER2, "
      "e.ORDER3 AS ORDER3, e.ADDDATE AS ADDDATE, e.LINE AS LINE, "
      "CASE WHEN p.RAISES IS NULL OR p.RAISES = e.RAISED THEN e.EXPER "
      "ELSE e.EXPER + (p.RAISES - e.RAISED) END AS EXPER, e.PRO AS PRO, e.ICQ AS ICQ "
      "FROM sort_entries e LEFT JOIN sort_posters p ON p.NAME = e.NAME AND p.MAIL = e.MAIL",
      // Another tool's writes to `sort`. An insert's conflict clause (INSERT
      // OR REPLACE) carries over to the entries' table. A column left out of
      // an insert reads as NULL here, so ORDER2, ORDER3 and ADDDATE take
      // their defaults when NULL.
      "CREATE TRIGGER IF NOT EXISTS sort_write_insert INSTEAD OF INSERT ON sort BEGIN "
      "INSERT INTO sort_entries (" +
          std::string(kColumns) +
          ", RAISED) VALUES (NEW.ID, NEW.NAME, NEW.MAIL, NEW.TOPIC, NEW.MESSAGE, NEW.ORDER1, "
          "coalesce(NEW.ORDER2, 0), coalesce(NEW.ORDER3, 0), "
          "coalesce(NEW.ADDDATE, datetime('now', 'localtime')), NEW.LINE, NEW.EXPER, NEW.PRO, "
          "NEW.ICQ, coalesce(" +
          Raises("NEW") + ", 0)); END",
      "CREATE TRIGGER IF NOT EXISTS sort_write_update INSTEAD OF UPDATE ON sort BEGIN "
      "UPDATE sort_entries SET ID = NEW.ID, NAME = NEW.NAME, MAIL = NEW.MAIL, TOPIC = NEW.TOPIC, "
      "MESSAGE = NEW.MESSAGE, ORDER1 = NEW.ORDER1, ORDER2 = NEW.ORDER2, ORDER3 = NEW.ORDER3, "
      "ADDDATE = NEW.ADDDATE, LINE = NEW.LINE, EXPER = NEW.EXPER, PRO = NEW.PRO, ICQ = NEW.ICQ, "
      "RAISED = coalesce(" +
          Raises("NEW") + ", 0) WHERE ID = OLD.ID; END",
      "CREATE TRIGGER IF NOT EXISTS sort_write_delete INSTEAD OF DELETE ON sort BEGIN "
      "DELETE FROM sort_entries WHERE ID = OLD.ID; END",
  };
}

const Texts kCreateTable = Join({
    {
        "CREATE TABLE IF NOT EXISTS sort_entries ("
        "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
        "NAME TEXT COLLATE BINARY, "
        "MAIL TEXT COLLATE BINARY, "
        "TOPIC TEXT COLLATE BINARY, "
        "MESSAGE TEXT COLLATE BINARY, "
        "ORDER1 TEXT COLLATE BINARY, "
        "ORDER2 INTEGER DEFAULT 0, "
        "ORDER3 INTEGER DEFAULT 0, "
        "ADDDATE TEXT DEFAULT (datetime('now', 'localtime')), "
        "LINE TEXT COLLATE BINARY, "
        "EXPER INTEGER, "
        "PRO TEXT COLLATE BINARY, "
        "ICQ INTEGER, "
        "RAISED INTEGER NOT NULL DEFAULT 0)",
        // (An index of the engine holds each row's ID after its columns.)
        "CREATE INDEX IF NOT EXISTS sort_order1 ON sort_entries (ORDER1)",
        // A poster's rows in thread order, for the read of the last row.
        "CREATE INDEX IF NOT EXISTS sort_poster ON sort_entries (NAME, MAIL, ORDER1)",
    },
    Derived(),
});

constexpr std::string_view kDropVersionTriggers[] = {
    "DROP TRIGGER IF EXISTS sort_version_insert_over", "DROP TRIGGER IF EXISTS sort_version_insert",
    "DROP TRIGGER IF EXISTS sort_version_update_over", "DROP TRIGGER IF EXISTS sort_version_update",
    "DROP TRIGGER IF EXISTS sort_version_reorder",     "DROP TRIGGER IF EXISTS sort_version_delete",
    "DROP TRIGGER IF EXISTS sort_version_raise_first", "DROP TRIGGER IF EXISTS sort_version_raise"};

// The plain table keeps its rows, IDs, numbering and thread index under its
// new name; its ranking index gives way to the ranking's tables. The
// version triggers are dropped here and made afresh, which counts the rows
// and fills the ranking's tables (store/table_version.h).
const Texts kConvertTable = Join({
    Texts(std::begin(kDropVersionTriggers), std::end(kDropVersionTriggers)),
    {
        "ALTER TABLE sort RENAME TO sort_entries",
        "ALTER TABLE sort_entries ADD COLUMN RAISED INTEGER NOT NULL DEFAULT 0",
    },
    Derived(),
    {"DROP INDEX IF EXISTS sort_exper_name"},
});

constexpr std::string_view kCreateVersionTable[] = {
    "CREATE TABLE IF NOT EXISTS sort_version ("
    "ID INTEGER PRIMARY KEY CHECK (ID = 1), "
    "STAMP INTEGER NOT NULL, "
    "VERSION INTEGER NOT NULL, "
    "ENTRIES INTEGER NOT NULL, "
    "REORDERS INTEGER NOT NULL DEFAULT 0, "
    "REPLACING INTEGER)",
};

std::string Trigger(std::string_view head, const Texts& body) {
  return "CREATE TRIGGER IF NOT EXISTS " + std::string(head) + " BEGIN " + Body(body) + "END";
}

// The row a REPLACE is about to drop (noted before the write, which may
// yet be ignored) counts out of the ranking when the write is done, unless
// the delete trigger has counted it already.
const Texts kNoteReplaced = {
    "DELETE FROM sort_replacing",
    "INSERT INTO sort_replacing (ID, NAME, MAIL, EXPER, RAISED) SELECT ID, NAME, MAIL, EXPER, "
    "RAISED FROM sort_entries WHERE ID = NEW.ID"};
Texts Replaced() {
  return Join(
      {Counted("(SELECT NAME, MAIL, EXPER, RAISED FROM sort_replacing WHERE ID = NEW.ID)", '-'),
       {"DELETE FROM sort_replacing"}});
}

const Texts kCreateVersionTriggers = {
    Trigger("sort_version_insert_over BEFORE INSERT ON sort_entries "
            "WHEN EXISTS (SELECT 1 FROM sort_entries WHERE ID = NEW.ID)",
            Join({{"UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1"}, kNoteReplaced})),
    Trigger("sort_version_insert AFTER INSERT ON sort_entries",
            Join({{"UPDATE sort_version SET VERSION = VERSION + 1, "
                   "ENTRIES = ENTRIES + 1 - (REPLACING IS NEW.ID), "
                   "REORDERS = REORDERS + (REPLACING IS NEW.ID), REPLACING = NULL WHERE ID = 1"},
                  Replaced(),
                  Counted(kNewRow, '+')})),
    Trigger("sort_version_update_over BEFORE UPDATE OF ID ON sort_entries "
            "WHEN NEW.ID IS NOT OLD.ID AND EXISTS (SELECT 1 FROM sort_entries WHERE ID = NEW.ID)",
            Join({{"UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1"}, kNoteReplaced})),
    // (A noted row is the one this update's ID moved onto, or one an ignored
    // write left.)
    Trigger("sort_version_update AFTER UPDATE ON sort_entries",
            Join({{"UPDATE sort_version SET VERSION = VERSION + 1, "
                   "ENTRIES = ENTRIES - (REPLACING IS NEW.ID AND NEW.ID IS NOT OLD.ID), "
                   "REPLACING = NULL WHERE ID = 1"},
                  Counted("(SELECT NAME, MAIL, EXPER, RAISED FROM sort_replacing WHERE ID = "
                          "NEW.ID AND NEW.ID IS NOT OLD.ID)",
                          '-'),
                  {"DELETE FROM sort_replacing"},
                  Counted(kOldRow, '-'),
                  Counted(kNewRow, '+')})),
    // (Writes through `sort` set every column: only a changed ORDER1 or ID
    // can move an entry.)
    Trigger("sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort_entries "
            "WHEN NEW.ORDER1 IS NOT OLD.ORDER1 OR NEW.ID IS NOT OLD.ID",
            {"UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1"}),
    Trigger("sort_version_delete AFTER DELETE ON sort_entries",
            Join({Counted(kOldRow, '-'),
                  {"DELETE FROM sort_replacing WHERE ID = OLD.ID",
                   "UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - 1, "
                   "REORDERS = REORDERS + 1, "
                   "REPLACING = CASE WHEN REPLACING IS OLD.ID THEN NULL ELSE REPLACING END "
                   "WHERE ID = 1"}})),
    // A raise changes what every row of the poster shows.
    Trigger("sort_version_raise_first AFTER INSERT ON sort_posters",
            Join({Shifted("0", "NEW.RAISES"), {kVersionBump}})),
    Trigger("sort_version_raise AFTER UPDATE ON sort_posters",
            Join({Shifted("OLD.RAISES", "NEW.RAISES"), {kVersionBump}})),
};

// Each poster's groups as the rows give them: NAME, MAIL, BASE, ENTRIES.
std::string PosterGroupsOfRows() {
  const std::string shown = Shown("x");
  return "SELECT x.NAME, x.MAIL, " + shown + " - coalesce(" + Raises("x") +
         ", 0), count(*) FROM sort_entries x WHERE typeof(" + shown +
         ") = 'integer' AND x.NAME IS NOT NULL AND x.MAIL IS NOT NULL GROUP BY 1, 2, 3";
}

constexpr std::string_view kRankingOfRows =
    "SELECT EXPER, NAME, count(*) FROM sort GROUP BY EXPER, NAME";

// The ranking's tables filled afresh from the rows.
const Texts kRecountRanking = {
    "DELETE FROM sort_ranking",
    "INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) " + std::string(kRankingOfRows),
    "DELETE FROM sort_poster_groups",
    "INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) " + PosterGroupsOfRows(),
};

// Groups the ranking's tables hold that the rows do not give, and the other
// way round.
std::string CountRankingFaults() {
  // (What the rows give is worked out once for both ways.)
  const std::string ranking = "SELECT EXPER, NAME, ENTRIES FROM sort_ranking";
  const std::string groups = "SELECT NAME, MAIL, BASE, ENTRIES FROM sort_poster_groups";
  auto count = [](const std::string& a, const std::string& b) {
    return "(SELECT count(*) FROM (" + a + " EXCEPT " + b + "))";
  };
  return "WITH ranking_of_rows AS MATERIALIZED (" + std::string(kRankingOfRows) +
         "), groups_of_rows AS MATERIALIZED (" + PosterGroupsOfRows() + ") SELECT " +
         count(ranking, "SELECT * FROM ranking_of_rows") + " + " +
         count("SELECT * FROM ranking_of_rows", ranking) + " + " +
         count(groups, "SELECT * FROM groups_of_rows") + " + " +
         count("SELECT * FROM groups_of_rows", groups);
}

const std::string kCountRankingFaults = CountRankingFaults();

const Texts kRaisePosterEntries = {
    "UPDATE sort_entries SET EXPER = " + WholeNumber(Shown("sort_entries")) +
        ", RAISED = coalesce(" + Raises("sort_entries") + ", 0) WHERE NAME = ? AND MAIL = ? AND " +
        std::string(kUneven),
    "INSERT INTO sort_posters (NAME, MAIL, RAISES) VALUES (?, ?, 1) "
    "ON CONFLICT (NAME, MAIL) DO UPDATE SET RAISES = RAISES + 1",
};

}  // namespace

const TableSchema kSqliteSchema{
    .create_table = kCreateTable,
    .convert_table = kConvertTable,
    .create_version_table = kCreateVersionTable,
    .fill_version_row =
        "INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) "
        "SELECT 1, random(), 1, (SELECT count(*) FROM sort_entries), 0 "
        "WHERE NOT EXISTS (SELECT 1 FROM sort_version WHERE ID = 1)",
    // A version table made by an earlier build has no REPLACING column (nor,
    // earlier still, REORDERS): its triggers miss what a REPLACE drops.
    .count_current_version_column =
        "SELECT count(*) FROM pragma_table_info('sort_version') WHERE name = 'REPLACING'",
    .count_version_triggers =
        "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name IN "
        "('sort_entries', 'sort_posters') AND name IN ('sort_version_insert_over', "
        "'sort_version_insert', 'sort_version_update_over', 'sort_version_update', "
        "'sort_version_reorder', 'sort_version_delete', 'sort_version_raise_first', "
        "'sort_version_raise')",
    .drop_version_triggers = kDropVersionTriggers,
    .create_version_triggers = kCreateVersionTriggers,
    .version_triggers = static_cast<std::int64_t>(std::size(kDropVersionTriggers)),
    .raise_poster_entries = kRaisePosterEntries,
    .count_earlier_columns =
        "SELECT count(*) FROM pragma_table_info('sort') WHERE upper(name) IN ('ID', 'NAME', "
        "'MAIL', 'TOPIC', 'MESSAGE', 'ORDER1', 'ORDER2', 'ORDER3', 'ADDDATE', 'LINE', 'EXPER', "
        "'PRO', 'ICQ')",
    .count_write_triggers =
        "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'sort' AND name "
        "IN ('sort_write_insert', 'sort_write_update', 'sort_write_delete')",
    .write_triggers = 3,
    .recount_ranking = kRecountRanking,
    .count_ranking_faults = kCountRankingFaults,
};

}  // namespace vorel::store
