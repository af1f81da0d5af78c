-- Version 2: the version row beside the plain table, and the side tables.
--
-- The version row tells which state of `sort` a reader sees (store/
-- table_version.h). Its triggers count every insert, update and delete,
-- also another tool's, whatever its settings: a REPLACE drops the row it
-- overwrites without firing delete triggers unless the writer's connection
-- has recursive_triggers on, so a BEFORE trigger notes that row's ID in
-- REPLACING, and the row's AFTER trigger counts it as dropped unless the
-- delete trigger has already done so (and cleared it).

-- A board of version 1 may keep a version row of a first kind that
-- counts fewer changes: it is made afresh, with its triggers.
DROP TRIGGER IF EXISTS sort_version_insert_over;

DROP TRIGGER IF EXISTS sort_version_insert;

DROP TRIGGER IF EXISTS sort_version_update_over;

DROP TRIGGER IF EXISTS sort_version_update;

DROP TRIGGER IF EXISTS sort_version_reorder;

DROP TRIGGER IF EXISTS sort_version_delete;

DROP TABLE IF EXISTS sort_version;

CREATE TABLE IF NOT EXISTS sort_version (ID INTEGER PRIMARY KEY CHECK (ID = 1),
    STAMP INTEGER NOT NULL,
    VERSION INTEGER NOT NULL,
    ENTRIES INTEGER NOT NULL,
    REORDERS INTEGER NOT NULL DEFAULT 0,
    REPLACING INTEGER);

-- The row, with the rows counted.
INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) SELECT 1, random(), 1, (SELECT
    count(*) FROM sort), 0 WHERE NOT EXISTS (SELECT 1 FROM sort_version WHERE ID = 1);

CREATE TRIGGER IF NOT EXISTS sort_version_insert_over BEFORE INSERT ON sort WHEN EXISTS (SELECT 1
    FROM sort WHERE ID = NEW.ID) BEGIN
    UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_insert AFTER INSERT ON sort BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES + 1 - (REPLACING IS NEW.ID),
        REORDERS = REORDERS + (REPLACING IS NEW.ID), REPLACING = NULL WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_update_over BEFORE UPDATE OF ID ON sort WHEN NEW.ID IS NOT
    OLD.ID AND EXISTS (SELECT 1 FROM sort WHERE ID = NEW.ID) BEGIN
    UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_update AFTER UPDATE ON sort BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - (REPLACING IS NEW.ID AND
        NEW.ID IS NOT OLD.ID), REPLACING = NULL WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort BEGIN
    UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_delete AFTER DELETE ON sort BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - 1, REORDERS = REORDERS + 1,
        REPLACING = CASE WHEN REPLACING IS OLD.ID THEN NULL ELSE REPLACING END WHERE ID = 1;
END;

-- Where each entry came from: the client's address, the moment of the save
-- (seconds since 1970 UTC) and the entry it answers (NULL for a new thread).
-- A row goes with its entry's save and is erased once older than the board
-- keeps addresses; the save's rate limit counts these rows.
CREATE TABLE IF NOT EXISTS sort_origin (ID BIGINT PRIMARY KEY,
    ADDRESS TEXT NOT NULL,
    POSTED BIGINT NOT NULL,
    PARENT BIGINT);

CREATE INDEX IF NOT EXISTS sort_origin_address ON sort_origin (ADDRESS, POSTED);

CREATE INDEX IF NOT EXISTS sort_origin_posted ON sort_origin (POSTED);

-- The bans: KIND is "address", "name", "mail" or "word"; EXPIRES (seconds
-- since 1970 UTC) NULL for a ban that holds until removed.
CREATE TABLE IF NOT EXISTS sort_ban (ID INTEGER PRIMARY KEY AUTOINCREMENT,
    KIND TEXT NOT NULL,
    VALUE TEXT NOT NULL,
    REASON TEXT NOT NULL DEFAULT '',
    ADDED BIGINT NOT NULL,
    EXPIRES BIGINT);

-- The hidden entries: their rows stay in `sort`, their cards show a
-- placeholder. Every change here counts as a change of the board in its
-- version row, whoever makes it, so kept pages are made afresh.
CREATE TABLE IF NOT EXISTS sort_hidden (ID BIGINT PRIMARY KEY,
    REASON TEXT NOT NULL DEFAULT '',
    HIDDEN_AT BIGINT NOT NULL);

CREATE TRIGGER IF NOT EXISTS sort_hidden_insert AFTER INSERT ON sort_hidden BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_hidden_update AFTER UPDATE ON sort_hidden BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_hidden_delete AFTER DELETE ON sort_hidden BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;
