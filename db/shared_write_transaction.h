// Writes that arrive together share one write transaction and one commit,
// so one flush to disk makes several of them durable (group commit): one
// caller leads, runs the waiting works and those that arrive meanwhile (up
// to 256), and commits. Each work runs inside a savepoint of its own: work
// that fails is rolled back alone and its error goes back to its caller; a
// caller returns only once the commit that holds its work has reached the
// disk. A work the database gave up on (DatabaseError kUnavailable: a lock
// held elsewhere past the timeout) takes the works waiting behind it along,
// unrun, with its error, so no caller waits more than one such bound.
// Thread-safe; any number of threads may call at once.
#pragma once

#include <functional>
#include <string_view>

namespace vorel::db {

class Connection;

// Runs `work` on an open connection to the database `connect_string` names,
// inside a savepoint of a write transaction, and returns when that
// transaction has committed; rethrows what `work` threw (its changes undone),
// or the DatabaseError of a failed open or commit (nothing of it stored).
// `work` may run on another caller's thread while this one waits: it may use
// the connection and what its caller keeps alive for the call, nothing that
// belongs to the calling thread alone (such as page objects). It must not
// begin or end transactions itself.
void RunInSharedWriteTransaction(std::string_view connect_string,
                                 const std::function<void(Connection&)>& work);

}  // namespace vorel::db
