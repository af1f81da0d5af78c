-- Version 7, the moderators' console: the moderators' accounts (a name and
-- an Argon2id password hash as libsodium writes it), their sessions (only
-- a hash of each session's token is kept, with when it began and when it
-- was last used) and the moderation log (every hide, unhide, purge, ban and
-- ban removal, and every account change, with when, who - a moderator's
-- name, or "shell:" and the system user for a command - what, its target
-- and the reason given).

CREATE TABLE IF NOT EXISTS sort_moderator (ID INTEGER PRIMARY KEY,
    NAME TEXT NOT NULL UNIQUE,
    PASSWORD_HASH TEXT NOT NULL,
    ADDED BIGINT NOT NULL);

CREATE TABLE IF NOT EXISTS sort_moderator_session (TOKEN_HASH TEXT PRIMARY KEY,
    MODERATOR BIGINT NOT NULL,
    STARTED BIGINT NOT NULL,
    LAST_SEEN BIGINT NOT NULL);

CREATE INDEX IF NOT EXISTS sort_moderator_session_moderator ON sort_moderator_session (MODERATOR);

CREATE TABLE IF NOT EXISTS sort_moderation_log (ID INTEGER PRIMARY KEY,
    AT BIGINT NOT NULL,
    WHO TEXT NOT NULL,
    ACTION TEXT NOT NULL,
    TARGET TEXT NOT NULL,
    REASON TEXT NOT NULL DEFAULT '');
