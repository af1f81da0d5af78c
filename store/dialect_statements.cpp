/*
 * Words the statements that differ by engine, one constant object for each, from which
 * StatementsFor picks by dialect. Values are bound by place, so a column list, its placeholders
 * and the order in which the values are bound have to change together. The two bulk inserts reach
 * the same rows by different shapes: one placeholder a value on SQLite, one array a column on
 * PostgreSQL. The header's extern declarations must stay included here, because a const object at
 * namespace scope is otherwise visible in its own file only.
 */
#include "store/dialect_statements.h"

namespace vorel::store {

// Each entry binds fifteen values: the thirteen columns, then NAME and MAIL again for the subquery
// that fills RAISED. A full batch of 64 thus binds 64 x 15 = 960, and a larger batch or another
// column raises that towards the engine's limit on bound values in one statement. A poster without
// a row in sort_posters makes max() null, which coalesce turns into 0. The schema read compares
// the first seven characters with substr because the underscore in "sqlite_" would be a wildcard
// in LIKE.
const DialectStatements kSqliteStatements = {
    .integrity_check = "PRAGMA integrity_check",
    .select_board_columns = "SELECT name FROM pragma_table_info('sort') ORDER BY cid",
    // (Names beginning "sqlite_" are the engine's own: its sequences, its
    // statistics and the indexes of its keys.)
    .select_schema_objects =
        "SELECT type, name, CASE WHEN type IN ('index', 'trigger') THEN tbl_name ELSE '' END, "
        "coalesce(sql, '') FROM sqlite_schema WHERE substr(name, 1, 7) <> 'sqlite_' "
        "ORDER BY 1, 2, 3",
    .make_schema = {},
    .use_schema = {},
    .before_bulk_write = "PRAGMA temp_store = MEMORY",
    .binds_arrays = false,
    .entries_per_batch = 64,
    .select_ids_among = "SELECT ID FROM sort WHERE ID IN ",
    .select_keys_among = "SELECT ORDER1 FROM sort WHERE ORDER1 IN ",
    .insert_entries =
        "INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, "
        "ADDDATE, LINE, EXPER, PRO, ICQ, RAISED) VALUES ",
    .insert_entry_row =
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "(SELECT coalesce(max(RAISES), 0) FROM sort_posters WHERE NAME = ? AND MAIL = ?))",
    .move_numbering_past = {},
};

// An insert binds thirteen arrays however many entries it has, so 16384 entries, or 212,992
// values, still take thirteen parameters. The arrays must be equally long: unnest fills up shorter
// ones with nulls. PLACE, the position WITH ORDINALITY adds, puts the rows in the entries' order.
// The schema read limits prokind because pg_get_functiondef fails on an aggregate. The true in
// set_config ends the setting with the transaction. With 41 as the highest ID, setval makes the
// next one 42; on an empty table HAVING leaves no row, so the sequence stays as it is.
const DialectStatements kPostgresStatements = {
    .integrity_check = {},
    .select_board_columns =
        "SELECT column_name FROM information_schema.columns WHERE table_schema = "
        "current_schema() AND table_name = 'sort' ORDER BY ordinal_position",
    // A table by its columns (name, type, NOT NULL, default, identity and
    // collation, in order) and its constraints; the board's schema's name
    // taken out of every definition, and a function's search path (the
    // one its board was made with), so boards in two schemas compare.
    .select_schema_objects =
        "WITH here AS (SELECT to_regnamespace(current_schema())::oid AS ns, "
        "quote_ident(current_schema()) || '.' AS prefix), "
        "objects AS ("
        "SELECT CASE WHEN c.relkind IN ('v', 'm') THEN 'view' ELSE 'table' END AS type, "
        "c.relname::text AS name, '' AS on_table, "
        "CASE WHEN c.relkind IN ('v', 'm') THEN pg_get_viewdef(c.oid) ELSE "
        "(SELECT string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || "
        "CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END || "
        "coalesce(' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid), '') || "
        "CASE WHEN a.attidentity <> '' THEN ' IDENTITY ' || a.attidentity::text ELSE '' END || "
        "CASE WHEN a.attcollation NOT IN (0, 100) THEN ' COLLATE ' || "
        "(SELECT collname FROM pg_collation WHERE oid = a.attcollation) ELSE '' END, "
        "', ' ORDER BY a.attnum) FROM pg_attribute a LEFT JOIN pg_attrdef d ON "
        "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attrelid = c.oid AND "
        "a.attnum > 0 AND NOT a.attisdropped) || coalesce((SELECT '; ' || "
        "string_agg(pg_get_constraintdef(k.oid), '; ' ORDER BY pg_get_constraintdef(k.oid)) "
        "FROM pg_constraint k WHERE k.conrelid = c.oid), '') END AS definition "
        "FROM pg_class c, here WHERE c.relnamespace = here.ns AND "
        "c.relkind IN ('r', 'p', 'v', 'm', 'f') "
        "UNION ALL SELECT 'index', c.relname::text, t.relname::text, pg_get_indexdef(c.oid) "
        "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON "
        "t.oid = i.indrelid, here WHERE c.relnamespace = here.ns "
        "UNION ALL SELECT 'trigger', g.tgname::text, t.relname::text, pg_get_triggerdef(g.oid) "
        "FROM pg_trigger g JOIN pg_class t ON t.oid = g.tgrelid, here WHERE NOT g.tgisinternal "
        "AND t.relnamespace = here.ns "
        "UNION ALL SELECT 'function', p.proname || '(' || "
        "pg_get_function_identity_arguments(p.oid) || ')', '', pg_get_functiondef(p.oid) "
        "FROM pg_proc p, here WHERE p.pronamespace = here.ns AND p.prokind IN ('f', 'p')) "
        "SELECT type, name, on_table, regexp_replace(replace(coalesce(definition, ''), "
        "here.prefix, ''), '\\n SET search_path TO [^\\n]*', '', 'g') "
        "FROM objects, here ORDER BY 1, 2, 3",
    .make_schema = "CREATE SCHEMA ",
    .use_schema = "SELECT set_config('search_path', ?, true)",
    .before_bulk_write = {},
    .binds_arrays = true,
    .entries_per_batch = 16384,
    .select_ids_among = "SELECT ID FROM sort WHERE ID = ANY (?::bigint[])",
    .select_keys_among = "SELECT ORDER1 FROM sort WHERE ORDER1 = ANY (?::text[])",
    .insert_entries =
        "INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, "
        "ADDDATE, LINE, EXPER, PRO, ICQ, RAISED) SELECT r.ID, r.NAME, r.MAIL, r.TOPIC, r.MESSAGE, "
        "r.ORDER1, r.ORDER2, r.ORDER3, r.ADDDATE, r.LINE, r.EXPER, r.PRO, r.ICQ, "
        "(SELECT coalesce(max(p.RAISES), 0) FROM sort_posters p WHERE p.NAME = r.NAME AND "
        "p.MAIL = r.MAIL) FROM unnest(?::bigint[], ?::text[], ?::text[], ?::text[], ?::text[], "
        "?::text[], ?::bigint[], ?::bigint[], ?::text[], ?::text[], ?::bigint[], ?::text[], "
        "?::bigint[]) WITH ORDINALITY AS r (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, "
        "ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ, PLACE) ORDER BY r.PLACE",
    .insert_entry_row = {},
    .move_numbering_past =
        "SELECT setval(pg_get_serial_sequence('%TABLE', 'id'), max(ID)) FROM %TABLE "
        "HAVING count(*) > 0",
};

}  // namespace vorel::store
