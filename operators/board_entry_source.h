// The entries of another board's database as an import's source: every
// entry of `sort` in the board's order (ORDER1, then ID), so each reply comes
// after the entry it answers; line() counts the entries read. Reads through
// the caller's connection, in whatever transaction it has begun. One thread.
#pragma once

#include "db/connection.h"
#include "operators/entry_source.h"
#include "store/board_reads.h"

namespace vorel::operators {

class BoardEntrySource : public EntrySource {
 public:
  // REQUIRES: `db` open on a database with the table `sort`, outliving this.
  // Throws DatabaseError.
  explicit BoardEntrySource(db::Connection& db);
  bool Next(Entry& entry) override;
  std::int64_t line() const override { return read_; }
  std::int64_t bytes_read() const override { return 0; }

 private:
  store::EveryEntryReader entries_;
  std::int64_t read_ = 0;
};

}  // namespace vorel::operators
