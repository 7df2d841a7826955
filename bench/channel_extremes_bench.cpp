// Extremes scan of one channel filling the default 64 MiB pool, against a plain loop over the
// same samples: the scan should run at the plain loop's speed (it is memory bound).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "task/task.h"

namespace {

void fillPool() {
  static bool ready = false;
  if (ready) return;
  merak::reserveSamplePool(static_cast<std::size_t>(merak::kDefaultPoolMiB) << 20);
  merak::task.daChannelCount = 0;
  merak::initialiseTask();
  auto s = merak::channelSamples(1);
  uint32_t x = 12345;
  for (auto& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<int16_t>(x >> 16);
  }
  merak::task.sampleCount = static_cast<int32_t>(s.size());
  merak::task.dataValid = 1;
  ready = true;
}

void BM_ScanChannelExtremes(benchmark::State& state) {
  fillPool();
  for (auto _ : state) {
    merak::scanChannelExtremes(1);
    benchmark::DoNotOptimize(merak::task.channelTable[1].dataMax);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{merak::task.sampleCount} * 2);
}
BENCHMARK(BM_ScanChannelExtremes)->Unit(benchmark::kMillisecond);

void BM_PlainLoopReference(benchmark::State& state) {
  fillPool();
  auto s = merak::channelSamples(1).first(static_cast<std::size_t>(merak::task.sampleCount));
  for (auto _ : state) {
    int16_t lo = INT16_MAX, hi = INT16_MIN;
    for (int16_t v : s) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{merak::task.sampleCount} * 2);
}
BENCHMARK(BM_PlainLoopReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
