// Filling a MessageRow from the row a recordset stands on, for the store
// and the component, which read the table; pages only take the rows.
// Runs on the recordset's thread.
#pragma once

#include "db/recordset.h"
#include "store/message_row.h"

namespace vorel::store {

// The row `rs` stands on, from a select of all thirteen columns in the
// table's order. Throws DatabaseError.
MessageRow ReadMessageRow(db::Recordset& rs);

}  // namespace vorel::store
