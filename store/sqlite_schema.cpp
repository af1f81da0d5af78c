// The embedded engine's table and version triggers. Its triggers count
// every insert, update and delete, also another tool's, whatever its
// settings: a REPLACE drops the row it overwrites without firing delete
// triggers unless the writer's connection has recursive_triggers on, so a
// BEFORE trigger notes that row's ID in `replacing`, and the row's AFTER
// trigger counts it as dropped unless the delete trigger has already done
// so (and cleared it).
#include "store/table_schema.h"

namespace vorel::store {
namespace {

constexpr std::string_view kCreateTable[] = {
    "CREATE TABLE IF NOT EXISTS sort ("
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
    "ICQ INTEGER)",
    // (An index of the engine holds each row's ID after its columns.)
    "CREATE INDEX IF NOT EXISTS sort_order1 ON sort (ORDER1)",
    "CREATE INDEX IF NOT EXISTS sort_exper_name ON sort (EXPER DESC, NAME)",
    // A poster's rows in thread order, for the save's raise and its read of
    // the last row. (Tables made before it have sort_name_mail on NAME, MAIL,
    // which serves the raise alike; the read then walks the poster's rows.)
    "CREATE INDEX IF NOT EXISTS sort_poster ON sort (NAME, MAIL, ORDER1)",
};

constexpr std::string_view kCreateVersionTable[] = {
    "CREATE TABLE IF NOT EXISTS sort_version ("
    "ID INTEGER PRIMARY KEY CHECK (ID = 1), "
    "STAMP INTEGER NOT NULL, "
    "VERSION INTEGER NOT NULL, "
    "ENTRIES INTEGER NOT NULL, "
    "REORDERS INTEGER NOT NULL DEFAULT 0, "
    "REPLACING INTEGER)",
};

constexpr std::string_view kDropVersionTriggers[] = {
    "DROP TRIGGER IF EXISTS sort_version_insert_over",
    "DROP TRIGGER IF EXISTS sort_version_insert",
    "DROP TRIGGER IF EXISTS sort_version_update_over",
    "DROP TRIGGER IF EXISTS sort_version_update",
    "DROP TRIGGER IF EXISTS sort_version_reorder",
    "DROP TRIGGER IF EXISTS sort_version_delete"};

constexpr std::string_view kCreateVersionTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS sort_version_insert_over BEFORE INSERT ON sort "
    "WHEN EXISTS (SELECT 1 FROM sort WHERE ID = NEW.ID) BEGIN "
    "UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_insert AFTER INSERT ON sort BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1, "
    "ENTRIES = ENTRIES + 1 - (REPLACING IS NEW.ID), "
    "REORDERS = REORDERS + (REPLACING IS NEW.ID), REPLACING = NULL WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_update_over BEFORE UPDATE OF ID ON sort "
    "WHEN NEW.ID IS NOT OLD.ID AND EXISTS (SELECT 1 FROM sort WHERE ID = NEW.ID) BEGIN "
    "UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_update AFTER UPDATE ON sort BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1, "
    "ENTRIES = ENTRIES - (REPLACING IS NEW.ID AND NEW.ID IS NOT OLD.ID), REPLACING = NULL "
    "WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort BEGIN "
    "UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_delete AFTER DELETE ON sort BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - 1, "
    "REORDERS = REORDERS + 1, "
    "REPLACING = CASE WHEN REPLACING IS OLD.ID THEN NULL ELSE REPLACING END WHERE ID = 1; END"};

}  // namespace

const TableSchema kSqliteSchema{
    .create_table = kCreateTable,
    .create_version_table = kCreateVersionTable,
    .fill_version_row =
        "INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) "
        "SELECT 1, random(), 1, (SELECT count(*) FROM sort), 0 "
        "WHERE NOT EXISTS (SELECT 1 FROM sort_version WHERE ID = 1)",
    // A version table made by an earlier build has no REPLACING column (nor,
    // earlier still, REORDERS): its triggers miss what a REPLACE drops.
    .count_current_version_column =
        "SELECT count(*) FROM pragma_table_info('sort_version') WHERE name = 'REPLACING'",
    .count_version_triggers =
        "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'sort' AND name "
        "IN ('sort_version_insert_over', 'sort_version_insert', 'sort_version_update_over', "
        "'sort_version_update', 'sort_version_reorder', 'sort_version_delete')",
    .drop_version_triggers = kDropVersionTriggers,
    .create_version_triggers = kCreateVersionTriggers,
    .version_triggers = static_cast<std::int64_t>(std::size(kCreateVersionTriggers)),
    // EXPER read as a whole number, plus 1. What is no whole number counts
    // as 0, so a NULL becomes 1; a real is rounded to the nearest whole
    // number, halves to the even one, and counts as 0 from 9.2e18 on; a text
    // in this INTEGER column is never a whole number (the column's affinity
    // has made any such text an integer). A BLOB, which nothing writes there,
    // counts as 0 too.
    .raise_poster_entries =
        "UPDATE sort SET EXPER = CASE "
        "WHEN typeof(EXPER) = 'integer' THEN EXPER + 1 "
        "WHEN typeof(EXPER) = 'real' AND abs(EXPER) < 9.2e18 THEN CAST(EXPER AS INTEGER) + 1 + "
        "CASE WHEN abs(EXPER - CAST(EXPER AS INTEGER)) > 0.5 OR "
        "(abs(EXPER - CAST(EXPER AS INTEGER)) = 0.5 AND CAST(EXPER AS INTEGER) % 2 <> 0) "
        "THEN (CASE WHEN EXPER < 0 THEN -1 ELSE 1 END) ELSE 0 END "
        "ELSE 1 END "
        "WHERE NAME = ? AND MAIL = ?",
};

}  // namespace vorel::store
