// What a board page's request counts, in process (Google Benchmark): the
// request under way and done, its kind, method and status, its time; on one
// thread and on many at once, which share no line they write.
#include <benchmark/benchmark.h>

#include "http/request_tallies.h"

namespace {

void BM_CountARequest(benchmark::State& state) {
  for (auto _ : state) {
    vorel::http::kRequestsUnderWay.Add({}, 1);
    vorel::http::kRequestsUnderWay.Add({}, -1);
    vorel::http::CountRequest(vorel::http::PageKind::kBoard, "GET", 200, 0.0004);
  }
}
BENCHMARK(BM_CountARequest)->ThreadRange(1, 8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
