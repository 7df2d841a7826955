// merak eval as scripts run it, timed as whole processes: the start-up of a subcommand on a small
// task against the interactive program's start-up, and the throughput over an archive of 1,000
// tasks of 100,000 samples (spectrum, statistics, rainflow) in one process and in one process per
// task under GNU parallel on every core. The archive is written once, under /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/task_archive.h"
#include "task/acquisition_services.h"

extern char** environ;

namespace {

constexpr int kArchiveTasks = 1000;
constexpr int32_t kArchiveSamples = 100000;

// Runs the command with its output thrown away; its exit status.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Archive {
  std::string dir;
  std::vector<std::string> tasks;
};

// The archive and a small task beside it, written on first use.
const Archive& archive() {
  static Archive a = [] {
    Archive made;
    made.dir = "/tmp/merak-cli-bench/";
    std::filesystem::create_directories(made.dir + "archive");
    merak::bindIdleAcquisitionServices();
    merak::reserveSamplePool(8u << 20);
    merak::testing::writeArchiveTask(made.dir, {.name = "SMALL", .samples = 1000});
    for (int n = 0; n < kArchiveTasks; ++n) {
      const std::string name = "T" + std::to_string(10000 + n);
      made.tasks.push_back(made.dir + "archive/" + name + ".CFG");
      if (!std::filesystem::exists(made.tasks.back()))
        merak::testing::writeArchiveTask(made.dir + "archive/",
                                         {.name = name, .samples = kArchiveSamples, .seed = static_cast<uint32_t>(n)});
    }
    return made;
  }();
  return a;
}

void BM_StartUp(benchmark::State& state, std::vector<std::string> args) {
  const Archive& a = archive();
  for (std::string& s : args)
    if (s == "SMALL") s = a.dir + "SMALL.CFG";
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("the command failed");
}
// The floor: a process of this binary that only prints its version.
BENCHMARK_CAPTURE(BM_StartUp, version_only, {MERAK_BINARY, "--version"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StartUp, eval_small_task, {MERAK_BINARY, "eval", "--what", "statistics", "SMALL"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartUp, info_small_task, {MERAK_BINARY, "info", "SMALL"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StartUp, interactive_to_the_main_menu,
                  {MERAK_BINARY, "--display", "headless", "--keys", "x{Wait-500}"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void reportTasks(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kArchiveTasks);
  state.SetBytesProcessed(state.iterations() * kArchiveTasks * kArchiveSamples * 2);
}

void BM_EvalArchiveOneProcess(benchmark::State& state) {
  const Archive& a = archive();
  std::vector<std::string> args{MERAK_BINARY, "eval", "--out", a.dir + "out1", "--what", "spectrum,statistics,rainflow"};
  args.insert(args.end(), a.tasks.begin(), a.tasks.end());
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("merak eval failed");
  reportTasks(state);
}
BENCHMARK(BM_EvalArchiveOneProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_EvalArchiveGnuParallel(benchmark::State& state) {
  const Archive& a = archive();
  if (run({"parallel", "--version"}) != 0) return state.SkipWithError("GNU parallel is not installed");
  std::vector<std::string> args{"parallel", "--will-cite", MERAK_BINARY, "eval", "--out", a.dir + "outp", "--what",
                                "spectrum,statistics,rainflow", ":::"};
  args.insert(args.end(), a.tasks.begin(), a.tasks.end());
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("a merak eval job failed");
  reportTasks(state);
}
BENCHMARK(BM_EvalArchiveGnuParallel)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
