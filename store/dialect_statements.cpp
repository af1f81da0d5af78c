#include "store/dialect_statements.h"

namespace vorel::store {

const DialectStatements kSqliteStatements = {
    .integrity_check = "PRAGMA integrity_check",
    .select_board_columns = "SELECT name FROM pragma_table_info('sort') ORDER BY cid",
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
    .move_ban_numbering_past = {},
};

const DialectStatements kPostgresStatements = {
    .integrity_check = {},
    .select_board_columns =
        "SELECT column_name FROM information_schema.columns WHERE table_schema = "
        "current_schema() AND table_name = 'sort' ORDER BY ordinal_position",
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
    .move_ban_numbering_past =
        "SELECT setval(pg_get_serial_sequence('sort_ban', 'id'), max(ID)) FROM sort_ban "
        "HAVING count(*) > 0",
};

}  // namespace vorel::store
