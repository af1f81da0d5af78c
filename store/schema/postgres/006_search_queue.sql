-- Version 6: kept for the search queue's tables, which another branch
-- brings; on this one the file does nothing.
SELECT 1;
