-- Version 3, each poster's count of raises in a row of its own: the rows move to
-- `sort_entries`, each with the raise count its poster had when its EXPER
-- was written (RAISED); a poster's raises are one row of `sort_posters`, and
-- `sort` becomes a view that adds the raises since to every row, so a save
-- raises a poster's entries by changing one row. The view is writable (its
-- triggers write `sort_entries`); the version triggers move to the rows'
-- table and the posters' and also keep the ranking's groups: `sort_ranking`
-- (the rows by EXPER and NAME as readers of `sort` see them) and
-- `sort_poster_groups` (a poster's rows by EXPER less the raises, so a
-- raise shifts the ranking a group at a time). The plain table keeps its
-- rows, IDs, numbering and thread index under its new name; its ranking
-- index gives way to the ranking's tables, which are filled from the rows.
--
-- What a reader sees as a row's EXPER: the stored value while its poster
-- has not been raised since it was written, else the stored value plus the
-- raises since. Rows raised later than written hold whole numbers: a raise
-- first writes the poster's rows that hold anything else (or a number so
-- large that adding could leave the whole numbers) as their whole number.
-- The triggers count the row a REPLACE drops (noted in `sort_replacing`
-- before the write, which may yet be ignored) out of the ranking when the
-- write is done, unless the delete trigger has counted it already.

-- The plain table's version triggers go; they are made afresh below.
DROP TRIGGER IF EXISTS sort_version_insert_over;

DROP TRIGGER IF EXISTS sort_version_insert;

DROP TRIGGER IF EXISTS sort_version_update_over;

DROP TRIGGER IF EXISTS sort_version_update;

DROP TRIGGER IF EXISTS sort_version_reorder;

DROP TRIGGER IF EXISTS sort_version_delete;

DROP TRIGGER IF EXISTS sort_version_raise_first;

DROP TRIGGER IF EXISTS sort_version_raise;

ALTER TABLE sort RENAME TO sort_entries;

ALTER TABLE sort_entries ADD COLUMN RAISED INTEGER NOT NULL DEFAULT 0;

-- The rows a raise writes before it counts: no whole number, or one near
-- the ends of the whole numbers (where adding turns it into a real).
CREATE INDEX IF NOT EXISTS sort_uneven ON sort_entries (NAME, MAIL) WHERE (typeof(EXPER) <>
    'integer' OR EXPER > 4611686018427387904 OR EXPER < -4611686018427387904);

CREATE TABLE IF NOT EXISTS sort_posters (NAME TEXT COLLATE BINARY NOT NULL,
    MAIL TEXT COLLATE BINARY NOT NULL,
    RAISES INTEGER NOT NULL,
    PRIMARY KEY (NAME, MAIL)) WITHOUT ROWID;

-- A poster's rows by EXPER less the poster's raises (whole numbers only).
CREATE TABLE IF NOT EXISTS sort_poster_groups (NAME TEXT COLLATE BINARY NOT NULL,
    MAIL TEXT COLLATE BINARY NOT NULL,
    BASE INTEGER NOT NULL,
    ENTRIES INTEGER NOT NULL,
    PRIMARY KEY (NAME, MAIL, BASE)) WITHOUT ROWID;

-- The rows by (EXPER, NAME) as readers of `sort` see them.
CREATE TABLE IF NOT EXISTS sort_ranking (EXPER INTEGER,
    NAME TEXT COLLATE BINARY,
    ENTRIES INTEGER NOT NULL);

CREATE INDEX IF NOT EXISTS sort_ranking_order ON sort_ranking (EXPER DESC, NAME);

-- The row a REPLACE drops, while its write is under way.
CREATE TABLE IF NOT EXISTS sort_replacing (ID INTEGER PRIMARY KEY,
    NAME TEXT,
    MAIL TEXT,
    EXPER INTEGER,
    RAISED INTEGER);

