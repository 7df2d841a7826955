// The real-time tick with 8 emulated channels sampling on every tick: for each rate, whether it
// holds for the whole run without a collision, how late the ticks come (median, 99.9th
// percentile, maximum, in microseconds) and how much of one core the process uses.
// MERAK_TICK_SECONDS sets the length of each run (default 10 s).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "acquisition/card_catalogue.h"
#include "acquisition/converter.h"
#include "acquisition/tick.h"
#include "platform/clock.h"
#include "platform/timer_tick.h"
#include "task/task.h"

namespace {

double runSeconds() {
  const char* s = std::getenv("MERAK_TICK_SECONDS");
  double v = s ? std::atof(s) : 10.0;
  return v > 0 ? v : 10.0;
}

uint64_t nowNs(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void prepareTask() {
  static bool ready = false;
  if (!ready) {
    merak::reserveSamplePool(std::size_t{64} << 20);
    ready = true;
  }
  merak::initialiseTask();
  merak::resetAcquisition();
  merak::task.adChannelCount = 8;
  merak::layoutSampleStore();
  for (int ch = 1; ch <= 8; ++ch) merak::task.channelTable[ch].controlWord = static_cast<uint16_t>(0x0800 | ch);
  merak::converter.emulation = true;
}

void BM_RealTimeTick(benchmark::State& state) {
  plat::useRealClock();
  prepareTask();
  double rate = static_cast<double>(state.range(0));
  merak::setExcitationRate(rate);
  double actual = merak::task.excitationRate;
  // The tick thread's own period, so that lateness is measured against its schedule.
  uint64_t periodNs = uint64_t{merak::converter.pitDivisor} * 1000000000ull / plat::kPitHz;
  std::vector<uint64_t> lateness;
  for (auto _ : state) {
    lateness.clear();
    lateness.reserve(static_cast<std::size_t>(actual * runSeconds() * 1.1) + 16);
    plat::timerTick().reset();
    merak::resetRunState();
    merak::runState.targetCount = INT32_MAX;
    merak::runState.runFlag = true;
    merak::runState.samplingActive = true;
    uint64_t start = 0;
    uint64_t ticks = 0;
    uint64_t first = 0;
    plat::timerTick().setCollisionHandler(merak::tickCollision);
    plat::timerTick().program(merak::converter.pitDivisor);
    uint64_t cpu0 = nowNs(CLOCK_PROCESS_CPUTIME_ID);
    start = nowNs(CLOCK_MONOTONIC);
    plat::timerTick().install([&] {
      uint64_t t = nowNs(CLOCK_MONOTONIC);
      if (ticks++ == 0) first = t;
      uint64_t due = first + (ticks - 1) * periodNs;
      lateness.push_back(t > due ? t - due : 0);
      merak::runState.runCount = 0;  // keep storing at the first cell: the pool is not the point
      merak::tickHandler();
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds()));
    plat::timerTick().remove();
    uint64_t wall = nowNs(CLOCK_MONOTONIC) - start;
    uint64_t cpu = nowNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::sort(lateness.begin(), lateness.end());
    auto pick = [&](double q) {
      return lateness.empty() ? 0.0 : lateness[std::min(lateness.size() - 1, static_cast<std::size_t>(q * lateness.size()))] / 1000.0;
    };
    state.counters["rate_Hz"] = actual;
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["collisions"] = static_cast<double>(plat::timerTick().collisions());
    state.counters["late_median_us"] = pick(0.5);
    state.counters["late_p999_us"] = pick(0.999);
    state.counters["late_max_us"] = lateness.empty() ? 0.0 : lateness.back() / 1000.0;
    state.counters["cpu_percent_of_core"] = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
  }
  plat::timerTick().reset();
}

// The work of one tick alone, as the maximum-rate measurement counts it.
void BM_TickWork(benchmark::State& state) {
  plat::useVirtualClock();
  prepareTask();
  merak::runState.targetCount = INT32_MAX;
  merak::runState.runFlag = true;
  merak::runState.samplingActive = true;
  for (auto _ : state) {
    merak::runState.runCount = 0;
    merak::tickHandler();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TickWork);
BENCHMARK(BM_RealTimeTick)->Arg(500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
