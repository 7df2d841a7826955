/*
 * Drives a program from queued key and pause steps whenever it runs out of input. KeyScriptFeeder
 * ends the program once the queue is empty. ScriptedRun instead passes a turn between the test
 * thread and the program thread: programTurn_, guarded by mutex_, says who may run, and the other
 * side sleeps on cv_. The queue has no lock of its own and relies on these turns.
 */
#include "platform/scripted_run.h"

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/graphics/graphics.h"
#include "platform/keyboard.h"
#include "platform/picture.h"
#include "platform/program_exit.h"
#include "platform/text_screen.h"
#include "platform/timer_tick.h"
#include "platform/video.h"

namespace plat {

// The tick is reset first, so a running tick thread has been joined before the clock and display
// are replaced.
void resetPlatformForScript() {
  timerTick().reset();
  useVirtualClock();
  setDisplay(makeHeadlessDisplay());
  keyboard().reset();
  textScreen().reset();
  // The graphics library must not go on drawing into the framebuffer given up here.
  if (graphicsOpen()) closeGraph();
  video().mode = VideoMode::text;
  video().framebuffer = Framebuffer{};
  video().touch();
}

void StepQueue::append(const std::vector<ScriptStep>& steps) {
  steps_.insert(steps_.end(), steps.begin(), steps.end());
}

bool StepQueue::holding() const { return clock().now() < holdUntil_; }

// During a pause this returns true without taking a step: after a 500 ms wait, the next key stays
// queued until the clock reaches holdUntil_.
bool StepQueue::feedOne() {
  if (holding()) return true;
  if (steps_.empty()) return false;
  ScriptStep s = steps_.front();
  steps_.pop_front();
  if (s.isWait)
    holdUntil_ = clock().now() + msToPit(s.waitMs);
  else
    keyboard().press(s.key);
  return true;
}

KeyScriptFeeder::KeyScriptFeeder(std::vector<ScriptStep> steps, std::string dumpPath,
                                 std::function<int()> endCode)
    : dumpPath_(std::move(dumpPath)), endCode_(std::move(endCode)) {
  queue_.append(steps);
}

void KeyScriptFeeder::starved() {
  if (queue_.feedOne()) return;
  if (!dumpPath_.empty() && !saveScreenshot(dumpPath_)) {
    std::fprintf(stderr, "merak: cannot write %s.txt / %s.png\n", dumpPath_.c_str(), dumpPath_.c_str());
    exitProgram(1);
  }
  exitProgram(endCode_ ? endCode_() : 0);
}

ScriptedRun::ScriptedRun(Program program) {
  resetPlatformForScript();
  setInputFeeder(this);
  thread_ = std::thread([this, program = std::move(program)] {
    setScriptedThread(true);
    int code = -1;
    try {
      code = program();
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    // Reached after a plain return and after ProgramExit alike; giving up the turn wakes the test.
    std::lock_guard lock(mutex_);
    exitCode_ = code;
    ended_ = true;
    programTurn_ = false;
    cv_.notify_all();
  });
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return !programTurn_; });
}

ScriptedRun::~ScriptedRun() {
  {
    std::lock_guard lock(mutex_);
    abandon_ = true;
    programTurn_ = true;
    cv_.notify_all();
  }
  // A program waiting in starved wakes, sees abandon_ and unwinds by ProgramExit, which lets the
  // join finish. The feeder is unset only afterwards, because the program thread may call it until
  // then.
  thread_.join();
  setInputFeeder(nullptr);
  timerTick().reset();
}

void ScriptedRun::starved() {
  if (queue_.feedOne()) return;
  std::unique_lock lock(mutex_);
  handToTest(lock);
  if (abandon_) throw ProgramExit{-1};
  // The queue may still be empty here: typeAhead puts its keys straight into the keyboard.
  queue_.feedOne();
}

void ScriptedRun::handToTest(std::unique_lock<std::mutex>& lock) {
  programTurn_ = false;
  cv_.notify_all();
  cv_.wait(lock, [this] { return programTurn_; });
}

void ScriptedRun::resumeAndWait() {
  std::unique_lock lock(mutex_);
  // An ended program never hands the turn back, so waiting for it would hang.
  if (ended_) return;
  programTurn_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return !programTurn_; });
}

void ScriptedRun::type(std::string_view keys) {
  std::string error;
  auto steps = parseKeyScript(keys, &error);
  if (!steps) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::abort();
  }
  queue_.append(*steps);
  resumeAndWait();
}

void ScriptedRun::typeAhead(std::string_view keys) {
  std::string error;
  auto steps = parseKeyScript(keys, &error);
  if (!steps) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::abort();
  }
  for (const ScriptStep& s : *steps)
    if (!s.isWait) keyboard().press(s.key);
  resumeAndWait();
}

void ScriptedRun::advance(uint32_t ms) {
  // The pause starts when the program thread takes this step, not when it is queued.
  queue_.append({ScriptStep{true, {}, ms}});
  resumeAndWait();
}

std::string ScriptedRun::row(int y) const { return textScreen().rowText(y); }
std::string ScriptedRun::rowAttributes(int y) const { return textScreen().rowAttributes(y); }
std::string ScriptedRun::screen() const { return textScreen().dumpText(); }

}  // namespace plat
