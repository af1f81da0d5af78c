-- Version 5, another tool's changes to `sort_posters`: every change there
-- moves the version row and keeps the ranking's tables. A raise of a
-- poster's count whose rows are ready for it (the save's own) shifts the
-- poster's groups as before; any other change (a count set to another
-- value, a poster renamed, a row the raise did not prepare) and a delete
-- count the poster's rows afresh, old name and new.
--
-- The save prepares the rows a raise cannot shift (no whole number, or one
-- near the ends of the whole numbers) by writing each as its raised value
-- with the raise count to come, so they show that value once the count is
-- raised (store/sqlite_schema.cpp).

DROP TRIGGER IF EXISTS sort_version_raise;

CREATE TRIGGER IF NOT EXISTS sort_version_raise AFTER UPDATE ON sort_posters WHEN NEW.NAME =
    OLD.NAME AND NEW.MAIL = OLD.MAIL AND NOT EXISTS (SELECT 1 FROM sort_entries WHERE NAME =
    NEW.NAME AND MAIL = NEW.MAIL AND (typeof(EXPER) <> 'integer' OR EXPER > 4611686018427387904 OR
    EXPER < -4611686018427387904) AND RAISED IS NOT NEW.RAISES) BEGIN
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

CREATE TRIGGER IF NOT EXISTS sort_version_recount AFTER UPDATE ON sort_posters WHEN NOT (NEW.NAME =
    OLD.NAME AND NEW.MAIL = OLD.MAIL AND NOT EXISTS (SELECT 1 FROM sort_entries WHERE NAME =
    NEW.NAME AND MAIL = NEW.MAIL AND (typeof(EXPER) <> 'integer' OR EXPER > 4611686018427387904 OR
    EXPER < -4611686018427387904) AND RAISED IS NOT NEW.RAISES)) BEGIN
    DELETE FROM sort_ranking WHERE NAME = OLD.NAME;
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort WHERE
        NAME = OLD.NAME GROUP BY EXPER, NAME;
    DELETE FROM sort_poster_groups WHERE NAME = OLD.NAME AND MAIL = OLD.MAIL;
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
        coalesce((SELECT RAISES FROM sort_posters WHERE NAME = s.NAME AND MAIL = s.MAIL), 0),
        count(*) FROM sort s WHERE s.NAME = OLD.NAME AND s.MAIL = OLD.MAIL AND typeof(s.EXPER) =
        'integer' GROUP BY 1, 2, 3;
    DELETE FROM sort_ranking WHERE NAME = NEW.NAME;
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort WHERE
        NAME = NEW.NAME GROUP BY EXPER, NAME;
    DELETE FROM sort_poster_groups WHERE NAME = NEW.NAME AND MAIL = NEW.MAIL;
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
        coalesce((SELECT RAISES FROM sort_posters WHERE NAME = s.NAME AND MAIL = s.MAIL), 0),
        count(*) FROM sort s WHERE s.NAME = NEW.NAME AND s.MAIL = NEW.MAIL AND typeof(s.EXPER) =
        'integer' GROUP BY 1, 2, 3;
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;

CREATE TRIGGER IF NOT EXISTS sort_version_unraise AFTER DELETE ON sort_posters BEGIN
    DELETE FROM sort_ranking WHERE NAME = OLD.NAME;
    INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort WHERE
        NAME = OLD.NAME GROUP BY EXPER, NAME;
    DELETE FROM sort_poster_groups WHERE NAME = OLD.NAME AND MAIL = OLD.MAIL;
    INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
        coalesce((SELECT RAISES FROM sort_posters WHERE NAME = s.NAME AND MAIL = s.MAIL), 0),
        count(*) FROM sort s WHERE s.NAME = OLD.NAME AND s.MAIL = OLD.MAIL AND typeof(s.EXPER) =
        'integer' GROUP BY 1, 2, 3;
    UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1;
END;

-- The ranking's tables filled afresh from the rows: a board an earlier
-- build kept may hold groups another tool's change left behind.
DELETE FROM sort_ranking;

INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) SELECT EXPER, NAME, count(*) FROM sort GROUP BY
    EXPER, NAME;

DELETE FROM sort_poster_groups;

INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) SELECT s.NAME, s.MAIL, s.EXPER -
    coalesce((SELECT RAISES FROM sort_posters WHERE NAME = s.NAME AND MAIL = s.MAIL), 0), count(*)
    FROM sort s WHERE typeof(s.EXPER) = 'integer' AND s.NAME IS NOT NULL AND s.MAIL IS NOT NULL
    GROUP BY 1, 2, 3;
