/*
 * Ends the process by a normal or an abnormal route, giving the display back first. Signals,
 * std::terminate and abnormalEnd meet in runAbnormalEnd. On a thread marked as scripted both
 * routes throw ProgramExit instead, so the process hosting the script lives on.
 */
#include "platform/program_exit.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/display.h"

namespace plat {
namespace {

thread_local bool tScripted = false;
std::function<void()> gProcedure;
int gAbnormalCode = 255;
std::atomic<bool> gEnding{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void runAbnormalEnd() {
  // A second entry, such as a SIGSEGV raised by the procedure during a SIGINT, leaves at once
  // instead of running the procedure again.
  if (gEnding.exchange(true)) _exit(gAbnormalCode);
  if (gProcedure) gProcedure();
  display().shutdown();
  // _exit skips atexit handlers and static destructors, unlike std::exit in exitProgram.
  _exit(gAbnormalCode);
}

void onSignal(int) { runAbnormalEnd(); }

}  // namespace

void exitProgram(int code) {
  if (tScripted) throw ProgramExit{code};
  display().shutdown();
  std::exit(code);
}

void setAbnormalEnd(std::function<void()> procedure, int exitCode) {
  gProcedure = std::move(procedure);
  gAbnormalCode = exitCode;
  if (tScripted) return;  // a scripted run shares the test process: no signal handlers
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
  std::set_terminate(runAbnormalEnd);
}

void clearAbnormalEnd() {
  gProcedure = nullptr;
  if (tScripted) return;
  for (int s : kSignals) signal(s, SIG_DFL);
}

void abnormalEnd() {
  if (tScripted) {
    if (gProcedure) gProcedure();
    throw ProgramExit{gAbnormalCode};
  }
  runAbnormalEnd();
  _exit(gAbnormalCode);
}

void setScriptedThread(bool scripted) { tScripted = scripted; }
bool inScriptedThread() { return tScripted; }

}  // namespace plat
