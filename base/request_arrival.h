// The order in which a thread takes in the requests it answers: a ticket
// per request read, so that one read of shared state can serve every
// request that had arrived before the read began. Per thread: a ticket is
// drawn, answered and compared on one thread. The server draws and answers;
// page code asks what a read may serve.
#pragma once

#include <cstdint>

namespace vorel {

// 0 stands for no request: a read for it must begin afresh.
using ArrivalTicket = std::uint64_t;

// This thread's next ticket, for a request it has just read (1, 2, ...).
ArrivalTicket DrawArrivalTicket();
// The ticket this thread drew last: a read that begins now begins after
// the request holding it, and every earlier one of this thread, arrived.
ArrivalTicket LastArrivalTicket();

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

// The ticket of the request this thread answers; 0 when it answers none.
ArrivalTicket AnsweredTicket();

}  // namespace vorel
