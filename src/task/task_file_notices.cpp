/*
 * Passes each notice to the handler bound in one shared table, and drops it when none is bound.
 */
#include "task/task_file_notices.h"

namespace merak {

TaskFileNotices& taskFileNotices() {
  // Built on the first call, so handlers can be bound however early start-up code runs.
  static TaskFileNotices notices;
  return notices;
}

void noticeError(const std::string& text) {
  if (taskFileNotices().error) taskFileNotices().error(text);
}
void noticePassing(const std::string& text) {
  if (taskFileNotices().passing) taskFileNotices().passing(text);
}
void noticeIoError(int ioResult) {
  if (taskFileNotices().ioError) taskFileNotices().ioError(ioResult);
}
void noticeReport(const std::string& text) {
  if (taskFileNotices().report) taskFileNotices().report(text);
}
void noticeEndOfReportLine() {
  if (taskFileNotices().endReportLine) taskFileNotices().endReportLine();
}

bool noticeAskYes(const std::string& question) {
  // The binding is tested first, because calling an empty std::function throws.
  return taskFileNotices().askYes && taskFileNotices().askYes(question);
}

}  // namespace merak
