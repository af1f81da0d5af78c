/*
 * Runs a Prometheus child process for a test and reads its HTTP API. The constructor writes the
 * config, spawns the server and polls it until it reports ready; only then is `port_` set, which
 * the queries rely on. WaitForScrapeAfter is built on Query, and Query on Get, so an HTTP or parse
 * failure reaches the test as an exception. The child's output goes to a log file, which the start
 * and scrape errors quote.
 */
#include "tests/prometheus_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "db/testing/postgres_processes.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kPrometheus[] = "/usr/bin/prometheus";

// Prometheus rejects a scrape timeout longer than the interval, so 400 ms must stay at or below
// 500 ms if either changes.
std::string Config(unsigned short target_port) {
  std::ostringstream conf;
  conf << "global:\n"
       << "  scrape_interval: 500ms\n"
       << "  scrape_timeout: 400ms\n"
       << "scrape_configs:\n"
       << "  - job_name: vorel\n"
       << "    static_configs:\n"
       << "      - targets: ['127.0.0.1:" << target_port << "']\n";
  return conf.str();
}

nlohmann::json Get(unsigned short port, const std::string& target) {
  HttpReply reply = HttpClient(port).Get(target);
  if (reply.status != 200) {
    throw std::runtime_error("prometheus answered " + std::to_string(reply.status) + ": " +
                             reply.body);
  }
  return nlohmann::json::parse(reply.body);
}

}  // namespace

PrometheusProcess::PrometheusProcess(const fs::path& folder, unsigned short target_port)
    : folder_(folder) {
  if (!fs::exists(kPrometheus)) {
    throw std::runtime_error("prometheus is not installed (scripts/setup --tests installs it)");
  }
  // The temporary stream closes at the end of this statement, so the config is fully on disk
  // before the child reads it.
  std::ofstream(folder_ / "prometheus.yml") << Config(target_port);
  // A port free now can be taken before the child binds it, so each attempt asks for another.
  for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
    const unsigned short port = FreePort();
    Command command;
    command.program = kPrometheus;
    command.args = {"--config.file=" + (folder_ / "prometheus.yml").string(),
                    "--storage.tsdb.path=" + (folder_ / "data").string(),
                    "--web.listen-address=127.0.0.1:" + std::to_string(port), "--log.level=warn"};
    const int log_fd = ::open((folder_ / "prometheus.log").c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = Spawn(command, log_fd, log_fd);
    ::close(log_fd);
    for (int waits = 0; waits < 3000; ++waits) {
      int status = 0;
      // WNOHANG returns 0 while the child runs. Its pid means that it exited and is now reaped, so
      // the number must not be signalled again.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      try {
        if (HttpClient(port).Get("/-/ready").status == 200) {
          port_ = port;
          break;
        }
      } catch (const std::exception&) {
        // not listening yet
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (port_ == 0) throw std::runtime_error("prometheus did not start: " + Log());
}

PrometheusProcess::~PrometheusProcess() {
  // kill() with -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::optional<double> PrometheusProcess::Query(const std::string& promql) const {
  const nlohmann::json answer = Get(port_, "/api/v1/query?query=" + FormEncode(promql));
  const nlohmann::json& result = answer.at("data").at("result");
  if (result.empty()) return std::nullopt;
  if (result.size() > 1) throw std::runtime_error("more than one sample for " + promql);
  // A sample is a pair of time and text: [1700000000.5, "42"] gives 42.
  return std::stod(result[0].at("value")[1].get<std::string>());
}

void PrometheusProcess::WaitForScrapeAfter(double unix_seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    // The latest scrape's time, and whether it succeeded.
    const std::optional<double> at = Query("timestamp(up{job=\"vorel\"})");
    // A scrape landing between the two queries does no harm: the second answer is then only newer.
    // An empty optional compares unequal to 1.0.
    if (at && *at > unix_seconds && Query("up{job=\"vorel\"}") == 1.0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw std::runtime_error("prometheus scraped nothing after the requests: " + Log());
}

std::string PrometheusProcess::Log() const {
  std::ifstream in(folder_ / "prometheus.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vorel::testing
