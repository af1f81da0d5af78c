-- Version 6, the search index and the queue that keeps it right whoever
-- writes. The index (`sort_search`, an FTS5 table without content whose
-- tokens the program makes: every character and every adjacent pair of an
-- entry's folded texts, store/search_text.h) is written only by the
-- program. Triggers in plain SQL only note what changed in
-- `sort_search_queue`: the ID of each row written, and for a row changed or
-- dropped its searched columns as they were (an index without content
-- needs the old tokens to let go of them). A search first brings the index
-- up to date from the queue (store/search_index.h). A queue row of no ID
-- asks for the whole index afresh.

CREATE TABLE IF NOT EXISTS sort_search_queue (SEQ INTEGER PRIMARY KEY AUTOINCREMENT,
    ID INTEGER,
    OLD INTEGER NOT NULL DEFAULT 0,
    NAME TEXT,
    TOPIC TEXT,
    MESSAGE TEXT,
    LINE TEXT);

CREATE INDEX IF NOT EXISTS sort_search_queue_id ON sort_search_queue (ID);

-- How far the index is built: BUILT_UPTO is null once every row is in it,
-- else the index holds the rows up to that ID and is being built.
CREATE TABLE IF NOT EXISTS sort_search_state (ID INTEGER PRIMARY KEY CHECK (ID = 1),
    BUILT_UPTO INTEGER);

INSERT INTO sort_search_state (ID, BUILT_UPTO) SELECT 1, -9223372036854775807 - 1 WHERE NOT EXISTS
    (SELECT 1 FROM sort_search_state WHERE ID = 1);

CREATE VIRTUAL TABLE IF NOT EXISTS sort_search USING fts5(GRAMS, content='', detail=none,
    tokenize='ascii');

-- A REPLACE drops the row it overwrites without delete triggers unless the
-- writer has recursive_triggers on: its columns are noted before the write.
CREATE TRIGGER IF NOT EXISTS sort_search_insert_over BEFORE INSERT ON sort_entries WHEN EXISTS
    (SELECT 1 FROM sort_entries WHERE ID = NEW.ID) BEGIN
    INSERT INTO sort_search_queue (ID, OLD, NAME, TOPIC, MESSAGE, LINE) SELECT ID, 1, NAME, TOPIC,
        MESSAGE, LINE FROM sort_entries WHERE ID = NEW.ID;
END;

CREATE TRIGGER IF NOT EXISTS sort_search_insert AFTER INSERT ON sort_entries BEGIN
    INSERT INTO sort_search_queue (ID) VALUES (NEW.ID);
END;

CREATE TRIGGER IF NOT EXISTS sort_search_update_over BEFORE UPDATE OF ID ON sort_entries WHEN NEW.ID
    IS NOT OLD.ID AND EXISTS (SELECT 1 FROM sort_entries WHERE ID = NEW.ID) BEGIN
    INSERT INTO sort_search_queue (ID, OLD, NAME, TOPIC, MESSAGE, LINE) SELECT ID, 1, NAME, TOPIC,
        MESSAGE, LINE FROM sort_entries WHERE ID = NEW.ID;
END;

CREATE TRIGGER IF NOT EXISTS sort_search_update AFTER UPDATE OF ID, NAME, TOPIC, MESSAGE, LINE ON
    sort_entries BEGIN
    INSERT INTO sort_search_queue (ID, OLD, NAME, TOPIC, MESSAGE, LINE) VALUES (OLD.ID, 1, OLD.NAME,
        OLD.TOPIC, OLD.MESSAGE, OLD.LINE);
    INSERT INTO sort_search_queue (ID) SELECT NEW.ID WHERE NEW.ID IS NOT OLD.ID;
END;

CREATE TRIGGER IF NOT EXISTS sort_search_delete AFTER DELETE ON sort_entries BEGIN
    INSERT INTO sort_search_queue (ID, OLD, NAME, TOPIC, MESSAGE, LINE) VALUES (OLD.ID, 1, OLD.NAME,
        OLD.TOPIC, OLD.MESSAGE, OLD.LINE);
END;
