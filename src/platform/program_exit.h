// Ending the program: the exit code, and the termination procedure run on an abnormal end
// (a fatal signal or std::terminate).
#pragma once

#include <functional>

namespace plat {

// Thrown by exitProgram inside a scripted run, so the test thread gets the exit code.
struct ProgramExit {
  int code;
};

// Ends the program with the code. The display is given back first.
[[noreturn]] void exitProgram(int code);

// The procedure run once on an abnormal end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, std::terminate); the program then ends with exitCode.
void setAbnormalEnd(std::function<void()> procedure, int exitCode = 255);
void clearAbnormalEnd();
// Runs the abnormal end now (the window was closed, the terminal went away).
[[noreturn]] void abnormalEnd();

// Marks the calling thread as the program thread of a scripted run.
void setScriptedThread(bool scripted);
bool inScriptedThread();

}  // namespace plat
