// The thread pages this process has rendered, kept as board pages are
// (board_page_cache.h): per database, table version and entry asked for,
// in the process's kept memory, one text each. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "base/kept_memory.h"
#include "base/shared_text.h"
#include "store/table_version.h"

namespace vorel::component {

// The page kept for the database at `location`, its table's version and the
// entry `id`; null when none is kept.
SharedText FindThreadPage(const std::string& location, const store::TableVersion& version,
                          std::int64_t id, KeptMemory& memory = KeptMemory::Process());
// Keeps `page` (made by MakeSharedText) when it fits the budget.
void KeepThreadPage(const std::string& location, const store::TableVersion& version,
                    std::int64_t id, const SharedText& page,
                    KeptMemory& memory = KeptMemory::Process());

}  // namespace vorel::component
