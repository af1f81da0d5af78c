// The order in which a thread takes in the requests it answers: a ticket
// per request read, so that one read of shared state can serve every
// request that had arrived before the read began. Per thread: a ticket is
// drawn, answered and compared on one thread. The server draws and answers;
// the code reading shared state for a request asks what its read may reuse.
#pragma once

#include "base/arrival_cache.h"

namespace vorel {

// This thread's next ticket, for a request it has just read (1, 2, ...).
ArrivalTicket DrawArrivalTicket();

// While it lives, this thread answers the request holding `ticket`.
class AnsweringRequest {
 public:
  explicit AnsweringRequest(ArrivalTicket ticket);
  ~AnsweringRequest();
  AnsweringRequest(const AnsweringRequest&) = delete;
  AnsweringRequest& operator=(const AnsweringRequest&) = delete;

 private:
  const ArrivalTicket outer_;
};

// What a read beginning now on this thread may reuse (base/arrival_cache.h):
// the request this thread answers (0 when it answers none) and the ticket
// it drew last.
ReadReuse ReadReuseNow();

}  // namespace vorel
