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
-- The view's own triggers fire only in the server's usual
-- session_replication_role (a view's triggers cannot fire always), so a
-- writer in the replica role writes `sort_entries`, as one that truncates,
-- upserts or merges must. The version triggers take each statement's rows
-- at once, so a bulk write moves the version row and each group of the
-- ranking once a statement, not once a row.

-- The plain table's version triggers go; they are made afresh below.
DROP TRIGGER IF EXISTS sort_version_insert ON sort;

DROP TRIGGER IF EXISTS sort_version_update ON sort;

DROP TRIGGER IF EXISTS sort_version_reorder ON sort;

DROP TRIGGER IF EXISTS sort_version_delete ON sort;

DROP TRIGGER IF EXISTS sort_version_truncate ON sort;

ALTER TABLE sort RENAME TO sort_entries;

-- Its ID numbering is named after the rows' table, as a board made in
-- this layout from the start has it.
ALTER SEQUENCE IF EXISTS sort_id_seq RENAME TO sort_entries_id_seq;

ALTER TABLE sort_entries ADD COLUMN RAISED bigint NOT NULL DEFAULT 0;

DROP INDEX IF EXISTS sort_exper_name;

CREATE INDEX IF NOT EXISTS sort_uneven ON sort_entries (NAME, MAIL) WHERE EXPER IS NULL;

CREATE TABLE IF NOT EXISTS sort_posters (NAME text COLLATE "C" NOT NULL,
    MAIL text COLLATE "C" NOT NULL,
    RAISES bigint NOT NULL,
    PRIMARY KEY (NAME, MAIL));

-- A poster's rows by EXPER less the poster's raises.
CREATE TABLE IF NOT EXISTS sort_poster_groups (NAME text COLLATE "C" NOT NULL,
    MAIL text COLLATE "C" NOT NULL,
    BASE bigint NOT NULL,
    ENTRIES bigint NOT NULL,
    PRIMARY KEY (NAME, MAIL, BASE));

-- The rows by (EXPER, NAME) as readers of `sort` see them, in the
-- ranking's order; a null is one group as any value is.
CREATE TABLE IF NOT EXISTS sort_ranking (EXPER bigint,
    NAME text COLLATE "C",
    ENTRIES bigint NOT NULL);

CREATE UNIQUE INDEX IF NOT EXISTS sort_ranking_order ON sort_ranking (EXPER DESC NULLS LAST, NAME
    NULLS FIRST) NULLS NOT DISTINCT;

-- What a row's EXPER shows: its poster's raises since it was written added.
CREATE OR REPLACE FUNCTION sort_shown(exper bigint, raised bigint, raises bigint) RETURNS bigint
    IMMUTABLE LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
    BEGIN RETURN CASE WHEN raises IS NULL OR raises = raised THEN exper ELSE exper + (raises -
        raised) END;
    END
$$;

CREATE OR REPLACE FUNCTION sort_raises(of_name text, of_mail text) RETURNS bigint STABLE LANGUAGE
    plpgsql SET search_path FROM CURRENT AS $$
    BEGIN RETURN (SELECT RAISES FROM sort_posters WHERE NAME = of_name AND MAIL = of_mail);
    END
$$;

-- `change` more (or fewer) rows in one group of the ranking.
CREATE OR REPLACE FUNCTION sort_rank(group_exper bigint, group_name text, change bigint) RETURNS
    void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
    DECLARE at tid;
    left_over bigint;
    BEGIN INSERT INTO sort_ranking AS r (EXPER, NAME, ENTRIES) VALUES (group_exper, group_name,
        change) ON CONFLICT (EXPER, NAME) DO UPDATE SET ENTRIES = r.ENTRIES + EXCLUDED.ENTRIES
        RETURNING ctid, r.ENTRIES INTO at, left_over;
    IF left_over <= 0 THEN DELETE FROM sort_ranking WHERE ctid = at;
    END IF;
    END
$$;

CREATE OR REPLACE FUNCTION sort_group(group_name text, group_mail text, group_base bigint, change
    bigint) RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
    DECLARE at tid;
    left_over bigint;
    BEGIN INSERT INTO sort_poster_groups AS g (NAME, MAIL, BASE, ENTRIES) VALUES (group_name,
        group_mail, group_base, change) ON CONFLICT (NAME, MAIL, BASE) DO UPDATE SET ENTRIES =
        g.ENTRIES + EXCLUDED.ENTRIES RETURNING ctid, g.ENTRIES INTO at, left_over;
    IF left_over <= 0 THEN DELETE FROM sort_poster_groups WHERE ctid = at;
    END IF;
    END
$$;

-- One row counted in (sign 1) or out (-1) of the ranking's tables.
CREATE OR REPLACE FUNCTION sort_count_row(poster text, address text, exper bigint, raised bigint,
    sign bigint) RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
    DECLARE raises bigint;
    shown bigint;
    BEGIN raises := sort_raises(poster, address);
    shown := sort_shown(exper, raised, raises);
    PERFORM sort_rank(shown, poster, sign);
    IF shown IS NOT NULL AND poster IS NOT NULL AND address IS NOT NULL THEN PERFORM
        sort_group(poster, address, shown - coalesce(raises, 0), sign);
    END IF;
    END
$$;

CREATE OR REPLACE VIEW sort AS SELECT e.ID AS ID, e.NAME AS NAME, e.MAIL AS MAIL, e.TOPIC AS TOPIC,
    e.MESSAGE AS MESSAGE, e.ORDER1 AS ORDER1, e.ORDER2 AS ORDER2, e.ORDER3 AS ORDER3, e.ADDDATE AS
    ADDDATE, e.LINE AS LINE, CASE WHEN p.RAISES IS NULL OR p.RAISES = e.RAISED THEN e.EXPER ELSE
    e.EXPER + (p.RAISES - e.RAISED) END AS EXPER, e.PRO AS PRO, e.ICQ AS ICQ FROM sort_entries e
    LEFT JOIN sort_posters p ON p.NAME = e.NAME AND p.MAIL = e.MAIL;

-- A column another tool's insert leaves out takes the rows' default; a
-- null given stays null.
ALTER VIEW sort ALTER COLUMN ORDER2 SET DEFAULT 0;

ALTER VIEW sort ALTER COLUMN ORDER3 SET DEFAULT 0;

ALTER VIEW sort ALTER COLUMN ADDDATE SET DEFAULT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS');

CREATE OR REPLACE FUNCTION sort_write_insert() RETURNS trigger LANGUAGE plpgsql SET search_path FROM
    CURRENT AS $$
    BEGIN INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE,
        LINE, EXPER, PRO, ICQ, RAISED) VALUES (coalesce(NEW.ID,
        nextval(pg_get_serial_sequence('sort_entries', 'id')::regclass)), NEW.NAME, NEW.MAIL,
        NEW.TOPIC, NEW.MESSAGE, NEW.ORDER1, NEW.ORDER2, NEW.ORDER3, NEW.ADDDATE, NEW.LINE,
        NEW.EXPER, NEW.PRO, NEW.ICQ, coalesce(sort_raises(NEW.NAME, NEW.MAIL), 0)) RETURNING ID INTO
        NEW.ID;
    RETURN NEW;
    END
