#include "platform/worker_threads.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {
namespace {

class WorkerThreads {
 public:
  ~WorkerThreads() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joins
  }

  void run(int parts, const std::function<void(int)>& work) {
    std::lock_guard serial(runs_);
    keep(parts - 1);
    const int helpers = std::min(parts - 1, static_cast<int>(threads_.size()));
    {
      std::lock_guard lock(mutex_);
      work_ = &work;
      helping_ = helpers;
      running_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    work(0);
    for (int part = helpers + 1; part < parts; ++part) work(part);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
  }

  pid_t owner() const { return owner_; }

 private:
  // At least `count` threads, as far as the system gives them.
  void keep(int count) {
    try {
      while (static_cast<int>(threads_.size()) < count) {
        const int index = static_cast<int>(threads_.size());
        threads_.emplace_back([this, index] { serve(index); });
      }
    } catch (const std::system_error&) {
    }
  }

  // Thread `index` takes part index + 1 of each run that has one for it.
  void serve(int index) {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      if (index >= helping_) continue;
      const std::function<void(int)>* work = work_;
      lock.unlock();
      (*work)(index + 1);
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  const pid_t owner_ = getpid();
  std::mutex runs_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* work_ = nullptr;
  int helping_ = 0, running_ = 0;
  uint64_t generation_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace

void runInParts(int parts, const std::function<void(int)>& work) {
  if (parts <= 1) {
    if (parts == 1) work(0);
    return;
  }
  static WorkerThreads* threads = new WorkerThreads;
  // A child process has none of its parent's threads: it keeps its own.
  if (threads->owner() != getpid()) threads = new WorkerThreads;
  threads->run(parts, work);
}

}  // namespace plat
