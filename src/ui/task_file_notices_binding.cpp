/*
 * Fills the shared TaskFileNotices callbacks with boxes, a question and text written at the text
 * window's cursor.
 */
#include "ui/task_file_notices_binding.h"

#include <algorithm>
#include <string>

#include "task/task_file_notices.h"
#include "ui/io_error_text.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace merak {

void bindTaskFileNotices() {
  TaskFileNotices& n = taskFileNotices();
  n.error = [](const std::string& text) { errorBox(text); };
  n.passing = [](const std::string& text) { timedBox(text, attr::error, 3); };
  n.ioError = [](int code) { showIoError(code); };
  n.report = [](const std::string& text) { writeText(text); };
  // Anything but 'A' counts as no.
  n.askYes = [](const std::string& question) { return askYesNo(question) == 'A'; };
  n.endReportLine = [] {
    int height = textWindow().y2 - textWindow().y1 + 1;
    // On the window's last row the cursor only returns to column 1; nothing scrolls.
    gotoXY(1, std::min(whereY() + 1, height));
  };
}

}  // namespace merak
