// The records on their own: 100,000 RefBase records with 10 RefAnim records
// each, created (kept by a holder, as a helper keeps its records) and
// deleted with the holder. Reports the heap the records held at their peak,
// per record.
#include "BenchSession.h"

#include "records/RefAnim.h"
#include "records/RefBase.h"
#include "records/RefHolder.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int kRecords = 100000;
constexpr int kAnimsPerRecord = 10;

void Records(benchmark::State& state) {
  BenchSession::Start();
  double peakBytes = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto* holder = new RefHolder(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      auto* record = new RefBase;
      holder->ReplaceReference(i, record);
      for (int k = 0; k < kAnimsPerRecord; ++k) record->AddRefAnim(new RefAnim);
    }
    const std::size_t peak = mallinfo2().uordblks;
    holder->DeleteAllRefsFromMe();
    holder->DeleteThis();
    peakBytes = static_cast<double>(peak - before);
  }
  state.counters["records"] = kRecords;
  state.counters["peak_bytes_per_record"] = peakBytes / kRecords;
  state.counters["us_per_record"] =
      benchmark::Counter(static_cast<double>(kRecords) / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(Records)->Iterations(1)->Unit(benchmark::kMillisecond);
