// Saving and reading a task of 32 channels x 1,000,000 samples (64 MB of data), each against
// moving the same bytes in the same iteration: the task files should move at the speed the disk
// allows. The save compares with copying the data file with cp: cp_ms, cp_sync_ms (cp followed
// by one fsync of the copy), ratio = task / cp and cp_sync_ratio = task / (cp + sync); a save
// puts its files on the disk before renaming them into place, so its fair reference is cp +
// sync, and both replace an existing file of the same size. The read compares with a plain
// read() of the same files into memory: read_ms and ratio = task / read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "task/acquisition_services.h"
#include "task/task.h"
#include "task/task_files.h"

extern char** environ;

namespace {

constexpr int kChannels = 32;
constexpr int32_t kSamples = 1000000;

const std::string& workDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/merak-bench-files-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    return std::string(tmpl) + "/";
  }();
  return dir;
}

void prepareTask() {
  static bool ready = false;
  if (ready) return;
  merak::bindIdleAcquisitionServices();
  merak::reserveSamplePool(static_cast<std::size_t>(merak::kDefaultPoolMiB) << 20);
  merak::task.daChannelCount = 0;
  merak::initialiseTask();
  while (merak::task.adChannelCount < kChannels)
    merak::insertChannel(merak::task.adChannelCount + 1);
  merak::layoutSampleStore();
  if (merak::task.maxSamplesPerChannel < kSamples) std::abort();
  uint32_t x = 1;
  for (int k = 1; k <= kChannels; ++k)
    for (auto& v : merak::channelSamples(k).first(kSamples)) {
      x = x * 1664525u + 1013904223u;
      v = static_cast<int16_t>(x >> 16);
    }
  merak::task.sampleCount = kSamples;
  merak::task.dataValid = 1;
  ready = true;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void syncPath(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void copyWithCp(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) std::abort();
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

// Times cp of the saved data file onto the copy of the previous iteration, with and without
// the fsync.
void timeCp(double& plain, double& synced) {
  const std::string from = workDir() + "TASK.DAT", to = workDir() + "COPY.DAT";
  if (!std::filesystem::exists(to)) {
    copyWithCp(from, to);
    syncPath(to);
  }
  auto t0 = std::chrono::steady_clock::now();
  copyWithCp(from, to);
  auto t1 = std::chrono::steady_clock::now();
  syncPath(to);
  auto t2 = std::chrono::steady_clock::now();
  plain += seconds(t0, t1);
  synced += seconds(t0, t2);
}

// Times a plain read() of every byte of the task's files (the same bytes the task read takes
// in), in 1 MiB pieces into one buffer.
void timeRawRead(double& elapsed) {
  static std::vector<char> buffer(std::size_t{1} << 20);
  auto t0 = std::chrono::steady_clock::now();
  for (const char* ext : {".CFG", ".DAT", ".DBT"}) {
    int fd = ::open((workDir() + "TASK" + ext).c_str(), O_RDONLY);
    if (fd < 0) continue;
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
  elapsed += seconds(t0, std::chrono::steady_clock::now());
}

void report(benchmark::State& state, double task, double cp, double cpSync) {
  double n = static_cast<double>(state.iterations());
  state.counters["task_ms"] = task / n * 1e3;
  state.counters["cp_ms"] = cp / n * 1e3;
  state.counters["cp_sync_ms"] = cpSync / n * 1e3;
  state.counters["ratio"] = task / cp;
  state.counters["cp_sync_ratio"] = task / cpSync;
  state.SetBytesProcessed(state.iterations() * int64_t{kChannels} * kSamples * 2);
}

void BM_SaveTaskAgainstCp(benchmark::State& state) {
  prepareTask();
  int error = 0;
  merak::saveTaskComplete(workDir() + "TASK", -1, error);  // every timed save replaces one
  if (error) state.SkipWithError("save failed");
  double task = 0, cp = 0, cpSync = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    merak::saveTaskComplete(workDir() + "TASK", -1, error);
    auto t1 = std::chrono::steady_clock::now();
    if (error) state.SkipWithError("save failed");
    task += seconds(t0, t1);
    state.SetIterationTime(seconds(t0, t1));
    timeCp(cp, cpSync);
  }
  report(state, task, cp, cpSync);
}
BENCHMARK(BM_SaveTaskAgainstCp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ReadTaskAgainstRead(benchmark::State& state) {
  prepareTask();
  int error = 0;
  merak::saveTaskComplete(workDir() + "TASK", -1, error);
  if (error) state.SkipWithError("save failed");
  double task = 0, raw = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    merak::readTaskComplete(workDir() + "TASK", error);
    auto t1 = std::chrono::steady_clock::now();
    if (error || merak::task.sampleCount != kSamples) state.SkipWithError("read failed");
    task += seconds(t0, t1);
    state.SetIterationTime(seconds(t0, t1));
    timeRawRead(raw);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["task_ms"] = task / n * 1e3;
  state.counters["read_ms"] = raw / n * 1e3;
  state.counters["ratio"] = task / raw;
  state.SetBytesProcessed(state.iterations() * int64_t{kChannels} * kSamples * 2);
}
BENCHMARK(BM_ReadTaskAgainstRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf(
      "Save: compare with cp_sync_ratio (the save syncs its files to disk once, as cp + sync).\n"
      "Read: compare with ratio (a plain read() of the same files; the task read also converts\n"
      "      the samples into the pool and scans every channel's extremes).\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(workDir());
  return 0;
}
