// Running the program from a key script, headless and in virtual time.
//
// KeyScriptFeeder serves --keys: one key each time the program waits for a key with none
// queued, as a user types; when the script is used up it writes the screenshot and ends.
// ScriptedRun serves the tests: the program runs in its own thread and hands control back to
// the test whenever it waits for a key, so the test can read the screen, type, or let time pass.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/clock.h"
#include "platform/key_script.h"

namespace plat {

// Resets the platform to a known state: virtual clock, headless display, empty keyboard,
// blank text screen in text mode, no timer handler.
void resetPlatformForScript();

// Feeds the queued steps: a key, or a pause. Returns false when nothing is left.
class StepQueue {
 public:
  void append(const std::vector<ScriptStep>& steps);
  // Called when the program waits for a key; true when it did something (key or pause).
  bool feedOne();
  bool empty() const { return steps_.empty(); }
  uint64_t holdUntil() const { return holdUntil_; }
  bool holding() const;

 private:
  std::deque<ScriptStep> steps_;
  uint64_t holdUntil_ = 0;
};

class KeyScriptFeeder final : public InputFeeder {
 public:
  // endCode gives the exit code when the keys are used up (0 when none is given).
  KeyScriptFeeder(std::vector<ScriptStep> steps, std::string dumpPath, std::function<int()> endCode = {});
  void starved() override;
  uint64_t holdUntil() const override { return queue_.holdUntil(); }

 private:
  StepQueue queue_;
  std::string dumpPath_;
  std::function<int()> endCode_;
};

class ScriptedRun final : public InputFeeder {
 public:
  using Program = std::function<int()>;
  // Starts the program and returns when it first waits for a key (or has ended).
  explicit ScriptedRun(Program program);
  ~ScriptedRun() override;
  ScriptedRun(const ScriptedRun&) = delete;
  ScriptedRun& operator=(const ScriptedRun&) = delete;

  // Types the keys one at a time, each when the program waits for one; returns when the
  // program waits again with nothing left to type, or has ended. Fails the script on bad syntax.
  void type(std::string_view keys);
  // Queues all keys at once (type-ahead), then lets the program run until it waits.
  void typeAhead(std::string_view keys);
  // Lets ms of virtual time pass, then returns at the next wait for a key.
  void advance(uint32_t ms);

  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }
  std::string row(int y) const;
  std::string rowAttributes(int y) const;
  std::string screen() const;

  void starved() override;
  uint64_t holdUntil() const override { return queue_.holdUntil(); }

 private:
  void resumeAndWait();
  void handToTest(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable cv_;
  bool programTurn_ = true;
  bool ended_ = false;
  bool abandon_ = false;
  int exitCode_ = -1;
  StepQueue queue_;
  std::thread thread_;
};

}  // namespace plat
