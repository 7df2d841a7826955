#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace plat {
namespace {

// Every part runs exactly once, part 0 in the caller, however many parts and runs.
TEST(WorkerThreads, EveryPartRunsOnceAndTheFirstInTheCaller) {
  for (int parts : {0, 1, 2, 3, 8, 17, 40}) {
    for (int run = 0; run < 3; ++run) {
      std::vector<std::atomic<int>> ran(static_cast<std::size_t>(parts));
      std::thread::id firstOn;
      runInParts(parts, [&](int part) {
        ++ran[static_cast<std::size_t>(part)];
        if (part == 0) firstOn = std::this_thread::get_id();
      });
      for (int p = 0; p < parts; ++p)
        EXPECT_EQ(ran[static_cast<std::size_t>(p)], 1) << parts << " parts, part " << p;
      if (parts > 0) {
        EXPECT_EQ(firstOn, std::this_thread::get_id());
      }
    }
  }
}

// Callers in several threads at once take turns; none loses a part.
TEST(WorkerThreads, CallersFromSeveralThreadsTakeTurns) {
  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      for (int run = 0; run < 20; ++run) runInParts(6, [&](int) { ++total; });
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(total, 4 * 20 * 6);
}

}  // namespace
}  // namespace plat
