// The database server's layout, as the embedded engine's: the rows in
// `sort_entries`, each poster's raises in `sort_posters`, the view `sort`
// adding the raises since a row was written to its EXPER, and the
// ranking's groups in `sort_ranking` and `sort_poster_groups`. Text
// columns compare byte by byte (COLLATE "C") whatever the database's own
// collation, whole numbers are 64 bits as on the embedded engine, and
// ADDDATE is text in the embedded engine's form ("YYYY-MM-DD HH:MM:SS", the
// insert's time in the session's time zone), so rows read back the same on
// both. The triggers (plpgsql, each with the search path it was made under)
// count every insert, update, delete and truncate of the rows, also another
// tool's, and fire whatever the writer's session_replication_role; an ID a
// writer gives moves the rows' numbering past it, as the embedded engine's
// does. The view's own triggers write the rows' table; they fire only in
// the server's usual session_replication_role (a view's triggers cannot
// fire always), so a writer in the replica role writes `sort_entries`, as
// one that truncates, upserts or merges must.
#include <string>
#include <vector>

#include "store/table_schema.h"

namespace vorel::store {
namespace {

using Texts = std::vector<std::string>;

Texts Join(std::initializer_list<Texts> parts) {
  Texts out;
  for (const Texts& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A function of the layout's, made with the search path it is made under.
std::string Function(std::string_view head, std::string_view body) {
  return "CREATE OR REPLACE FUNCTION " + std::string(head) +
         " LANGUAGE plpgsql SET search_path FROM CURRENT AS $$ " + std::string(body) + " $$";
}

constexpr std::string_view kColumns =
    "ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ";

// What a row's EXPER shows (its poster's raises since it was written added)
// and how the ranking's tables count a row; with the view and its
// triggers. Both a new board and a converted one get these.
const Texts kDerived = {
    "CREATE INDEX IF NOT EXISTS sort_uneven ON sort_entries (NAME, MAIL) WHERE EXPER IS NULL",
    "CREATE TABLE IF NOT EXISTS sort_posters (NAME text COLLATE \"C\" NOT NULL, "
    "MAIL text COLLATE \"C\" NOT NULL, RAISES bigint NOT NULL, PRIMARY KEY (NAME, MAIL))",
    // A poster's rows by EXPER less the poster's raises.
    "CREATE TABLE IF NOT EXISTS sort_poster_groups (NAME text COLLATE \"C\" NOT NULL, "
    "MAIL text COLLATE \"C\" NOT NULL, BASE bigint NOT NULL, ENTRIES bigint NOT NULL, "
    "PRIMARY KEY (NAME, MAIL, BASE))",
    // The rows by (EXPER, NAME) as readers of `sort` see them, in the
    // ranking's order; a null is one group as any value is.
    "CREATE TABLE IF NOT EXISTS sort_ranking (EXPER bigint, NAME text COLLATE \"C\", "
    "ENTRIES bigint NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS sort_ranking_order ON sort_ranking "
    "(EXPER DESC NULLS LAST, NAME NULLS FIRST) NULLS NOT DISTINCT",
    Function("sort_shown(exper bigint, raised bigint, raises bigint) RETURNS bigint IMMUTABLE",
             "BEGIN RETURN CASE WHEN raises IS NULL OR raises = raised THEN exper "
             "ELSE exper + (raises - raised) END; END"),
    Function("sort_raises(of_name text, of_mail text) RETURNS bigint STABLE",
             "BEGIN RETURN (SELECT RAISES FROM sort_posters WHERE NAME = of_name AND "
             "MAIL = of_mail); END"),
    // `entries` more (or fewer) rows in one group of the ranking.
    Function("sort_rank(group_exper bigint, group_name text, change bigint) RETURNS void",
             "DECLARE at tid; left_over bigint; BEGIN "
             "INSERT INTO sort_ranking AS r (EXPER, NAME, ENTRIES) "
             "VALUES (group_exper, group_name, change) "
             "ON CONFLICT (EXPER, NAME) DO UPDATE SET ENTRIES = r.ENTRIES + EXCLUDED.ENTRIES "
             "RETURNING ctid, r.ENTRIES INTO at, left_over; "
             "IF left_over <= 0 THEN DELETE FROM sort_ranking WHERE ctid = at; END IF; END"),
    Function("sort_group(group_name text, group_mail text, group_base bigint, change bigint) "
             "RETURNS void",
             "DECLARE at tid; left_over bigint; BEGIN "
             "INSERT INTO sort_poster_groups AS g (NAME, MAIL, BASE, ENTRIES) "
             "VALUES (group_name, group_mail, group_base, change) ON CONFLICT (NAME, MAIL, BASE) "
             "DO UPDATE SET ENTRIES = g.ENTRIES + EXCLUDED.ENTRIES "
             "RETURNING ctid, g.ENTRIES INTO at, left_over; "
             "IF left_over <= 0 THEN DELETE FROM sort_poster_groups WHERE ctid = at; END IF; END"),
    // One row counted in (sign 1) or out (-1) of the ranking's tables.
    Function("sort_count_row(poster text, address text, exper bigint, raised bigint, "
             "sign bigint) RETURNS void",
             "DECLARE raises bigint; shown bigint; BEGIN "
             "raises := sort_raises(poster, address); "
             "shown := sort_shown(exper, raised, raises); "
             "PERFORM sort_rank(shown, poster, sign); "
             "IF shown IS NOT NULL AND poster IS NOT NULL AND address IS NOT NULL THEN "
             "PERFORM sort_group(poster, address, shown - coalesce(raises, 0), sign); END IF; "
             "END"),
    "CREATE OR REPLACE VIEW sort AS SELECT e.ID AS ID, e.NAME AS NAME, e.MAIL AS MAIL, "
    "e.TOPIC AS TOPIC, e.MESSAGE AS MESSAGE, e.ORDER1 AS ORDER1, e.ORDER2 AS ORDER2, "
    "e.ORDER3 AS ORDER3, e.ADDDATE AS ADDDATE, e.LINE AS LINE, "
    "CASE WHEN p.RAISES IS NULL OR p.RAISES = e.RAISED THEN e.EXPER "
    "ELSE e.EXPER + (p.RAISES - e.RAISED) END AS EXPER, e.PRO AS PRO, e.ICQ AS ICQ "
    "FROM sort_entries e LEFT JOIN sort_posters p ON p.NAME = e.NAME AND p.MAIL = e.MAIL",
    // A column another tool's insert leaves out takes the rows' default; a
    // null given stays null.
    "ALTER VIEW sort ALTER COLUMN ORDER2 SET DEFAULT 0",
    "ALTER VIEW sort ALTER COLUMN ORDER3 SET DEFAULT 0",
    "ALTER VIEW sort ALTER COLUMN ADDDATE SET DEFAULT "
    "to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS')",
    Function("sort_write_insert() RETURNS trigger",
             "BEGIN INSERT INTO sort_entries (" + std::string(kColumns) +
                 ", RAISED) VALUES (coalesce(NEW.ID, nextval(pg_get_serial_sequence("
                 "'sort_entries', 'id')::regclass)), NEW.NAME, NEW.MAIL, NEW.TOPIC, NEW.MESSAGE, "
                 "NEW.ORDER1, NEW.ORDER2, NEW.ORDER3, NEW.ADDDATE, NEW.LINE, NEW.EXPER, NEW.PRO, "
                 "NEW.ICQ, coalesce(sort_raises(NEW.NAME, NEW.MAIL), 0)) RETURNING ID INTO NEW.ID; "
                 "RETURN NEW; END"),
    Function("sort_write_update() RETURNS trigger",
             "BEGIN UPDATE sort_entries SET ID = NEW.ID, NAME = NEW.NAME, MAIL = NEW.MAIL, "
             "TOPIC = NEW.TOPIC, MESSAGE = NEW.MESSAGE, ORDER1 = NEW.ORDER1, ORDER2 = NEW.ORDER2, "
             "ORDER3 = NEW.ORDER3, ADDDATE = NEW.ADDDATE, LINE = NEW.LINE, EXPER = NEW.EXPER, "
             "PRO = NEW.PRO, ICQ = NEW.ICQ, RAISED = coalesce(sort_raises(NEW.NAME, NEW.MAIL), 0) "
             "WHERE ID = OLD.ID; IF NOT FOUND THEN RETURN NULL; END IF; RETURN NEW; END"),
    Function("sort_write_delete() RETURNS trigger",
             "BEGIN DELETE FROM sort_entries WHERE ID = OLD.ID; "
             "IF NOT FOUND THEN RETURN NULL; END IF; RETURN OLD; END"),
    "CREATE OR REPLACE TRIGGER sort_write_insert INSTEAD OF INSERT ON sort "
    "FOR EACH ROW EXECUTE FUNCTION sort_write_insert()",
    "CREATE OR REPLACE TRIGGER sort_write_update INSTEAD OF UPDATE ON sort "
    "FOR EACH ROW EXECUTE FUNCTION sort_write_update()",
    "CREATE OR REPLACE TRIGGER sort_write_delete INSTEAD OF DELETE ON sort "
    "FOR EACH ROW EXECUTE FUNCTION sort_write_delete()",
};

const Texts kCreateTable = Join({
    {
        "CREATE TABLE IF NOT EXISTS sort_entries ("
        "ID bigint GENERATED BY DEFAULT AS IDENTITY CONSTRAINT sort_pkey PRIMARY KEY, "
        "NAME text COLLATE \"C\", "
        "MAIL text COLLATE \"C\", "
        "TOPIC text COLLATE \"C\", "
        "MESSAGE text COLLATE \"C\", "
        "ORDER1 text COLLATE \"C\", "
        "ORDER2 bigint DEFAULT 0, "
        "ORDER3 bigint DEFAULT 0, "
        "ADDDATE text COLLATE \"C\" DEFAULT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS'), "
        "LINE text COLLATE \"C\", "
        "EXPER bigint, "
        "PRO text COLLATE \"C\", "
        "ICQ bigint, "
        "RAISED bigint NOT NULL DEFAULT 0)",
        // The listing's order (ORDER1, nulls first, then ID) as the
        // statements ask for it.
        "CREATE INDEX IF NOT EXISTS sort_order1 ON sort_entries (ORDER1 NULLS FIRST, ID)",
        // A poster's rows in thread order, for the save's read of the last row.
        "CREATE INDEX IF NOT EXISTS sort_poster ON sort_entries "
        "(NAME, MAIL, ORDER1 NULLS FIRST, ID)",
    },
    kDerived,
});

constexpr std::string_view kCreateVersionTable[] = {
    "CREATE TABLE IF NOT EXISTS sort_version ("
    "ID bigint PRIMARY KEY CHECK (ID = 1), "
    "STAMP bigint NOT NULL, "
    "VERSION bigint NOT NULL, "
    "ENTRIES bigint NOT NULL, "
    "REORDERS bigint NOT NULL DEFAULT 0)",
};

constexpr std::string_view kDropVersionTriggers[] = {
    "DROP TRIGGER IF EXISTS sort_version_insert ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_update ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_reorder ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_delete ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_truncate ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_raise_first ON sort_posters",
    "DROP TRIGGER IF EXISTS sort_version_raise ON sort_posters"};

// The plain table keeps its rows, IDs, numbering and thread index under its
// new name; its ranking index gives way to the ranking's tables. Its
// version triggers are dropped and made afresh, which counts the rows and
// fills the ranking's tables (store/table_version.h).
const Texts kConvertTable = Join({
    {
        "DROP TRIGGER IF EXISTS sort_version_insert ON sort",
        "DROP TRIGGER IF EXISTS sort_version_update ON sort",
        "DROP TRIGGER IF EXISTS sort_version_reorder ON sort",
        "DROP TRIGGER IF EXISTS sort_version_delete ON sort",
        "DROP TRIGGER IF EXISTS sort_version_truncate ON sort",
        "ALTER TABLE sort RENAME TO sort_entries",
        "ALTER TABLE sort_entries ADD COLUMN RAISED bigint NOT NULL DEFAULT 0",
        "DROP INDEX IF EXISTS sort_exper_name",
    },
    kDerived,
});

// The variables CountRows' statements need.
constexpr std::string_view kEmptyGroups = "empty_ranks tid[]; empty_groups tid[];";

// Statements of a trigger function that count `rows` (NAME, MAIL, EXPER,
// RAISED and CHANGE: 1 for a row counted in, -1 out) into the ranking's
// tables, each group once; a group left with no rows goes.
std::string CountRows(std::string_view rows) {
  const std::string shown =
      "shown AS (SELECT r.NAME, r.MAIL, sort_shown(r.EXPER, r.RAISED, p.RAISES) AS EXPER, "
      "coalesce(p.RAISES, 0) AS RAISES, r.CHANGE FROM (" +
      std::string(rows) + ") r LEFT JOIN sort_posters p ON p.NAME = r.NAME AND p.MAIL = r.MAIL)";
  return "WITH " + shown +
         ", ranked AS (INSERT INTO sort_ranking AS k (EXPER, NAME, ENTRIES) "
         "SELECT EXPER, NAME, sum(CHANGE) FROM shown GROUP BY EXPER, NAME HAVING sum(CHANGE) <> 0 "
         "ON CONFLICT (EXPER, NAME) DO UPDATE SET ENTRIES = k.ENTRIES + EXCLUDED.ENTRIES "
         "RETURNING k.ctid, k.ENTRIES), "
         "grouped AS (INSERT INTO sort_poster_groups AS g (NAME, MAIL, BASE, ENTRIES) "
         "SELECT NAME, MAIL, EXPER - RAISES, sum(CHANGE) FROM shown WHERE EXPER IS NOT NULL AND "
         "NAME IS NOT NULL AND MAIL IS NOT NULL GROUP BY 1, 2, 3 HAVING sum(CHANGE) <> 0 "
         "ON CONFLICT (NAME, MAIL, BASE) DO UPDATE SET ENTRIES = g.ENTRIES + EXCLUDED.ENTRIES "
         "RETURNING g.ctid, g.ENTRIES) "
         "SELECT (SELECT array_agg(ctid) FROM ranked WHERE ENTRIES <= 0), "
         "(SELECT array_agg(ctid) FROM grouped WHERE ENTRIES <= 0) INTO empty_ranks, empty_groups; "
         "IF empty_ranks IS NOT NULL THEN DELETE FROM sort_ranking WHERE ctid = ANY (empty_ranks); "
         "END IF; IF empty_groups IS NOT NULL THEN "
         "DELETE FROM sort_poster_groups WHERE ctid = ANY (empty_groups); END IF;";
}

const Texts kCreateVersionTriggers = {
    // Moves the numbering of new rows past `id`, a row's ID its writer gave.
    Function("sort_number_past(given bigint) RETURNS void",
             "DECLARE ids regclass; BEGIN "
             "ids := pg_get_serial_sequence('sort_entries', 'id'); "
             "IF ids IS NOT NULL AND given > coalesce(pg_sequence_last_value(ids), 0) THEN "
             "PERFORM setval(ids, given); END IF; END"),
    // Each statement's rows at once, so a bulk write moves the version row
    // and each group of the ranking once a statement, not once a row.
    Function("sort_version_insert() RETURNS trigger",
             "DECLARE counted bigint; top bigint; " + std::string(kEmptyGroups) +
                 " BEGIN "
                 "SELECT count(*), max(ID) INTO counted, top FROM added; "
                 "IF counted = 0 THEN RETURN NULL; END IF; "
                 "UPDATE sort_version SET VERSION = VERSION + counted, ENTRIES = ENTRIES + counted "
                 "WHERE ID = 1; PERFORM sort_number_past(top); " +
                 CountRows("SELECT NAME, MAIL, EXPER, RAISED, 1 AS CHANGE FROM added") +
                 " RETURN NULL; END"),
    Function("sort_version_update() RETURNS trigger",
             "DECLARE counted bigint; top bigint; " + std::string(kEmptyGroups) +
                 " BEGIN "
                 "SELECT count(*), max(ID) INTO counted, top FROM added; "
                 "IF counted = 0 THEN RETURN NULL; END IF; "
                 "UPDATE sort_version SET VERSION = VERSION + counted WHERE ID = 1; "
                 "PERFORM sort_number_past(top); " +
                 CountRows("SELECT NAME, MAIL, EXPER, RAISED, -1 AS CHANGE FROM gone UNION ALL "
                           "SELECT NAME, MAIL, EXPER, RAISED, 1 FROM added") +
                 " RETURN NULL; END"),
    Function("sort_version_reorder() RETURNS trigger",
             "BEGIN UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1; RETURN NULL; "
             "END"),
    Function(
        "sort_version_delete() RETURNS trigger",
        "DECLARE counted bigint; " + std::string(kEmptyGroups) +
            " BEGIN SELECT count(*) INTO counted FROM gone; "
            "IF counted = 0 THEN RETURN NULL; END IF; "
            "UPDATE sort_version SET VERSION = VERSION + counted, ENTRIES = ENTRIES - counted, "
            "REORDERS = REORDERS + counted WHERE ID = 1; " +
            CountRows("SELECT NAME, MAIL, EXPER, RAISED, -1 AS CHANGE FROM gone") +
            " RETURN NULL; END"),
    // The rows gone at once: so are their groups. (The posters' raises stay:
    // a new row is written with its poster's raises so far.)
    Function("sort_version_truncate() RETURNS trigger",
             "BEGIN UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = 0, "
             "REORDERS = REORDERS + 1 WHERE ID = 1; DELETE FROM sort_ranking; "
             "DELETE FROM sort_poster_groups; RETURN NULL; END"),
    // A poster's raises went from `from` to NEW.RAISES: each group of their
    // rows moves in the ranking by as much.
    Function("sort_version_raise() RETURNS trigger",
             "DECLARE raised_before bigint; g record; BEGIN "
             "IF TG_OP = 'UPDATE' THEN raised_before := OLD.RAISES; ELSE raised_before := 0; "
             "END IF; "
             "FOR g IN SELECT BASE, ENTRIES FROM sort_poster_groups WHERE NAME = NEW.NAME AND "
             "MAIL = NEW.MAIL LOOP "
             "PERFORM sort_rank(g.BASE + raised_before, NEW.NAME, -g.ENTRIES); "
             "PERFORM sort_rank(g.BASE + NEW.RAISES, NEW.NAME, g.ENTRIES); END LOOP; "
             "UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1; RETURN NULL; END"),
    // (A trigger of each row before may stand under these names.)
    "DROP TRIGGER IF EXISTS sort_version_insert ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_update ON sort_entries",
    "DROP TRIGGER IF EXISTS sort_version_delete ON sort_entries",
    "CREATE TRIGGER sort_version_insert AFTER INSERT ON sort_entries "
    "REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION sort_version_insert()",
    "CREATE TRIGGER sort_version_update AFTER UPDATE ON sort_entries "
    "REFERENCING OLD TABLE AS gone NEW TABLE AS added "
    "FOR EACH STATEMENT EXECUTE FUNCTION sort_version_update()",
    // (Writes through `sort` set every column: only a changed ORDER1 or ID
    // can move an entry.)
    "CREATE OR REPLACE TRIGGER sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort_entries "
    "FOR EACH ROW WHEN (NEW.ORDER1 IS DISTINCT FROM OLD.ORDER1 OR NEW.ID IS DISTINCT FROM "
    "OLD.ID) EXECUTE FUNCTION sort_version_reorder()",
    "CREATE TRIGGER sort_version_delete AFTER DELETE ON sort_entries "
    "REFERENCING OLD TABLE AS gone FOR EACH STATEMENT EXECUTE FUNCTION sort_version_delete()",
    "CREATE OR REPLACE TRIGGER sort_version_truncate AFTER TRUNCATE ON sort_entries "
    "FOR EACH STATEMENT EXECUTE FUNCTION sort_version_truncate()",
    "CREATE OR REPLACE TRIGGER sort_version_raise_first AFTER INSERT ON sort_posters "
    "FOR EACH ROW EXECUTE FUNCTION sort_version_raise()",
    "CREATE OR REPLACE TRIGGER sort_version_raise AFTER UPDATE ON sort_posters "
    "FOR EACH ROW EXECUTE FUNCTION sort_version_raise()",
    "ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_insert",
    "ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_update",
    "ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_reorder",
    "ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_delete",
    "ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_truncate",
    "ALTER TABLE sort_posters ENABLE ALWAYS TRIGGER sort_version_raise_first",
    "ALTER TABLE sort_posters ENABLE ALWAYS TRIGGER sort_version_raise",
};

// A raise first writes the poster's rows without EXPER as 0 at the raises
// so far (a NULL counts as 0), then counts one raise more.
const Texts kRaisePosterEntries = {
    "UPDATE sort_entries SET EXPER = 0, RAISED = coalesce(sort_raises(NAME, MAIL), 0) "
    "WHERE NAME = ? AND MAIL = ? AND EXPER IS NULL",
    "INSERT INTO sort_posters AS p (NAME, MAIL, RAISES) VALUES (?, ?, 1) "
    "ON CONFLICT (NAME, MAIL) DO UPDATE SET RAISES = p.RAISES + 1",
};

// Each poster's groups as the rows give them: NAME, MAIL, BASE, ENTRIES.
constexpr std::string_view kPosterGroupsOfRows =
    "SELECT s.NAME, s.MAIL, s.EXPER - coalesce(p.RAISES, 0), count(*) FROM sort s "
    "LEFT JOIN sort_posters p ON p.NAME = s.NAME AND p.MAIL = s.MAIL "
    "WHERE s.EXPER IS NOT NULL AND s.NAME IS NOT NULL AND s.MAIL IS NOT NULL GROUP BY 1, 2, 3";
constexpr std::string_view kRankingOfRows =
    "SELECT EXPER, NAME, count(*) FROM sort GROUP BY EXPER, NAME";

const Texts kRecountRanking = {
    "DELETE FROM sort_ranking",
    "INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) " + std::string(kRankingOfRows),
    "DELETE FROM sort_poster_groups",
    "INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) " +
        std::string(kPosterGroupsOfRows),
};

std::string CountRankingFaults() {
  // (What the rows give is worked out once for both ways.)
  const std::string ranking = "SELECT EXPER, NAME, ENTRIES FROM sort_ranking";
  const std::string groups = "SELECT NAME, MAIL, BASE, ENTRIES FROM sort_poster_groups";
  auto count = [](const std::string& a, const std::string& b) {
    return "(SELECT count(*) FROM (" + a + " EXCEPT " + b + ") d)";
  };
  return "WITH ranking_of_rows AS MATERIALIZED (" + std::string(kRankingOfRows) +
         "), groups_of_rows AS MATERIALIZED (" + std::string(kPosterGroupsOfRows) + ") SELECT " +
         count(ranking, "SELECT * FROM ranking_of_rows") + " + " +
         count("SELECT * FROM ranking_of_rows", ranking) + " + " +
         count(groups, "SELECT * FROM groups_of_rows") + " + " +
         count("SELECT * FROM groups_of_rows", groups);
}

const std::string kCountRankingFaults = CountRankingFaults();

}  // namespace

const TableSchema kPostgresSchema{
    .create_table = kCreateTable,
    .convert_table = kConvertTable,
    .create_version_table = kCreateVersionTable,
    .fill_version_row =
        "INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) "
        "SELECT 1, floor((random() - 0.5) * 9.0e18)::bigint, 1, (SELECT count(*) FROM "
        "sort_entries), 0 WHERE NOT EXISTS (SELECT 1 FROM sort_version WHERE ID = 1)",
    .count_current_version_column =
        "SELECT count(*) FROM pg_catalog.pg_attribute WHERE attrelid = to_regclass('sort_version') "
        "AND attname = 'reorders' AND NOT attisdropped",
    // A trigger disabled by another tool counts as missing, and so does an
    // earlier build's trigger of each row where one of each statement is due.
    .count_version_triggers =
        "SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgrelid IN (to_regclass('sort_entries'), "
        "to_regclass('sort_posters')) AND tgenabled = 'A' AND (tgname IN ('sort_version_reorder', "
        "'sort_version_truncate', 'sort_version_raise_first', 'sort_version_raise') OR "
        "(tgname IN ('sort_version_insert', 'sort_version_update', 'sort_version_delete') AND "
        "tgtype & 1 = 0))",
    .drop_version_triggers = kDropVersionTriggers,
    .create_version_triggers = kCreateVersionTriggers,
    .version_triggers = static_cast<std::int64_t>(std::size(kDropVersionTriggers)),
    .raise_poster_entries = kRaisePosterEntries,
    .count_earlier_columns =
        "SELECT count(*) FROM pg_catalog.pg_attribute WHERE attrelid = to_regclass('sort') AND "
        "attnum > 0 AND NOT attisdropped AND attname IN ('id', 'name', 'mail', 'topic', "
        "'message', 'order1', 'order2', 'order3', 'adddate', 'line', 'exper', 'pro', 'icq')",
    .count_write_triggers =
        "SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgrelid = to_regclass('sort') AND "
        "tgenabled <> 'D' AND tgname IN ('sort_write_insert', 'sort_write_update', "
        "'sort_write_delete')",
    .write_triggers = 3,
    .recount_ranking = kRecountRanking,
    .count_ranking_faults = kCountRankingFaults,
};

}  // namespace vorel::store
