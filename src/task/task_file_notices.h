// What the task files tell the user while they read and write. The files only report; the
// toolkit shows the reports (it binds these at start-up, and the program-wide reset binds them
// again). Unbound, a notice does nothing, as in a run without a screen.
#pragma once

#include <functional>
#include <string>

namespace merak {

struct TaskFileNotices {
  std::function<void(const std::string& text)> error;    // a box the user confirms
  std::function<void(const std::string& text)> passing;  // a box that closes by itself in 3 s
  std::function<void(int ioResult)> ioError;             // the I/O error box
  std::function<void(const std::string& text)> report;   // a piece of the running report line
  std::function<void()> endReportLine;
  std::function<bool(const std::string& question)> askYes;  // true only for "a" (yes)
};

TaskFileNotices& taskFileNotices();

// Each notice, doing nothing while unbound.
void noticeError(const std::string& text);
void noticePassing(const std::string& text);
void noticeIoError(int ioResult);
void noticeReport(const std::string& text);
void noticeEndOfReportLine();
// Unbound, nobody can say yes: false.
bool noticeAskYes(const std::string& question);

}  // namespace merak
