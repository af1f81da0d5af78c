/*
 * Answers a scrape by gathering metric families from several sources and writing them out as one
 * text. AnswerMetricsRequest checks the path and the method, then MetricsText asks the one
 * Exposition, which joins the registry's build gauge with the tallies, the kept memory and the
 * process figures, in that order. Apart from the build gauge and the start time, the figures are
 * read anew for each scrape. They are put straight into the library's plain structs, so they need
 * no registration.
 */
#include "http/metrics_page.h"

#include <dirent.h>
#include <prometheus/collectable.h>
#include <prometheus/gauge.h>
#include <prometheus/metric_family.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "base/kept_memory.h"
#include "base/tallies.h"
#include "db/connection_pool.h"
#include "http/host_pages.h"
#include "http/visitor_messages.h"

namespace vorel::http {
namespace {

namespace prom = prometheus;

constexpr std::string_view kMetricsPath = "/metrics";

// When the process began, near enough: when the host was loaded.
const double kStartSeconds =
    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

// Fills just the member that belongs to the type. A histogram would come out without figures here,
// so Collect builds its samples itself.
prom::ClientMetric Sample(double value, prom::MetricType type,
                          std::vector<prom::ClientMetric::Label> labels = {}) {
  prom::ClientMetric sample;
  sample.label = std::move(labels);
  if (type == prom::MetricType::Counter) sample.counter.value = value;
  if (type == prom::MetricType::Gauge) sample.gauge.value = value;
  return sample;
}

prom::MetricFamily FamilyOf(std::string name, std::string help, prom::MetricType type,
                            std::vector<prom::ClientMetric> samples) {
  return prom::MetricFamily{std::move(name), std::move(help), type, std::move(samples)};
}

// Pairs each label of the family with the value it has in this series: the index at place i picks
// from the values of label i, so the indices must come in the order of the labels.
std::vector<prom::ClientMetric::Label> LabelsOf(const tallies::Family& family, std::size_t series) {
  std::vector<prom::ClientMetric::Label> labels;
  const std::vector<std::size_t> indices = family.LabelIndicesOf(series);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const tallies::Label& label = family.labels()[i];
    labels.push_back({std::string(label.name), std::string(label.values[indices[i]])});
  }
  return labels;
}

// Every family of the tallies, summed over the threads at each scrape.
class TalliesCollectable : public prom::Collectable {
 public:
  std::vector<prom::MetricFamily> Collect() const override {
    std::vector<prom::MetricFamily> families;
    for (const tallies::Family* family : tallies::Family::All()) {
      // Starts out as a counter; the gauge and histogram cases change the type before they make
      // samples with it.
      prom::MetricFamily out{
          std::string(family->name()), std::string(family->help()), prom::MetricType::Counter, {}};
      // The kind alone decides the cast below, and static_cast checks nothing, so a family must be
      // of the class its kind stands for. A new kind needs a case here, or its family goes out
      // without samples.
      switch (family->kind()) {
        case tallies::Kind::kCounter: {
          const auto& counter = static_cast<const tallies::CounterFamily&>(*family);
          const std::vector<std::uint64_t> totals = counter.Totals();
          for (std::size_t i = 0; i < totals.size(); ++i) {
            out.metric.push_back(
                Sample(static_cast<double>(totals[i]), out.type, LabelsOf(*family, i)));
          }
          break;
        }
        case tallies::Kind::kGauge: {
          const auto& gauge = static_cast<const tallies::GaugeFamily&>(*family);
          out.type = prom::MetricType::Gauge;
          for (std::size_t i = 0; i < family->series_count(); ++i) {
            out.metric.push_back(
                Sample(static_cast<double>(gauge.Value(i)), out.type, LabelsOf(*family, i)));
          }
          break;
        }
        case tallies::Kind::kHistogram: {
          const auto& histogram = static_cast<const tallies::HistogramFamily&>(*family);
          out.type = prom::MetricType::Histogram;
          for (std::size_t i = 0; i < family->series_count(); ++i) {
            const tallies::HistogramFamily::Series read = histogram.Read(i);
            prom::ClientMetric sample;
            sample.label = LabelsOf(*family, i);
            // The last bucket serves as the count of all observations, which relies on Read giving
            // cumulative counts, the way the exposition format has them. There must be at least
            // one bucket.
            sample.histogram.sample_count = read.buckets.back();
            sample.histogram.sample_sum = read.sum;
            for (std::size_t b = 0; b < read.buckets.size(); ++b) {
              // The bucket after the last bound is the unbounded one: with bounds 0.1 and 1,
              // buckets 0 and 1 take those bounds and bucket 2 takes infinity.
              const double bound = b < histogram.bounds().size()
                                       ? histogram.bounds()[b]
                                       : std::numeric_limits<double>::infinity();
              sample.histogram.bucket.push_back({read.buckets[b], bound});
            }
            out.metric.push_back(std::move(sample));
          }
          break;
        }
      }
      families.push_back(std::move(out));
    }
    return families;
  }
};

// The label value of a kind of kept entry (the part of its key before ':').
std::string KeptKindLabel(std::string_view kind) {
  // Two kinds are published under another name than their key has; the rest, such as "gzip", show
  // as they are. Dashboards see these labels, so changing one starts a new series.
  if (kind == "board") return "pages";
  if (kind == "file") return "memfd";
  return std::string(kind);
}

// Takes the figures once and spreads them over four families with one sample per kind in each, so
// a kind has the same place in all four. The budget is a single sample without a label.
std::vector<prom::MetricFamily> KeptMemoryFamilies() {
  KeptMemory& memory = KeptMemory::Process();
  std::vector<KeptMemory::KindFigures> kinds = memory.figures();
  // The three kinds show from the start, before any was kept.
  for (const std::string_view kind : {"board", "gzip", "file"}) {
    bool met = false;
    // A kind that already has figures is not added again, as that would give two samples with the
    // same label in one family.
    for (const KeptMemory::KindFigures& figures : kinds) met = met || figures.kind == kind;
    if (!met) kinds.push_back({.kind = std::string(kind)});
  }
  std::vector<prom::ClientMetric> bytes, hits, misses, evictions;
  for (const KeptMemory::KindFigures& figures : kinds) {
    const std::vector<prom::ClientMetric::Label> label{{"kind", KeptKindLabel(figures.kind)}};
    bytes.push_back(Sample(static_cast<double>(figures.bytes), prom::MetricType::Gauge, label));
    hits.push_back(Sample(static_cast<double>(figures.hits), prom::MetricType::Counter, label));
    misses.push_back(Sample(static_cast<double>(figures.misses), prom::MetricType::Counter, label));
    evictions.push_back(
        Sample(static_cast<double>(figures.evictions), prom::MetricType::Counter, label));
  }
  std::vector<prom::MetricFamily> families;
  families.push_back(FamilyOf("vorel_kept_memory_bytes", "Bytes kept in memory, by kind of entry",
                              prom::MetricType::Gauge, std::move(bytes)));
  families.push_back(
      FamilyOf("vorel_kept_memory_budget_bytes", "The budget of the kept memory (--cache-mb)",
               prom::MetricType::Gauge,
               {Sample(static_cast<double>(memory.budget()), prom::MetricType::Gauge)}));
  families.push_back(FamilyOf("vorel_kept_memory_hits_total",
                              "Looks for a kept entry that found it, by kind",
                              prom::MetricType::Counter, std::move(hits)));
  families.push_back(FamilyOf("vorel_kept_memory_misses_total",
                              "Looks for a kept entry that found none, by kind",
                              prom::MetricType::Counter, std::move(misses)));
  families.push_back(FamilyOf("vorel_kept_memory_evictions_total",
                              "Kept entries let go to make room, by kind",
                              prom::MetricType::Counter, std::move(evictions)));
  return families;
}

// Linux lists each open descriptor of the process as an entry of this folder. When the folder
// can't be opened the result is 0.
double OpenDescriptors() {
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return 0;
  double count = 0;
  while (const dirent* entry = ::readdir(fds)) {
    // Leaves out "." and "..". With descriptors 0, 1 and 2 open, the folder itself takes a fourth,
    // so the count reaches 4 and 3 is returned.
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(fds);
  return count - 1;  // not the one reading the folder
}

// The second number of statm is the resident size in pages, hence the page size: 1000 pages of
// 4096 bytes make 4096000. When the file can't be opened or two numbers can't be read, the result
// is 0.
double ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE))
                   : 0;
}