$$;

CREATE OR REPLACE FUNCTION sort_write_update() RETURNS trigger LANGUAGE plpgsql SET search_path FROM
    CURRENT AS $$
    BEGIN UPDATE sort_entries SET ID = NEW.ID, NAME = NEW.NAME, MAIL = NEW.MAIL, TOPIC = NEW.TOPIC,
        MESSAGE = NEW.MESSAGE, ORDER1 = NEW.ORDER1, ORDER2 = NEW.ORDER2, ORDER3 = NEW.ORDER3,
        ADDDATE = NEW.ADDDATE, LINE = NEW.LINE, EXPER = NEW.EXPER, PRO = NEW.PRO, ICQ = NEW.ICQ,
        RAISED = coalesce(sort_raises(NEW.NAME, NEW.MAIL), 0) WHERE ID = OLD.ID;
    IF NOT FOUND THEN RETURN NULL;
    END IF;
    RETURN NEW;
    END
$$;

CREATE OR REPLACE FUNCTION sort_write_delete() RETURNS trigger LANGUAGE plpgsql SET search_path FROM
    CURRENT AS $$
    BEGIN DELETE FROM sort_entries WHERE ID = OLD.ID;
    IF NOT FOUND THEN RETURN NULL;
    END IF;
    RETURN OLD;
    END
$$;

CREATE OR REPLACE TRIGGER sort_write_insert INSTEAD OF INSERT ON sort FOR EACH ROW EXECUTE FUNCTION
    sort_write_insert();

