-- Version 4, the likeness hash in each origin row: of the entry's name, mail, topic,
-- stored message and parent (store/likeness_hash.h), so a post made twice
-- is found by the address's saves of the same hash. Rows saved before have
-- none and never match: they are older than the span the check looks back.

ALTER TABLE sort_origin ADD COLUMN LIKENESS BIGINT;

CREATE INDEX IF NOT EXISTS sort_origin_likeness ON sort_origin (ADDRESS, LIKENESS, POSTED);