CREATE VIEW IF NOT EXISTS sort AS SELECT e.ID AS ID, e.NAME AS NAME, e.MAIL AS MAIL, e.TOPIC AS
    TOPIC, e.MESSAGE AS MESSAGE, e.ORDER1 AS ORDER1, e.ORDER2 AS ORDER2, e.ORDER3 AS ORDER3,
    e.ADDDATE AS ADDDATE, e.LINE AS LINE, CASE WHEN p.RAISES IS NULL OR p.RAISES = e.RAISED THEN
    e.EXPER ELSE e.EXPER + (p.RAISES - e.RAISED) END AS EXPER, e.PRO AS PRO, e.ICQ AS ICQ FROM
    sort_entries e LEFT JOIN sort_posters p ON p.NAME = e.NAME AND p.MAIL = e.MAIL;

-- Another tool's writes to `sort`. An insert's conflict clause (INSERT OR
-- REPLACE) carries over to the entries' table. A column left out of an
-- insert reads as NULL here, so ORDER2, ORDER3 and ADDDATE take their
-- defaults when NULL.
CREATE TRIGGER IF NOT EXISTS sort_write_insert INSTEAD OF INSERT ON sort BEGIN
    INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE,
        EXPER, PRO, ICQ, RAISED) VALUES (NEW.ID, NEW.NAME, NEW.MAIL, NEW.TOPIC, NEW.MESSAGE,
        NEW.ORDER1, coalesce(NEW.ORDER2, 0), coalesce(NEW.ORDER3, 0), coalesce(NEW.ADDDATE,
        datetime('now', 'localtime')), NEW.LINE, NEW.EXPER, NEW.PRO, NEW.ICQ, coalesce((SELECT
        RAISES FROM sort_posters WHERE NAME = NEW.NAME AND MAIL = NEW.MAIL), 0));
END;

CREATE TRIGGER IF NOT EXISTS sort_write_update INSTEAD OF UPDATE ON sort BEGIN
    UPDATE sort_entries SET ID = NEW.ID, NAME = NEW.NAME, MAIL = NEW.MAIL, TOPIC = NEW.TOPIC,
        MESSAGE = NEW.MESSAGE, ORDER1 = NEW.ORDER1, ORDER2 = NEW.ORDER2, ORDER3 = NEW.ORDER3,
        ADDDATE = NEW.ADDDATE, LINE = NEW.LINE, EXPER = NEW.EXPER, PRO = NEW.PRO, ICQ = NEW.ICQ,
        RAISED = coalesce((SELECT RAISES FROM sort_posters WHERE NAME = NEW.NAME AND MAIL =
        NEW.MAIL), 0) WHERE ID = OLD.ID;
END;

CREATE TRIGGER IF NOT EXISTS sort_write_delete INSTEAD OF DELETE ON sort BEGIN
    DELETE FROM sort_entries WHERE ID = OLD.ID;
END;

DROP INDEX IF EXISTS sort_exper_name;

-- The version row made afresh, the rows counted.
DELETE FROM sort_version;

INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) SELECT 1, random(), 1, (SELECT
    count(*) FROM sort_entries), 0 WHERE NOT EXISTS (SELECT 1 FROM sort_version WHERE ID = 1);