CREATE OR REPLACE TRIGGER sort_write_update INSTEAD OF UPDATE ON sort FOR EACH ROW EXECUTE FUNCTION
    sort_write_update();

CREATE OR REPLACE TRIGGER sort_write_delete INSTEAD OF DELETE ON sort FOR EACH ROW EXECUTE FUNCTION
    sort_write_delete();

-- The version row made afresh, the rows counted.
DELETE FROM sort_version;

INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) SELECT 1, floor((random() - 0.5) *
    9.0e18)::bigint, 1, (SELECT count(*) FROM sort_entries), 0 WHERE NOT EXISTS (SELECT 1 FROM
    sort_version WHERE ID = 1);

CREATE OR REPLACE FUNCTION sort_number_past(given bigint) RETURNS void LANGUAGE plpgsql SET
    search_path FROM CURRENT AS $$
    DECLARE ids regclass;
    BEGIN ids := pg_get_serial_sequence('sort_entries', 'id');
    IF ids IS NOT NULL AND given > coalesce(pg_sequence_last_value(ids), 0) THEN PERFORM setval(ids,
        given);
    END IF;
    END
$$;

-- Each statement's rows counted at once into the ranking's tables, each
-- group once; a group left with no rows goes.
CREATE OR REPLACE FUNCTION sort_version_insert() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    DECLARE counted bigint;
    top bigint;
    empty_ranks tid[];
    empty_groups tid[];
    BEGIN SELECT count(*), max(ID) INTO counted, top FROM added;
    IF counted = 0 THEN RETURN NULL;
    END IF;
    UPDATE sort_version SET VERSION = VERSION + counted, ENTRIES = ENTRIES + counted WHERE ID = 1;
    PERFORM sort_number_past(top);
    WITH shown AS (SELECT r.NAME, r.MAIL, sort_shown(r.EXPER, r.RAISED, p.RAISES) AS EXPER,
        coalesce(p.RAISES, 0) AS RAISES, r.CHANGE FROM (SELECT NAME, MAIL, EXPER, RAISED, 1 AS
        CHANGE FROM added) r LEFT JOIN sort_posters p ON p.NAME = r.NAME AND p.MAIL = r.MAIL),
        ranked AS (INSERT INTO sort_ranking AS k (EXPER, NAME, ENTRIES) SELECT EXPER, NAME,
        sum(CHANGE) FROM shown GROUP BY EXPER, NAME HAVING sum(CHANGE) <> 0 ON CONFLICT (EXPER,
        NAME) DO UPDATE SET ENTRIES = k.ENTRIES + EXCLUDED.ENTRIES RETURNING k.ctid, k.ENTRIES),
        grouped AS (INSERT INTO sort_poster_groups AS g (NAME, MAIL, BASE, ENTRIES) SELECT NAME,
        MAIL, EXPER - RAISES, sum(CHANGE) FROM shown WHERE EXPER IS NOT NULL AND NAME IS NOT NULL
        AND MAIL IS NOT NULL GROUP BY 1, 2, 3 HAVING sum(CHANGE) <> 0 ON CONFLICT (NAME, MAIL, BASE)
        DO UPDATE SET ENTRIES = g.ENTRIES + EXCLUDED.ENTRIES RETURNING g.ctid, g.ENTRIES) SELECT
        (SELECT array_agg(ctid) FROM ranked WHERE ENTRIES <= 0), (SELECT array_agg(ctid) FROM
        grouped WHERE ENTRIES <= 0) INTO empty_ranks, empty_groups;
    IF empty_ranks IS NOT NULL THEN DELETE FROM sort_ranking WHERE ctid = ANY (empty_ranks);
    END IF;
    IF empty_groups IS NOT NULL THEN DELETE FROM sort_poster_groups WHERE ctid = ANY (empty_groups);
    END IF;
    RETURN NULL;
    END
$$;

