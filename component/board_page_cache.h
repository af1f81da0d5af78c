// The board pages this process has rendered, kept per database, table
// version and cursor in the process's kept memory (host/kept_memory.h), so
// a page is worked out once per state of the table; the module itself keeps
// nothing. Thread-safe; pages are shared read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/kept_memory.h"
#include "base/shared_text.h"
#include "store/table_version.h"

namespace vorel::component {

// What a board page writes after its head; both texts made by MakeSharedText.
struct RenderedBoard {
  SharedText count_line;
  SharedText page_text;  // with the footer
};

// The page kept for the database at `location`, its table's version and the
// cursor, now the most recently used; nullopt when none is kept.
std::optional<RenderedBoard> FindBoardPage(const std::string& location,
                                           const store::TableVersion& version,
                                           std::int64_t nextrecord,
                                           KeptMemory& memory = KeptMemory::Process());
// Keeps `page` when it fits the budget.
void KeepBoardPage(const std::string& location, const store::TableVersion& version,
                   std::int64_t nextrecord, const RenderedBoard& page,
                   KeptMemory& memory = KeptMemory::Process());

}  // namespace vorel::component
