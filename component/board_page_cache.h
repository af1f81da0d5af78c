// The board pages this process has rendered, kept per database, table
// version and cursor in the process's kept memory (base/kept_memory.h) as
// the list of pieces they are sent as, so a page is assembled once per state
// of the table; the module itself keeps nothing. Pieces other entries keep
// (component/board_pieces.h) are shared, not copied: the page goes with
// them. Thread-safe; pages are shared read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/kept_memory.h"
#include "base/shared_text.h"
#include "store/table_version.h"

namespace vorel::component {

// What a board page writes after its head, in order: from the count line to
// the footer, every piece made by MakeSharedText and none empty.
struct RenderedBoard {
  std::vector<SharedText> pieces;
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
