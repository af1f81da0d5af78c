// Texts shared read-only between the page that wrote them and the host that
// sends and keeps them. Made here, in the platform library, so a text's
// block and the code that frees it belong to the platform, never to a
// component module that may be unloaded while the host still holds the
// text. Any thread.
#pragma once

#include <memory>
#include <string>

namespace vorel {

using SharedText = std::shared_ptr<const std::string>;

// The text's storage is no larger than it needs.
SharedText MakeSharedText(std::string text);

}  // namespace vorel