std::vector<prom::MetricFamily> ProcessFamilies() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // A timeval keeps whole seconds and microseconds apart: 2 and 500000 give 2.5.
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  const auto gauge = [](double value) { return Sample(value, prom::MetricType::Gauge); };
  std::vector<prom::MetricFamily> families;
  // User and system time are added up, so work in the kernel counts too.
  families.push_back(FamilyOf(
      "process_cpu_seconds_total", "CPU time the process used, in seconds",
      prom::MetricType::Counter,
      {Sample(seconds(usage.ru_utime) + seconds(usage.ru_stime), prom::MetricType::Counter)}));
  families.push_back(FamilyOf("process_resident_memory_bytes", "Resident memory of the process",
                              prom::MetricType::Gauge, {gauge(ResidentBytes())}));
  families.push_back(FamilyOf("process_start_time_seconds",
                              "When the process started, in seconds since 1970",
                              prom::MetricType::Gauge, {gauge(kStartSeconds)}));
  families.push_back(FamilyOf("process_open_fds", "Descriptors the process has open",
                              prom::MetricType::Gauge, {gauge(OpenDescriptors())}));
  // This is the soft limit, the one that makes opening a descriptor fail, not the hard limit up to
  // which it may be raised.
  families.push_back(FamilyOf("process_max_fds", "Descriptors the process may have open",
                              prom::MetricType::Gauge,
                              {gauge(static_cast<double>(files.rlim_cur))}));
  families.push_back(FamilyOf(
      "vorel_database_connections_idle",
      "Database connections idle in the pool (in use: open less idle)", prom::MetricType::Gauge,
      {gauge(static_cast<double>(db::ConnectionPool::Instance().IdleTotal()))}));
  return families;
}

