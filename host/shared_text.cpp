/*
 * Moves the given text into a reference-counted, read-only string.
 */
#include "host/shared_text.h"

#include <utility>

namespace vorel {

SharedText MakeSharedText(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace vorel
