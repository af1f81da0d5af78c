/*
 * Divides the cursor as doubles, so 45 gives 1.5 rather than 1.
 */
#include "pages/paging.h"

#include "base/value.h"

namespace vorel::pages {

std::string PageNumberText(std::int64_t nextrecord) {
  return Value::Real(static_cast<double>(nextrecord) / static_cast<double>(kEntriesPerPage))
      .ToText();
}

}  // namespace vorel::pages
