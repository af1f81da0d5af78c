// How the commands that list entries (`vorel posts`, `vorel search`) print
// one: a line of ID, time, poster, client address, topic and the start of
// its message, or the same as one JSON object. Writes to the given stream;
// one thread.
#pragma once

#include <ostream>

#include "store/recent_posts.h"

namespace vorel::operators {

void PrintPost(const store::PostSummary& post, bool json, std::ostream& out);

}  // namespace vorel::operators