CREATE OR REPLACE FUNCTION sort_version_update() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    DECLARE counted bigint;
    top bigint;
    empty_ranks tid[];
    empty_groups tid[];
    BEGIN SELECT count(*), max(ID) INTO counted, top FROM added;
    IF counted = 0 THEN RETURN NULL;
    END IF;
    UPDATE sort_version SET VERSION = VERSION + counted WHERE ID = 1;
    PERFORM sort_number_past(top);
    WITH shown AS (SELECT r.NAME, r.MAIL, sort_shown(r.EXPER, r.RAISED, p.RAISES) AS EXPER,
        coalesce(p.RAISES, 0) AS RAISES, r.CHANGE FROM (SELECT NAME, MAIL, EXPER, RAISED, -1 AS
        CHANGE FROM gone UNION ALL SELECT NAME, MAIL, EXPER, RAISED, 1 FROM added) r LEFT JOIN
        sort_posters p ON p.NAME = r.NAME AND p.MAIL = r.MAIL), ranked AS (INSERT INTO sort_ranking
        AS k (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, sum(CHANGE) FROM shown GROUP BY EXPER, NAME
        HAVING sum(CHANGE) <> 0 ON CONFLICT (EXPER, NAME) DO UPDATE SET ENTRIES = k.ENTRIES +
        EXCLUDED.ENTRIES RETURNING k.ctid, k.ENTRIES), grouped AS (INSERT INTO sort_poster_groups AS
        g (NAME, MAIL, BASE, ENTRIES) SELECT NAME, MAIL, EXPER - RAISES, sum(CHANGE) FROM shown
        WHERE EXPER IS NOT NULL AND NAME IS NOT NULL AND MAIL IS NOT NULL GROUP BY 1, 2, 3 HAVING
        sum(CHANGE) <> 0 ON CONFLICT (NAME, MAIL, BASE) DO UPDATE SET ENTRIES = g.ENTRIES +
        EXCLUDED.ENTRIES RETURNING g.ctid, g.ENTRIES) SELECT (SELECT array_agg(ctid) FROM ranked
        WHERE ENTRIES <= 0), (SELECT array_agg(ctid) FROM grouped WHERE ENTRIES <= 0) INTO
        empty_ranks, empty_groups;
    IF empty_ranks IS NOT NULL THEN DELETE FROM sort_ranking WHERE ctid = ANY (empty_ranks);
    END IF;
    IF empty_groups IS NOT NULL THEN DELETE FROM sort_poster_groups WHERE ctid = ANY (empty_groups);
    END IF;
    RETURN NULL;
    END
$$;

CREATE OR REPLACE FUNCTION sort_version_reorder() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1;
    RETURN NULL;
    END
$$;

CREATE OR REPLACE FUNCTION sort_version_delete() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    DECLARE counted bigint;
    empty_ranks tid[];
    empty_groups tid[];
    BEGIN SELECT count(*) INTO counted FROM gone;
    IF counted = 0 THEN RETURN NULL;
    END IF;
    UPDATE sort_version SET VERSION = VERSION + counted, ENTRIES = ENTRIES - counted, REORDERS =
        REORDERS + counted WHERE ID = 1;
    WITH shown AS (SELECT r.NAME, r.MAIL, sort_shown(r.EXPER, r.RAISED, p.RAISES) AS EXPER,
        coalesce(p.RAISES, 0) AS RAISES, r.CHANGE FROM (SELECT NAME, MAIL, EXPER, RAISED, -1 AS
        CHANGE FROM gone) r LEFT JOIN sort_posters p ON p.NAME = r.NAME AND p.MAIL = r.MAIL), ranked
        AS (INSERT INTO sort_ranking AS k (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, sum(CHANGE)
        FROM shown GROUP BY EXPER, NAME HAVING sum(CHANGE) <> 0 ON CONFLICT (EXPER, NAME) DO UPDATE
        SET ENTRIES = k.ENTRIES + EXCLUDED.ENTRIES RETURNING k.ctid, k.ENTRIES), grouped AS (INSERT
        INTO sort_poster_groups AS g (NAME, MAIL, BASE, ENTRIES) SELECT NAME, MAIL, EXPER - RAISES,
        sum(CHANGE) FROM shown WHERE EXPER IS NOT NULL AND NAME IS NOT NULL AND MAIL IS NOT NULL
        GROUP BY 1, 2, 3 HAVING sum(CHANGE) <> 0 ON CONFLICT (NAME, MAIL, BASE) DO UPDATE SET
        ENTRIES = g.ENTRIES + EXCLUDED.ENTRIES RETURNING g.ctid, g.ENTRIES) SELECT (SELECT
        array_agg(ctid) FROM ranked WHERE ENTRIES <= 0), (SELECT array_agg(ctid) FROM grouped WHERE
        ENTRIES <= 0) INTO empty_ranks, empty_groups;
    IF empty_ranks IS NOT NULL THEN DELETE FROM sort_ranking WHERE ctid = ANY (empty_ranks);
    END IF;
    IF empty_groups IS NOT NULL THEN DELETE FROM sort_poster_groups WHERE ctid = ANY (empty_groups);
    END IF;
    RETURN NULL;
    END
$$;

-- The rows gone at once: so are their groups. (The posters' raises stay:
-- a new row is written with its poster's raises so far.)
CREATE OR REPLACE FUNCTION sort_version_truncate() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = 0, REORDERS = REORDERS + 1 WHERE
        ID = 1;
    DELETE FROM sort_ranking;
    DELETE FROM sort_poster_groups;
    RETURN NULL;
    END
$$;

-- A poster's raises went from OLD.RAISES (0 for the first) to
-- NEW.RAISES: each group of their rows moves in the ranking by as much.
CREATE OR REPLACE FUNCTION sort_version_raise() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    DECLARE raised_before bigint;
    g record;
    BEGIN IF TG_OP = 'UPDATE' THEN raised_before := OLD.RAISES;
    ELSE raised_before := 0;
    END IF;
    FOR g IN SELECT BASE, ENTRIES FROM sort_poster_groups WHERE NAME = NEW.NAME AND MAIL = NEW.MAIL
        LOOP PERFORM sort_rank(g.BASE + raised_before, NEW.NAME, -g.ENTRIES);
    PERFORM sort_rank(g.BASE + NEW.RAISES, NEW.NAME, g.ENTRIES);
    END LOOP;
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
    RETURN NULL;
    END
$$;

-- (A trigger of each row before may stand under these names.)
DROP TRIGGER IF EXISTS sort_version_insert ON sort_entries;

DROP TRIGGER IF EXISTS sort_version_update ON sort_entries;

DROP TRIGGER IF EXISTS sort_version_delete ON sort_entries;

CREATE TRIGGER sort_version_insert AFTER INSERT ON sort_entries REFERENCING NEW TABLE AS added FOR
    EACH STATEMENT EXECUTE FUNCTION sort_version_insert();

CREATE TRIGGER sort_version_update AFTER UPDATE ON sort_entries REFERENCING OLD TABLE AS gone NEW
    TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION sort_version_update();

-- (Writes through `sort` set every column: only a changed ORDER1 or ID
-- can move an entry.)
CREATE OR REPLACE TRIGGER sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort_entries FOR EACH
    ROW WHEN (NEW.ORDER1 IS DISTINCT FROM OLD.ORDER1 OR NEW.ID IS DISTINCT FROM OLD.ID) EXECUTE
    FUNCTION sort_version_reorder();

CREATE TRIGGER sort_version_delete AFTER DELETE ON sort_entries REFERENCING OLD TABLE AS gone FOR
    EACH STATEMENT EXECUTE FUNCTION sort_version_delete();

CREATE OR REPLACE TRIGGER sort_version_truncate AFTER TRUNCATE ON sort_entries FOR EACH STATEMENT
    EXECUTE FUNCTION sort_version_truncate();

CREATE OR REPLACE TRIGGER sort_version_raise_first AFTER INSERT ON sort_posters FOR EACH ROW EXECUTE
    FUNCTION sort_version_raise();

CREATE OR REPLACE TRIGGER sort_version_raise AFTER UPDATE ON sort_posters FOR EACH ROW EXECUTE
    FUNCTION sort_version_raise();

ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_insert;

ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_update;

ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_reorder;

ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_delete;

ALTER TABLE sort_entries ENABLE ALWAYS TRIGGER sort_version_truncate;

ALTER TABLE sort_posters ENABLE ALWAYS TRIGGER sort_version_raise_first;

ALTER TABLE sort_posters ENABLE ALWAYS TRIGGER sort_version_raise;

-- The ranking's tables filled from the rows.
DELETE FROM sort_ranking;

INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort GROUP BY
    EXPER, NAME;

DELETE FROM sort_poster_groups;

INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
    coalesce(p.RAISES, 0), count(*) FROM sort s LEFT JOIN sort_posters p ON p.NAME = s.NAME AND
    p.MAIL = s.MAIL WHERE s.EXPER IS NOT NULL AND s.NAME IS NOT NULL AND s.MAIL IS NOT NULL GROUP BY
    1, 2, 3;
