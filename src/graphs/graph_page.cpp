/*
 * Turns the picture on the graphics screen into PNG, PDF or SVG bytes and writes them to a file.
 * One table ties each format to the name that serves both as file extension and as parsed text.
 * The bytes are complete before the target file is touched, so a failed rendering leaves an older
 * file as it was.
 */
#include "graphs/graph_page.h"

#include <cstdio>

#include "platform/dos/dos_path.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "platform/graphics/cairo_page.h"
#include "platform/graphics/graphics.h"
#include "platform/picture.h"
#include "task/task.h"

namespace merak {

namespace {

struct FormatName {
  PageFormat format;
  std::string_view name;
};
constexpr FormatName kFormats[] = {{PageFormat::png, "png"}, {PageFormat::pdf, "pdf"}, {PageFormat::svg, "svg"}};

bool pageBytes(PageFormat format, std::string* bytes) {
  switch (format) {
    case PageFormat::png: return plat::encodePng(plat::renderPicture(true, false), bytes);
    case PageFormat::pdf: return plat::renderVectorPage(plat::VectorPage::pdf, bytes);
    case PageFormat::svg: return plat::renderVectorPage(plat::VectorPage::svg, bytes);
  }
  return false;
}

}  // namespace

std::string_view pageExtension(PageFormat format) {
  for (const FormatName& f : kFormats)
    if (f.format == format) return f.name;
  return {};
}

bool parsePageFormat(std::string_view name, PageFormat* format) {
  for (const FormatName& f : kFormats)
    if (f.name == name) {
      *format = f.format;
      return true;
    }
  return false;
}

int writeGraphPage(PageFormat format, const std::string& path) {
  // A page shows a graph: without the graphics screen there is none to write.
  if (!plat::graphicsOpen()) return plat::io::kNotOpen;
  std::string bytes;
  // A failed rendering has no I/O code of its own and is reported as kWriteProtected.
  if (!pageBytes(format, &bytes)) return plat::io::kWriteProtected;
  return plat::writeFileReplacing(path, [&](plat::BlockFile& f) { return f.write(bytes.data(), bytes.size()); });
}

std::string nextGraphPageName(PageFormat format) {
  std::string base = plat::splitPath(std::string(task.taskFileName)).name;
  // "A.B" becomes "A", but ".B" keeps its only dot, or the base would end up empty.
  if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "MERAK";
  const std::string dir = task.taskDir;
  char number[8];
  for (int n = 1;; ++n) {
    std::snprintf(number, sizeof number, "-%03d.", n);
    std::string name = dir + base + number + std::string(pageExtension(format));
    // The cap keeps the loop finite, and "-99999." with its terminating zero exactly fills the 8
    // bytes of number.
    if (!plat::fileExists(name) || n >= 99999) return name;
  }
}

}  // namespace merak
