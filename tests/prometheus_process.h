// Debian's Prometheus server for end-to-end tests: started as the test's
// own child on a free port of 127.0.0.1, its config and storage in a folder
// of the test's, scraping one target every 500 ms; queried through its HTTP
// API; stopped (SIGTERM) and reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vorel::testing {

class PrometheusProcess {
 public:
  // Scrapes http://127.0.0.1:`target_port`/metrics. Throws
  // std::runtime_error when prometheus is missing or does not start.
  PrometheusProcess(const std::filesystem::path& folder, unsigned short target_port);
  ~PrometheusProcess();
  PrometheusProcess(const PrometheusProcess&) = delete;
  PrometheusProcess& operator=(const PrometheusProcess&) = delete;

  // The value of an instant query that yields one sample, at its latest
  // scrape; nullopt when it yields none.
  std::optional<double> Query(const std::string& promql) const;
  // Waits until the target was scraped after `unix_seconds` (and its scrape
  // succeeded). Throws std::runtime_error after 30 s.
  void WaitForScrapeAfter(double unix_seconds) const;
  std::string Log() const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

}  // namespace vorel::testing
