-- Version 5, another tool's changes to `sort_posters`, and `sort` as other
-- tools lock and write it. Every change of `sort_posters` moves the version
-- row and keeps the ranking's tables: a change of a poster's count shifts
-- the poster's groups as before; a poster renamed, a delete and a truncate
-- count the rows concerned afresh. The view takes each row's EXPER from a
-- subquery rather than an outer join, so a reader may lock its rows (FOR
-- UPDATE), and an insert through it that gives a null for ORDER2, ORDER3
-- or ADDDATE takes the default, as on the embedded engine, whose view
-- cannot tell a null given from a column left out.

CREATE OR REPLACE VIEW sort AS SELECT e.ID AS ID, e.NAME AS NAME, e.MAIL AS MAIL, e.TOPIC AS TOPIC,
    e.MESSAGE AS MESSAGE, e.ORDER1 AS ORDER1, e.ORDER2 AS ORDER2, e.ORDER3 AS ORDER3, e.ADDDATE AS
    ADDDATE, e.LINE AS LINE, coalesce((SELECT CASE WHEN p.RAISES = e.RAISED THEN e.EXPER ELSE
    e.EXPER + (p.RAISES - e.RAISED) END FROM sort_posters p WHERE p.NAME = e.NAME AND p.MAIL =
    e.MAIL), e.EXPER) AS EXPER, e.PRO AS PRO, e.ICQ AS ICQ FROM sort_entries e;

CREATE OR REPLACE FUNCTION sort_write_insert() RETURNS trigger LANGUAGE plpgsql SET search_path FROM
    CURRENT AS $$
    BEGIN INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE,
        LINE, EXPER, PRO, ICQ, RAISED) VALUES (coalesce(NEW.ID,
        nextval(pg_get_serial_sequence('sort_entries', 'id')::regclass)), NEW.NAME, NEW.MAIL,
        NEW.TOPIC, NEW.MESSAGE, NEW.ORDER1, coalesce(NEW.ORDER2, 0), coalesce(NEW.ORDER3, 0),
        coalesce(NEW.ADDDATE, to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS')), NEW.LINE,
        NEW.EXPER, NEW.PRO, NEW.ICQ, coalesce(sort_raises(NEW.NAME, NEW.MAIL), 0)) RETURNING ID,
        ORDER2, ORDER3, ADDDATE INTO NEW.ID, NEW.ORDER2, NEW.ORDER3, NEW.ADDDATE;
    RETURN NEW;
    END
$$;

-- The ranking's groups of one poster's rows (and the ranking of their name)
-- counted afresh from the rows.
CREATE OR REPLACE FUNCTION sort_recount_poster(poster text, address text) RETURNS void LANGUAGE
    plpgsql SET search_path FROM CURRENT AS $$
    BEGIN DELETE FROM sort_ranking WHERE NAME = poster;
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort WHERE
        NAME = poster GROUP BY EXPER, NAME;
    DELETE FROM sort_poster_groups WHERE NAME = poster AND MAIL = address;
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
        coalesce(sort_raises(s.NAME, s.MAIL), 0), count(*) FROM sort s WHERE s.NAME = poster AND
        s.MAIL = address AND s.EXPER IS NOT NULL GROUP BY 1, 2, 3;
    END
$$;

-- A poster's raises went from OLD.RAISES (0 for the first) to
-- NEW.RAISES: each group of their rows moves in the ranking by as much. A
-- poster renamed is counted afresh under both names.
CREATE OR REPLACE FUNCTION sort_version_raise() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    DECLARE raised_before bigint;
    g record;
    BEGIN IF TG_OP = 'UPDATE' AND (NEW.NAME IS DISTINCT FROM OLD.NAME OR NEW.MAIL IS DISTINCT FROM
        OLD.MAIL) THEN PERFORM sort_recount_poster(OLD.NAME, OLD.MAIL);
    PERFORM sort_recount_poster(NEW.NAME, NEW.MAIL);
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
    RETURN NULL;
    END IF;
    IF TG_OP = 'UPDATE' THEN raised_before := OLD.RAISES;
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

-- A poster's count gone: their rows show EXPER as stored.
CREATE OR REPLACE FUNCTION sort_version_unraise() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN PERFORM sort_recount_poster(OLD.NAME, OLD.MAIL);
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
    RETURN NULL;
    END
$$;

-- Every poster's count gone at once: the ranking's tables counted afresh.
CREATE OR REPLACE FUNCTION sort_version_posters_truncate() RETURNS trigger LANGUAGE plpgsql SET
    search_path FROM CURRENT AS $$
    BEGIN DELETE FROM sort_ranking;
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort GROUP BY
        EXPER, NAME;
    DELETE FROM sort_poster_groups;
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT NAME, MAIL, EXPER, count(*)
        FROM sort WHERE EXPER IS NOT NULL AND NAME IS NOT NULL AND MAIL IS NOT NULL GROUP BY 1, 2, 3;
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
    RETURN NULL;
    END
$$;

CREATE OR REPLACE TRIGGER sort_version_unraise AFTER DELETE ON sort_posters FOR EACH ROW EXECUTE
    FUNCTION sort_version_unraise();

CREATE OR REPLACE TRIGGER sort_version_posters_truncate AFTER TRUNCATE ON sort_posters FOR EACH
    STATEMENT EXECUTE FUNCTION sort_version_posters_truncate();

ALTER TABLE sort_posters ENABLE ALWAYS TRIGGER sort_version_unraise;

ALTER TABLE sort_posters ENABLE ALWAYS TRIGGER sort_version_posters_truncate;

-- The ranking's tables filled afresh from the rows: a board an earlier
-- build kept may hold groups another tool's change left behind.
DELETE FROM sort_ranking;

INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort GROUP BY
    EXPER, NAME;

DELETE FROM sort_poster_groups;

INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
    coalesce(sort_raises(s.NAME, s.MAIL), 0), count(*) FROM sort s WHERE s.EXPER IS NOT NULL AND
    s.NAME IS NOT NULL AND s.MAIL IS NOT NULL GROUP BY 1, 2, 3;
