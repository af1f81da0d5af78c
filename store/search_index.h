// The search index of a board, kept in its database beside the table and
// right whoever writes: triggers note each change in a queue
// (store/schema/<engine>/006_search_queue.sql) and the index is brought up
// to date from it before a search answers. A board's index is first built
// entry by entry in ID order, a step at a time, each step a short write,
// while the queue notes the changes behind it. Each call runs on the
// caller's connection and thread; REQUIRES: no transaction under way;
// throws DatabaseError.
#pragma once

#include <cstdint>

#include "db/connection.h"

namespace vorel::store {

struct SearchBuild {
  bool ready = false;        // every entry is in the index
  std::int64_t indexed = 0;  // entries the last step put in it
};

// Brings the index up to date with every change the queue holds, in
// writes of a few hundred entries each. False, and nothing done, while the
// index is being built (then use BuildSearchIndexStep).
bool CatchUpSearchIndex(db::Connection& board);

// Whether the index is built (else a build is under way or due).
bool SearchIndexReady(db::Connection& board);

// Puts the next `entries` entries after those built into the index, in
// one write; once none are left the index is ready (a ready index is left
// as it is). A queued request to index afresh (a TRUNCATE) first empties it.
SearchBuild BuildSearchIndexStep(db::Connection& board, std::int64_t entries);

// Empties the index and starts its build afresh.
void RestartSearchIndex(db::Connection& board);

// Whether at most `entries` entries are left to build (a build so short a
// search does it itself); on the server, whose last step makes its index
// over every row, whether the board holds at most `entries` entries.
bool SearchBuildLeftAtMost(db::Connection& board, std::int64_t entries);

}  // namespace vorel::store
