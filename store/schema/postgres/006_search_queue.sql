-- Version 6, the search index and the queue that keeps it right whoever
-- writes. The index (`sort_search`: each entry's grams, every character
-- and every adjacent pair of its folded texts as whole numbers the program
-- makes, store/search_text.h, tagged with the entry's window of IDs, under
-- a GIN index) is written only by the program. Triggers only note the IDs
-- of the rows written in `sort_search_queue`; a search first brings the
-- index up to date from the queue (store/search_index.h). A queue row of no
-- ID (a TRUNCATE) asks for the whole index afresh.

CREATE TABLE IF NOT EXISTS sort_search_queue (SEQ bigserial PRIMARY KEY,
    ID bigint);

CREATE INDEX IF NOT EXISTS sort_search_queue_id ON sort_search_queue (ID);

-- How far the index is built: BUILT_UPTO is null once every row is in it,
-- else the index holds the rows up to that ID and is being built.
CREATE TABLE IF NOT EXISTS sort_search_state (ID integer PRIMARY KEY CHECK (ID = 1),
    BUILT_UPTO bigint);

INSERT INTO sort_search_state (ID, BUILT_UPTO) SELECT 1, -9223372036854775807 - 1 WHERE NOT EXISTS
    (SELECT 1 FROM sort_search_state WHERE ID = 1);

CREATE TABLE IF NOT EXISTS sort_search (ID bigint PRIMARY KEY,
    GRAMS integer[] NOT NULL);

-- Each insert goes into the index at once: a pending list would be merged
-- by whichever insert fills it, and every search would read it until then.
-- A build from nothing lets the GIN index go and makes it again, with this
-- definition, once every row is in (store/search_statements.h): made over
-- every row at once, not entry by entry.
CREATE INDEX IF NOT EXISTS sort_search_grams ON sort_search USING gin (GRAMS) WITH (fastupdate =
    off);

CREATE OR REPLACE FUNCTION sort_search_insert() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN INSERT INTO sort_search_queue (ID) SELECT ID FROM added;
    RETURN NULL;
    END
$$;

-- Only rows whose ID or searched columns changed.
CREATE OR REPLACE FUNCTION sort_search_update() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN INSERT INTO sort_search_queue (ID) SELECT coalesce(a.ID, g.ID) FROM added a FULL JOIN
        gone g ON g.ID = a.ID WHERE a.ID IS NULL OR g.ID IS NULL OR (a.NAME, a.TOPIC, a.MESSAGE,
        a.LINE) IS DISTINCT FROM (g.NAME, g.TOPIC, g.MESSAGE, g.LINE);
    RETURN NULL;
    END
$$;

CREATE OR REPLACE FUNCTION sort_search_delete() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN INSERT INTO sort_search_queue (ID) SELECT ID FROM gone;
    RETURN NULL;
    END
$$;

CREATE OR REPLACE FUNCTION sort_search_truncate() RETURNS trigger LANGUAGE plpgsql SET search_path
    FROM CURRENT AS $$
    BEGIN INSERT INTO sort_search_queue (ID) VALUES (NULL);
    RETURN NULL;
    END
$$;

DROP TRIGGER IF EXISTS sort_search_insert ON sort_entries;

CREATE TRIGGER sort_search_insert AFTER INSERT ON sort_entries REFERENCING NEW TABLE AS added FOR
    EACH STATEMENT EXECUTE FUNCTION sort_search_insert();

DROP TRIGGER IF EXISTS sort_search_update ON sort_entries;

CREATE TRIGGER sort_search_update AFTER UPDATE ON sort_entries REFERENCING OLD TABLE AS gone NEW
    TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION sort_search_update();

DROP TRIGGER IF EXISTS sort_search_delete ON sort_entries;

CREATE TRIGGER sort_search_delete AFTER DELETE ON sort_entries REFERENCING OLD TABLE AS gone FOR
    EACH STATEMENT EXECUTE FUNCTION sort_search_delete();

CREATE OR REPLACE TRIGGER sort_search_truncate AFTER TRUNCATE ON sort_entries FOR EACH STATEMENT
    EXECUTE FUNCTION sort_search_truncate();
