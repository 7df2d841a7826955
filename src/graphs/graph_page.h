// The graphics screen as a file: PNG (the framebuffer's pixels at the adapter's resolution,
// with the pixel shape that shows them at 4:3), PDF or SVG (the same drawing replayed as
// vectors through cairo: lines, bars and text stay sharp when zoomed).
#pragma once

#include <string>
#include <string_view>

namespace merak {

enum class PageFormat { png, pdf, svg };

// "png", "pdf", "svg".
std::string_view pageExtension(PageFormat format);
bool parsePageFormat(std::string_view name, PageFormat* format);

// Writes what the graphics screen shows now. Returns the I/O result (0 success).
int writeGraphPage(PageFormat format, const std::string& path);

// The next free name beside the task: taskDir/NAME-001.pdf, -002, ... (NAME the task name, or
// "MERAK" without one).
std::string nextGraphPageName(PageFormat format);

}  // namespace merak
