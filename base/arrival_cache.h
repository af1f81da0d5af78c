// One read of shared state serving every request that had arrived before
// the read began: a thread keeps its last read of a key, with the last
// request it had taken in when the read began, and hands it to any request
// that arrived no later. Kept per thread (a thread_local), never shared;
// which requests a read may serve the caller says, with a ReadReuse.
#pragma once

#include <cstdint>
#include <utility>

namespace vorel {

// The requests a thread takes in, numbered in order from 1; 0 stands for
// no request.
using ArrivalTicket = std::uint64_t;

// Which kept read may serve a read about to begin on this thread.
struct ReadReuse {
  // The request the read is for; 0: none, so it is read afresh and kept
  // for no one.
  ArrivalTicket answering = 0;
  // The last request this thread has taken in: a read beginning now began
  // after it, and every earlier one, arrived.
  ArrivalTicket arrived_last = 0;
};

// The last value read for a key on this thread. Trivially destructible when
// Key and Value are, as a thread_local kept by a module that may be unloaded
// while its threads live on must be.
template <typename Key, typename Value>
class ArrivalCache {
 public:
  // The value kept for `key`, when its read began after `reuse.answering`
  // arrived; otherwise `read()`'s, kept for the requests that arrived before
  // it began. A read that throws leaves nothing kept.
  template <typename Read>
  Value Get(const Key& key, ReadReuse reuse, Read&& read) {
    if (reuse.answering == 0) return std::forward<Read>(read)();
    if (reuse.answering <= began_after_ && key_ == key) return value_;
    began_after_ = 0;  // while the read is under way, or when it fails
    Value value = std::forward<Read>(read)();
    key_ = key;
    value_ = value;
    began_after_ = reuse.arrived_last;
    return value;
  }

 private:
  ArrivalTicket began_after_ = 0;  // the last request taken in when the read began; 0: none kept
  Key key_{};
  Value value_{};
};

}  // namespace vorel
