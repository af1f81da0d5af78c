#include "console/status_figures.h"

#include "base/kept_memory.h"

namespace vorel::console {

StatusFigures ProcessStatusFigures() {
  const KeptMemory& kept = KeptMemory::Process();
  StatusFigures figures;
  figures.kept_bytes = kept.kept_bytes();
  figures.kept_budget = kept.budget();
  figures.kept_entries = kept.entry_count();
  return figures;
}

}  // namespace vorel::console
