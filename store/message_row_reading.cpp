/*
 * Copies the row a recordset stands on into a plain MessageRow, column by column. The positions
 * come from sort_column, so the select behind the recordset must list its columns in that order.
 * Values are taken over unconverted, and the recordset is not moved.
 */
#include "store/message_row_reading.h"

#include "store/statements.h"

namespace vorel::store {

MessageRow ReadMessageRow(db::Recordset& rs) {
  MessageRow row;
  row.id = rs.Fields(sort_column::kId).value();
  row.name = rs.Fields(sort_column::kName).value();
  row.mail = rs.Fields(sort_column::kMail).value();
  row.topic = rs.Fields(sort_column::kTopic).value();
  row.message = rs.Fields(sort_column::kMessage).value();
  row.order1 = rs.Fields(sort_column::kOrder1).value();
  row.order2 = rs.Fields(sort_column::kOrder2).value();
  row.order3 = rs.Fields(sort_column::kOrder3).value();
  row.adddate = rs.Fields(sort_column::kAdddate).value();
  row.line = rs.Fields(sort_column::kLine).value();
  row.exper = rs.Fields(sort_column::kExper).value();
  row.pro = rs.Fields(sort_column::kPro).value();
  row.icq = rs.Fields(sort_column::kIcq).value();
  return row;
}

}  // namespace vorel::store
