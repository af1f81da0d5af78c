/*
 * Puts the error mark out at each call, so a failure line calls it once.
 */
#include "operators/failure_line.h"

#include <unistd.h>

#include <iostream>

#include "http/log_files.h"

namespace vorel::operators {

std::ostream& Failure() {
  static const bool journal = http::IsJournalStream(STDERR_FILENO);
  if (journal) std::cerr << "<3>";
  return std::cerr;
}

}  // namespace vorel::operators