// What a scrape reads: the build's own gauge in the library's registry,
// and the collectables made at each scrape.
class Exposition {
 public:
  // The gauge is set once and left alone: what it tells is in the version label, and the registry
  // keeps it for later scrapes.
  Exposition() : registry_(std::make_shared<prom::Registry>()) {
    prom::BuildGauge()
        .Name("vorel_build_info")
        .Help("The build serving, by version; always 1")
        .Register(*registry_)
        .Add({{"version", VOREL_VERSION}})
        .Set(1);
  }

  std::string Text() const {
    std::vector<prom::MetricFamily> families = registry_->Collect();
    // Each source returns a fresh vector that lives until its loop ends, so its families can be
    // moved out instead of copied.
    for (prom::MetricFamily& family : tallies_.Collect()) families.push_back(std::move(family));
    for (prom::MetricFamily& family : KeptMemoryFamilies()) families.push_back(std::move(family));
    for (prom::MetricFamily& family : ProcessFamilies()) families.push_back(std::move(family));
    return prom::TextSerializer().Serialize(families);
  }

 private:
  const std::shared_ptr<prom::Registry> registry_;  // thread-safe
  const TalliesCollectable tallies_;
};

}  // namespace

std::string MetricsText() {
  // The first call makes it, and the language lets just one thread do so when several scrapes
  // arrive together. As it is not destroyed at exit, a late scrape still finds it whole.
  static const Exposition* exposition = new Exposition;  // lives as long as the process
  return exposition->Text();
}

Reply AnswerMetricsRequest(const IncomingRequest& request) {
  // Drops the query, so "/metrics?x=1" matches as well. Without a '?' find gives npos, and substr
  // then keeps the whole target.
  const std::string_view path = request.target.substr(0, request.target.find('?'));
  // The path is checked before the method, so a POST to another path gets 404, not 405. Case
  // matters here.
  if (path != kMetricsPath) return HostPage(HttpStatus::kNotFound, kNotFoundMessage);
  if (request.method != HttpMethod::kGet && request.method != HttpMethod::kHead) {
    Reply reply = HostPage(HttpStatus::kMethodNotAllowed, kMethodMessage);
    // HTTP wants a 405 answer to name the methods that are allowed.
    reply.allow = "GET, HEAD";
    return reply;
  }
  // HEAD comes this way too, so the figures are gathered for it just as for GET.
  Reply reply;
  reply.content_type = kMetricsContentType;
  // A stored copy would pass off old figures as current ones.
  reply.cache_control = "no-store";
  reply.body = BodyChunks(MetricsText());
  return reply;
}

}  // namespace vorel::http
