// The records on their own: 100,000 RefBase records with 10 RefAnim records
// each, all created, then each deleted (its RefAnim records go with it).
// Reports the heap the records held at their peak, per record. The records
// are kept in a plain list: a holder's slots would add the host's own
// per-slot bookkeeping to what is measured.
#include "BenchSession.h"

#include "core/BlockHeap.h"

#include "records/RefAnim.h"
#include "records/RefBase.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kAnimsPerRecord = 10;

// The bytes held in the C library's blocks and in the host heap's pieces,
// which it takes from room of its own.
std::size_t HeapBytes() { return mallinfo2().uordblks + BlockHeap::BytesHeld(); }

void Records(benchmark::State& state) {
  BenchSession::Start();
  double peakBytes = 0;
  for (auto _ : state) {
    const std::size_t before = HeapBytes();
    std::vector<RefBase*> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      auto* record = new RefBase;
      for (int k = 0; k < kAnimsPerRecord; ++k) record->AddRefAnim(new RefAnim);
      records.push_back(record);
    }
    const std::size_t peak = HeapBytes();
    bool allDeleted = true;
    for (RefBase* record : records) allDeleted = record->MaybeAutoDelete() && allDeleted;
    if (!allDeleted) state.SkipWithError("a record was not deleted");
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
