// The figures of the console's status panel, as one value the server fills
// from what it counts: the kept memory (pages, gzip forms and in-memory
// files under one budget) and the saves, stored and refused, of each kind
// over the last hour. Plain value; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorel::console {

struct StatusFigures {
  std::size_t kept_bytes = 0;
  std::size_t kept_budget = 0;
  std::size_t kept_entries = 0;
  // Saves over the last hour by what became of each ("stored", "banned",
  // "rate_limited", ...: every kind the metrics count, in their order);
  // empty when no figures are at hand.
  std::vector<std::pair<std::string, std::int64_t>> last_hour;
};

// Called for every view of the panel, on the request's thread.
using StatusSource = std::function<StatusFigures()>;

// The figures this process keeps: its kept memory and its saves.
StatusFigures ProcessStatusFigures();

}  // namespace vorel::console