CREATE TRIGGER IF NOT EXISTS sort_version_insert_over BEFORE INSERT ON sort_entries WHEN EXISTS
    (SELECT 1 FROM sort_entries WHERE ID = NEW.ID) BEGIN
    UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1;
    DELETE FROM sort_replacing;
    INSERT INTO sort_replacing (ID, NAME, MAIL, EXPER, RAISED) SELECT ID, NAME, MAIL, EXPER, RAISED
        FROM sort_entries WHERE ID = NEW.ID;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_insert AFTER INSERT ON sort_entries BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES + 1 - (REPLACING IS NEW.ID),
        REORDERS = REORDERS + (REPLACING IS NEW.ID), REPLACING = NULL WHERE ID = 1;
    UPDATE sort_ranking SET ENTRIES = ENTRIES - 1 WHERE rowid = (SELECT r.rowid FROM (SELECT NAME,
        MAIL, EXPER, RAISED FROM sort_replacing WHERE ID = NEW.ID) x, sort_ranking r WHERE r.EXPER
        IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS
        NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED
        THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
        x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    UPDATE sort_poster_groups SET ENTRIES = ENTRIES - 1 WHERE (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT NAME, MAIL, EXPER, RAISED FROM sort_replacing
        WHERE ID = NEW.ID) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME IS NOT NULL
        AND x.MAIL IS NOT NULL);
    DELETE FROM sort_ranking WHERE ENTRIES <= 0 AND rowid = (SELECT r.rowid FROM (SELECT NAME, MAIL,
        EXPER, RAISED FROM sort_replacing WHERE ID = NEW.ID) x, sort_ranking r WHERE r.EXPER IS
        (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL
        OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN
        x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
        x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    DELETE FROM sort_poster_groups WHERE ENTRIES <= 0 AND (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT NAME, MAIL, EXPER, RAISED FROM sort_replacing
        WHERE ID = NEW.ID) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME IS NOT NULL
        AND x.MAIL IS NOT NULL);
    DELETE FROM sort_replacing;
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT (CASE WHEN (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER +
        ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END),
        x.NAME, 0 FROM (SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER, NEW.RAISED AS
        RAISED) x WHERE NOT EXISTS (SELECT 1 FROM sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT
        RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES
        FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE
        x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) -
        x.RAISED) END) AND r.NAME IS x.NAME);
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT x.NAME, x.MAIL, (CASE WHEN
        (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT
        RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE
        x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) -
        x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
        x.MAIL), 0), 0 FROM (SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER,
        NEW.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME
        = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME IS NOT NULL
        AND x.MAIL IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sort_poster_groups g WHERE g.NAME =
        x.NAME AND g.MAIL = x.MAIL AND g.BASE = (CASE WHEN (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT
        RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL), 0));
    UPDATE sort_ranking SET ENTRIES = ENTRIES + 1 WHERE rowid = (SELECT r.rowid FROM (SELECT
        NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER, NEW.RAISED AS RAISED) x,
        sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    UPDATE sort_poster_groups SET ENTRIES = ENTRIES + 1 WHERE (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS
        EXPER, NEW.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME
        IS NOT NULL AND x.MAIL IS NOT NULL);
END;

CREATE TRIGGER IF NOT EXISTS sort_version_update_over BEFORE UPDATE OF ID ON sort_entries WHEN
    NEW.ID IS NOT OLD.ID AND EXISTS (SELECT 1 FROM sort_entries WHERE ID = NEW.ID) BEGIN
    UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1;
    DELETE FROM sort_replacing;
    INSERT INTO sort_replacing (ID, NAME, MAIL, EXPER, RAISED) SELECT ID, NAME, MAIL, EXPER, RAISED
        FROM sort_entries WHERE ID = NEW.ID;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_update AFTER UPDATE ON sort_entries BEGIN
    UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - (REPLACING IS NEW.ID AND
        NEW.ID IS NOT OLD.ID), REPLACING = NULL WHERE ID = 1;
    UPDATE sort_ranking SET ENTRIES = ENTRIES - 1 WHERE rowid = (SELECT r.rowid FROM (SELECT NAME,
        MAIL, EXPER, RAISED FROM sort_replacing WHERE ID = NEW.ID AND NEW.ID IS NOT OLD.ID) x,
        sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    UPDATE sort_poster_groups SET ENTRIES = ENTRIES - 1 WHERE (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT NAME, MAIL, EXPER, RAISED FROM sort_replacing
        WHERE ID = NEW.ID AND NEW.ID IS NOT OLD.ID) x WHERE typeof((CASE WHEN (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER +
        ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) =
        'integer' AND x.NAME IS NOT NULL AND x.MAIL IS NOT NULL);
    DELETE FROM sort_ranking WHERE ENTRIES <= 0 AND rowid = (SELECT r.rowid FROM (SELECT NAME, MAIL,
        EXPER, RAISED FROM sort_replacing WHERE ID = NEW.ID AND NEW.ID IS NOT OLD.ID) x,
        sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    DELETE FROM sort_poster_groups WHERE ENTRIES <= 0 AND (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT NAME, MAIL, EXPER, RAISED FROM sort_replacing
        WHERE ID = NEW.ID AND NEW.ID IS NOT OLD.ID) x WHERE typeof((CASE WHEN (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER +
        ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) =
        'integer' AND x.NAME IS NOT NULL AND x.MAIL IS NOT NULL);
    DELETE FROM sort_replacing;
    UPDATE sort_ranking SET ENTRIES = ENTRIES - 1 WHERE rowid = (SELECT r.rowid FROM (SELECT
        OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS EXPER, OLD.RAISED AS RAISED) x,
        sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    UPDATE sort_poster_groups SET ENTRIES = ENTRIES - 1 WHERE (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS
        EXPER, OLD.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME
        IS NOT NULL AND x.MAIL IS NOT NULL);
    DELETE FROM sort_ranking WHERE ENTRIES <= 0 AND rowid = (SELECT r.rowid FROM (SELECT OLD.NAME AS
        NAME, OLD.MAIL AS MAIL, OLD.EXPER AS EXPER, OLD.RAISED AS RAISED) x, sort_ranking r WHERE
        r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
        x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    DELETE FROM sort_poster_groups WHERE ENTRIES <= 0 AND (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS
        EXPER, OLD.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME
        IS NOT NULL AND x.MAIL IS NOT NULL);
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT (CASE WHEN (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER +
        ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END),
        x.NAME, 0 FROM (SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER, NEW.RAISED AS
        RAISED) x WHERE NOT EXISTS (SELECT 1 FROM sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT
        RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES
        FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE
        x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) -
        x.RAISED) END) AND r.NAME IS x.NAME);
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT x.NAME, x.MAIL, (CASE WHEN
        (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT
        RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE
        x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) -
        x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
        x.MAIL), 0), 0 FROM (SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER,
        NEW.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME
        = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME IS NOT NULL
        AND x.MAIL IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sort_poster_groups g WHERE g.NAME =
        x.NAME AND g.MAIL = x.MAIL AND g.BASE = (CASE WHEN (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT
        RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL), 0));
    UPDATE sort_ranking SET ENTRIES = ENTRIES + 1 WHERE rowid = (SELECT r.rowid FROM (SELECT
        NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS EXPER, NEW.RAISED AS RAISED) x,
        sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    UPDATE sort_poster_groups SET ENTRIES = ENTRIES + 1 WHERE (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT NEW.NAME AS NAME, NEW.MAIL AS MAIL, NEW.EXPER AS
        EXPER, NEW.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME
        IS NOT NULL AND x.MAIL IS NOT NULL);
END;

-- (Writes through `sort` set every column: only a changed ORDER1 or ID
-- can move an entry.)
CREATE TRIGGER IF NOT EXISTS sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort_entries WHEN
    NEW.ORDER1 IS NOT OLD.ORDER1 OR NEW.ID IS NOT OLD.ID BEGIN
    UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_delete AFTER DELETE ON sort_entries BEGIN
    UPDATE sort_ranking SET ENTRIES = ENTRIES - 1 WHERE rowid = (SELECT r.rowid FROM (SELECT
        OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS EXPER, OLD.RAISED AS RAISED) x,
        sort_ranking r WHERE r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    UPDATE sort_poster_groups SET ENTRIES = ENTRIES - 1 WHERE (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS
        EXPER, OLD.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME
        IS NOT NULL AND x.MAIL IS NOT NULL);
    DELETE FROM sort_ranking WHERE ENTRIES <= 0 AND rowid = (SELECT r.rowid FROM (SELECT OLD.NAME AS
        NAME, OLD.MAIL AS MAIL, OLD.EXPER AS EXPER, OLD.RAISED AS RAISED) x, sort_ranking r WHERE
        r.EXPER IS (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
        x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) AND r.NAME IS x.NAME);
    DELETE FROM sort_poster_groups WHERE ENTRIES <= 0 AND (NAME, MAIL, BASE) = (SELECT x.NAME,
        x.MAIL, (CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL)
        IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) =
        x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
        AND MAIL = x.MAIL) - x.RAISED) END) - coalesce((SELECT RAISES FROM sort_posters WHERE NAME =
        x.NAME AND MAIL = x.MAIL), 0) FROM (SELECT OLD.NAME AS NAME, OLD.MAIL AS MAIL, OLD.EXPER AS
        EXPER, OLD.RAISED AS RAISED) x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters
        WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE
        NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM
        sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME
        IS NOT NULL AND x.MAIL IS NOT NULL);
    DELETE FROM sort_replacing WHERE ID = OLD.ID;
    UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - 1, REORDERS = REORDERS + 1,
        REPLACING = CASE WHEN REPLACING IS OLD.ID THEN NULL ELSE REPLACING END WHERE ID = 1;
END;

-- A raise changes what every row of the poster shows.
CREATE TRIGGER IF NOT EXISTS sort_version_raise_first AFTER INSERT ON sort_posters BEGIN
    UPDATE sort_ranking SET ENTRIES = ENTRIES - (SELECT g.ENTRIES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL AND g.BASE + 0 = sort_ranking.EXPER) WHERE NAME =
        NEW.NAME AND EXPER IN (SELECT g.BASE + 0 FROM sort_poster_groups g WHERE g.NAME = NEW.NAME
        AND g.MAIL = NEW.MAIL);
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT g.BASE + NEW.RAISES, NEW.NAME, 0 FROM
        sort_poster_groups g WHERE g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL AND NOT EXISTS (SELECT 1
        FROM sort_ranking r WHERE r.EXPER = g.BASE + NEW.RAISES AND r.NAME = NEW.NAME);
    UPDATE sort_ranking SET ENTRIES = ENTRIES + (SELECT g.ENTRIES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL AND g.BASE + NEW.RAISES = sort_ranking.EXPER) WHERE
        NAME = NEW.NAME AND EXPER IN (SELECT g.BASE + NEW.RAISES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL);
    DELETE FROM sort_ranking WHERE NAME = NEW.NAME AND ENTRIES <= 0 AND EXPER IN (SELECT g.BASE + 0
        FROM sort_poster_groups g WHERE g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL);
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_raise AFTER UPDATE ON sort_posters BEGIN
    UPDATE sort_ranking SET ENTRIES = ENTRIES - (SELECT g.ENTRIES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL AND g.BASE + OLD.RAISES = sort_ranking.EXPER) WHERE
        NAME = NEW.NAME AND EXPER IN (SELECT g.BASE + OLD.RAISES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL);
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT g.BASE + NEW.RAISES, NEW.NAME, 0 FROM
        sort_poster_groups g WHERE g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL AND NOT EXISTS (SELECT 1
        FROM sort_ranking r WHERE r.EXPER = g.BASE + NEW.RAISES AND r.NAME = NEW.NAME);
    UPDATE sort_ranking SET ENTRIES = ENTRIES + (SELECT g.ENTRIES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL AND g.BASE + NEW.RAISES = sort_ranking.EXPER) WHERE
        NAME = NEW.NAME AND EXPER IN (SELECT g.BASE + NEW.RAISES FROM sort_poster_groups g WHERE
        g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL);
    DELETE FROM sort_ranking WHERE NAME = NEW.NAME AND ENTRIES <= 0 AND EXPER IN (SELECT g.BASE +
        OLD.RAISES FROM sort_poster_groups g WHERE g.NAME = NEW.NAME AND g.MAIL = NEW.MAIL);
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;

-- The ranking's tables filled from the rows.
DELETE FROM sort_ranking;

INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort GROUP BY
    EXPER, NAME;

DELETE FROM sort_poster_groups;

INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT x.NAME, x.MAIL, (CASE WHEN (SELECT
    RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM
    sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER +
    ((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL) - x.RAISED) END) -
    coalesce((SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL = x.MAIL), 0), count(*)
    FROM sort_entries x WHERE typeof((CASE WHEN (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME
    AND MAIL = x.MAIL) IS NULL OR (SELECT RAISES FROM sort_posters WHERE NAME = x.NAME AND MAIL =
    x.MAIL) = x.RAISED THEN x.EXPER ELSE x.EXPER + ((SELECT RAISES FROM sort_posters WHERE NAME =
    x.NAME AND MAIL = x.MAIL) - x.RAISED) END)) = 'integer' AND x.NAME IS NOT NULL AND x.MAIL IS NOT
    NULL GROUP BY 1, 2, 3;
