/*
 * Keeps two numbers per thread, the last ticket drawn and the one being answered, so no lock is
 * needed.
 */
#include "base/request_arrival.h"

namespace vorel {
namespace {

thread_local ArrivalTicket last_drawn = 0;
thread_local ArrivalTicket answered = 0;

}  // namespace

ArrivalTicket DrawArrivalTicket() { return ++last_drawn; }

// Restoring outer_ lets these objects nest, the innermost ending first.
AnsweringRequest::AnsweringRequest(ArrivalTicket ticket) : outer_(answered) { answered = ticket; }

AnsweringRequest::~AnsweringRequest() { answered = outer_; }

ReadReuse ReadReuseNow() { return ReadReuse{.answering = answered, .arrived_last = last_drawn}; }

}  // namespace vorel
