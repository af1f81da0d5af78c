// Texts shared read-only between the page that wrote them and the host that
// sends and keeps them, made by the platform library, so the code freeing a
// text is never a module's that may be unloaded while the host holds it.
// Any thread.
#pragma once

#include <memory>
#include <string>

namespace vorel {

using SharedText = std::shared_ptr<const std::string>;

// The text's storage is no larger than it needs.
SharedText MakeSharedText(std::string text);

}  // namespace vorel
