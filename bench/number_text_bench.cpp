// The number texts of a listing line (rounded value, padded text, scientific file form) against a
// single printf of the same value: a listing of a whole record formats hundreds of thousands.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "text/number_text.h"

namespace {

std::vector<double> values() {
  std::vector<double> v;
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1664525u + 1013904223u;
    v.push_back((static_cast<int32_t>(x) / 65536.0) * (i % 7 == 0 ? 1e-6 : 1.0));
  }
  return v;
}

void BM_ListingValue(benchmark::State& state) {
  const auto v = values();
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(merak::numTextPadded(merak::roundToDigits(x, 5), 12));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_ListingValue);

void BM_FileValue(benchmark::State& state) {
  const auto v = values();
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(merak::standardSciText(x, 18));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_FileValue);

void BM_PrintfReference(benchmark::State& state) {
  const auto v = values();
  char buf[64];
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%12.5g", x));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_PrintfReference);

}  // namespace

BENCHMARK_MAIN();
