// Rainflow counting and the histogram of a 10,000,000-sample random load history, against one
// plain pass that finds the block's minimum and maximum. The ratios to that pass are printed at
// the end of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/histogram.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "evaluation/rainflow_kernels.h"
#include "task/task.h"

namespace {

using namespace merak;

constexpr std::size_t kSamples = 10'000'000;

// kind 0: independent samples (every other sample turns); kind 1: a smooth random load (a
// first-order filtered noise), where most samples lie between turning points; kind 2: a random
// walk of whole levels (steps of -3..3), counted with no hysteresis, so that every reversal of
// one level is a turning point: the work other rainflow tools do.
const std::vector<int16_t>& history(int kind) {
  static std::vector<int16_t> h[3];
  if (h[kind].empty()) {
    std::mt19937 gen(20240601u + static_cast<unsigned>(kind));
    std::normal_distribution<double> d(0.0, 1.0);
    std::uniform_int_distribution<int> step(-3, 3);
    h[kind].resize(kSamples);
    double y = 0;
    int walk = 0;
    for (int16_t& x : h[kind]) {
      if (kind == 0) {
        x = static_cast<int16_t>(std::clamp(d(gen) * 4000.0, -32767.0, 32767.0));
      } else if (kind == 1) {
        y = 0.98 * y + d(gen) * 400.0;
        x = static_cast<int16_t>(std::clamp(y, -32767.0, 32767.0));
      } else {
        walk = std::clamp(walk + step(gen), -32767, 32767);
        x = static_cast<int16_t>(walk);
      }
    }
  }
  return h[kind];
}

// The ignored range: 50 levels, or nothing for the equal-work walk.
double ignoredRangeFor(int kind) { return kind == 2 ? 0.0 : 0.5; }

// The block's extremes as the counting run finds them: a value loop, as the channel scan does
// (an iterator search for both is about three times slower and is not what the program runs).
std::pair<int16_t, int16_t> extremesOf(const std::vector<int16_t>& h) {
  int16_t lo = h[0], hi = h[0];
  for (int16_t x : h) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return {lo, hi};
}

ChannelRecord channel() {
  ChannelRecord rec;
  rec.sensitivity = 0.01;
  rec.zeroLevel = 0;
  return rec;
}

// What a counting run does: the conversion table, the extremes, the grid, the count.
RainflowTables countAsARunDoes(const std::vector<int16_t>& h, const ChannelRecord& rec, const RainflowParameters& p) {
  LevelToPhysicalTable toPhysical(rec);
  auto [lo, hi] = extremesOf(h);
  LevelGrid grid = rainflowGridFor(p, toPhysical(lo), toPhysical(hi));
  return countRainflowLevels(h, toPhysical, p, grid);
}

void MinMaxPass(benchmark::State& state) {
  const std::vector<int16_t>& h = history(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int16_t lo = h[0], hi = h[0];
    for (int16_t x : h) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

void RainflowCount(benchmark::State& state) {
  const std::vector<int16_t>& h = history(static_cast<int>(state.range(0)));
  ChannelRecord rec = channel();
  RainflowParameters p = rainflowParametersOf(rec);
  p.ignoredRange = ignoredRangeFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RainflowTables t = countAsARunDoes(h, rec, p);
    benchmark::DoNotOptimize(t.cyclesCounted);
    state.counters["cycles"] = static_cast<double>(t.cyclesCounted);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

// The equal-work count with each instruction set the CPU has (0 portable, 1 AVX2, 2 AVX-512).
void RainflowCountWithKernel(benchmark::State& state) {
  const auto kernel = static_cast<RainflowKernel>(state.range(0));
  if (!rainflowKernelAvailable(kernel)) {
    state.SkipWithError("not on this CPU");
    return;
  }
  const RainflowKernel saved = rainflowKernel();
  setRainflowKernel(kernel);
  const std::vector<int16_t>& h = history(2);
  ChannelRecord rec = channel();
  RainflowParameters p = rainflowParametersOf(rec);
  p.ignoredRange = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(countAsARunDoes(h, rec, p).cyclesCounted);
  setRainflowKernel(saved);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

// The equal-work count in the calling thread alone.
void RainflowCountInOneThread(benchmark::State& state) {
  const std::vector<int16_t>& h = history(2);
  ChannelRecord rec = channel();
  RainflowParameters p = rainflowParametersOf(rec);
  p.ignoredRange = 0.0;
  const RainflowThreads saved = rainflowThreads;
  rainflowThreads.threads = 1;
  for (auto _ : state) benchmark::DoNotOptimize(countAsARunDoes(h, rec, p).cyclesCounted);
  rainflowThreads = saved;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

void HistogramCount(benchmark::State& state) {
  const std::vector<int16_t>& h = history(static_cast<int>(state.range(0)));
  ChannelRecord rec = channel();
  for (auto _ : state) {
    LevelToPhysicalTable toPhysical(rec);
    auto [lo, hi] = extremesOf(h);
    Histogram hist =
        computeHistogramLevels(h, toPhysical, automaticHistogramInterval(toPhysical(lo), toPhysical(hi)), 100);
    benchmark::DoNotOptimize(hist.histMaxCount);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

BENCHMARK(MinMaxPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RainflowCount)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RainflowCountWithKernel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RainflowCountInOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(HistogramCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Collects the times so that the ratios can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the medians decide; otherwise the single run.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[name] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Iteration)
        times_[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, time] : medians_) times_[name] = time;
    for (const char* arg : {"0", "1", "2"}) {
      auto base = times_.find(std::string("MinMaxPass/") + arg);
      if (base == times_.end() || base->second <= 0) continue;
      for (const char* name : {"RainflowCount/", "HistogramCount/"}) {
        auto it = times_.find(name + std::string(arg));
        if (it != times_.end())
          std::printf("%s%s / MinMaxPass/%s = %.2f (goal for rainflow: at most 10)\n", name, arg, arg,
                      it->second / base->second);
      }
    }
  }

 private:
  std::map<std::string, double> times_, medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
