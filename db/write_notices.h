// Word of the board's writes made elsewhere, for readers that keep what
// they read: for a database server, one thread per database of this process
// listens (PostgresListener) and counts each notice a write's commit sends,
// and counts once more whenever it had to listen afresh (what came while it
// was not listening is unknown). An embedded database sends no word.
// Thread-safe; the listening threads live as long as the process.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorel::db {

struct WritesHeard {
  std::uint64_t count = 0;  // grows with each write heard of
  bool listening = false;   // false: no word comes (embedded, or not connected now)
};

// What has been heard of writes to the database `connect_string` names,
// starting to listen on first asking. Throws DatabaseError for a connection
// string that names no database.
WritesHeard WritesHeardOf(std::string_view connect_string);

}  // namespace vorel::db
