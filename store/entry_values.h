// One entry of `sort` as whole rows are read and written in bulk (an
// export, an import, a copy): its thirteen values in the table's own column
// order (statements.h, sort_column). A plain value type.
#pragma once

#include <array>

#include "base/value.h"
#include "store/statements.h"

namespace vorel::store {

using EntryValues = std::array<Value, sort_column::kCount>;

}  // namespace vorel::store
