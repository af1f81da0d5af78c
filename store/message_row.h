// One entry of the message table as the board reads it, every column a
// value as the database gave it (null where the table holds null), in the
// table's column order. Plain values, nothing of the database: pages take
// these, not recordsets (store/message_row_reading.h fills them).
#pragma once

#include "base/value.h"

namespace vorel::store {

struct MessageRow {
  Value id;       // ID
  Value name;     // NAME
  Value mail;     // MAIL
  Value topic;    // TOPIC
  Value message;  // MESSAGE, ready markup
  Value order1;   // ORDER1, the thread key
  Value order2;   // ORDER2, the depth
  Value order3;   // ORDER3, the number of direct replies
  Value adddate;  // ADDDATE, "YYYY-MM-DD HH:MM:SS"
  Value line;     // LINE, the question's category
  Value exper;    // EXPER, the poster's count of entries
  Value pro;      // PRO, the poster's skill
  Value icq;      // ICQ, or null
};

// One row of the ranking: a poster's name and experience count.
struct RankingRow {
  Value name;   // NAME
  Value exper;  // EXPER
};

}  // namespace vorel::store
