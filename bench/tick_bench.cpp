// The real-time tick with 8 emulated channels sampling on every tick: for each rate, whether it
// holds for the whole run without a collision, how late the ticks come (median, 99.9th
// percentile, maximum, in microseconds) and how much of one core the process uses; at 500 Hz
// also a bare sleep loop at the same rate in the same run, the machine's own cost of waking.
// MERAK_TICK_SECONDS sets the length of each run (default 10 s); MERAK_TICK_LOAD=n starts n
// busy-looping child processes for the whole run (their time is not this process's).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// One core's share the process uses while a thread only sleeps to absolute deadlines at `rate`,
// with the tick thread's scheduling and timer slack.
double bareSleepLoopPercent(double rate) {
  const uint64_t periodNs = static_cast<uint64_t>(1e9 / rate);
  const uint64_t cpu0 = nowNs(CLOCK_PROCESS_CPUTIME_ID), start = nowNs(CLOCK_MONOTONIC);
  std::thread([&] {
    if (plat::realTimeScheduling()) {
      sched_param p{};
      p.sched_priority = std::min(40, sched_get_priority_max(SCHED_FIFO));
      pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
    }
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    uint64_t deadline = nowNs(CLOCK_MONOTONIC);
    const uint64_t end = deadline + static_cast<uint64_t>(runSeconds() * 1e9);
    while (deadline < end) {
      deadline += periodNs;
      timespec ts{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    }
  }).join();
  const uint64_t wall = nowNs(CLOCK_MONOTONIC) - start, cpu = nowNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  return 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
}

// The first tick thread of a process with real-time rights locks and faults in all its memory
// (the 64 MiB pool): a cost of the start, taken here before anything is measured.
void lockMemoryBeforeMeasuring() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::timerTick().program(1193);
  plat::timerTick().install([] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  plat::timerTick().reset();
}

void BM_RealTimeTick(benchmark::State& state) {
  plat::useRealClock();
  prepareTask();
  lockMemoryBeforeMeasuring();
  double rate = static_cast<double>(state.range(0));
  merak::setExcitationRate(rate);
  double actual = merak::task.excitationRate;
  // The tick thread's own period, so that lateness is measured against its schedule.
  uint64_t periodNs = uint64_t{merak::converter.pitDivisor} * 1000000000ull / plat::kPitHz;
  std::vector<uint64_t> lateness;
  for (auto _ : state) {
    lateness.clear();
    lateness.assign(static_cast<std::size_t>(actual * runSeconds() * 1.1) + 16, 1);
    std::size_t latenessCount = 0;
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
      if (latenessCount < lateness.size()) lateness[latenessCount++] = t > due ? t - due : 0;
      merak::runState.runCount = 0;  // keep storing at the first cell: the pool is not the point
      merak::tickHandler();
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds()));
    plat::timerTick().remove();
    uint64_t wall = nowNs(CLOCK_MONOTONIC) - start;
    uint64_t cpu = nowNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    lateness.resize(latenessCount);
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
    state.counters["real_time"] = plat::realTimeScheduling() ? 1 : 0;
    if (state.range(0) == 500) state.counters["bare_sleep_cpu_percent"] = bareSleepLoopPercent(actual);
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


// Busy-looping children for MERAK_TICK_LOAD; ended with the benchmarks.
std::vector<pid_t> startLoad() {
  const char* s = std::getenv("MERAK_TICK_LOAD");
  const int n = s ? std::atoi(s) : 0;
  std::vector<pid_t> children;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (uint64_t x = 0;; ++x) benchmark::DoNotOptimize(x);
    }
    if (pid > 0) children.push_back(pid);
  }
  return children;
}

}  // namespace

BENCHMARK(BM_TickWork);
BENCHMARK(BM_RealTimeTick)->Arg(500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<pid_t> load = startLoad();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (pid_t pid : load) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return 0;
}
