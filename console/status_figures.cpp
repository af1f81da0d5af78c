/*
 * Takes a fresh snapshot at each call: the kept memory's totals, then one named row per save
 * result, zero counts included.
 */
#include "console/status_figures.h"

#include "base/board_tallies.h"
#include "base/kept_memory.h"

namespace vorel::console {

StatusFigures ProcessStatusFigures() {
  const KeptMemory& kept = KeptMemory::Process();
  StatusFigures figures;
  figures.kept_bytes = kept.kept_bytes();
  figures.kept_budget = kept.budget();
  figures.kept_entries = kept.entry_count();
  const tallies::SaveFigures saves = tallies::ReadSaveFigures();
  // One index reads both the name and the count, so the two must share an order.
  for (std::size_t result = 0; result < tallies::kSaveResults; ++result) {
    figures.last_hour.emplace_back(std::string(tallies::kSaveResultNames[result]),
                                   static_cast<std::int64_t>(saves.last_hour[result]));
  }
  return figures;
}

}  // namespace vorel::console
