#include "base/shared_text.h"

#include <utility>

namespace vorel {

SharedText MakeSharedText(std::string text) {
  // A text built by appending, or cut down from a bound (a gzip form), may
  // hold twice its bytes or more; a kept text holds its own.
  text.shrink_to_fit();
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace vorel
