// The figures of the console's status panel, as one value the server fills
// from what it counts: the kept memory (pages, gzip forms and in-memory
// files under one budget) and, where the server counts them, the saves and
// refusals of each kind over the last hour. Plain value; any thread.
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
  // Saves and refusals over the last hour, by kind ("saved", "banned",
  // "rate limited", ...); empty while the server counts none.
  std::vector<std::pair<std::string, std::int64_t>> last_hour;
};

// Called for every view of the panel, on the request's thread.
using StatusSource = std::function<StatusFigures()>;

// The figures the process keeps today: its kept memory.
StatusFigures ProcessStatusFigures();

}  // namespace vorel::console
