-- Version 1, the board's table: `sort`, its thirteen columns and its
-- indexes. Text compares byte by byte, so ORDER1's text
-- order is the board's order.
--
-- (In every schema file statements are parted by blank lines and a line
-- beginning with "--" is a comment: store/schema_statements.h.)

CREATE TABLE IF NOT EXISTS sort (ID INTEGER PRIMARY KEY AUTOINCREMENT,
    NAME TEXT COLLATE BINARY,
    MAIL TEXT COLLATE BINARY,
    TOPIC TEXT COLLATE BINARY,
    MESSAGE TEXT COLLATE BINARY,
    ORDER1 TEXT COLLATE BINARY,
    ORDER2 INTEGER DEFAULT 0,
    ORDER3 INTEGER DEFAULT 0,
    ADDDATE TEXT DEFAULT (datetime('now', 'localtime')),
    LINE TEXT COLLATE BINARY,
    EXPER INTEGER,
    PRO TEXT COLLATE BINARY,
    ICQ INTEGER);

-- (An index of the engine holds each row's ID after its columns.)
CREATE INDEX IF NOT EXISTS sort_order1 ON sort (ORDER1);

CREATE INDEX IF NOT EXISTS sort_exper_name ON sort (EXPER DESC, NAME);

-- A poster's rows in thread order, for the save's read of the last row.
CREATE INDEX IF NOT EXISTS sort_poster ON sort (NAME, MAIL, ORDER1);
