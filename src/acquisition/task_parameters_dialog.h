// The task parameter dialog: title and remarks of the task, the time stamp, the series
// measurement with its automatic saving, the note and margins of printed graphs, whether the
// graph cursor is cleared, and the printer type and port.
#pragma once

#include <string>
#include <string_view>

namespace merak {

// Runs until Esc; the printer type is applied when it is left.
void taskParameterDialog();

// " " + task directory + task file name + " ", its end kept when it is wider than the window.
std::string taskDialogTitle();

// The series base name of a typed name: the extension of its last component is cut off
// ("RUN.DAT" gives "RUN", "data.v2/RUN.001" gives "data.v2/RUN").
std::string seriesBaseName(std::string_view typed);
// Whether a series base name can be stored: not empty, no leading "#" (the task file's section
// keys), not absolute, no ".." component and no control characters, so that the name reads back
// from the task file as it was typed.
bool acceptableSeriesFileName(std::string_view name);

}  // namespace merak
