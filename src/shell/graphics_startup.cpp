/*
 * Registers the drivers and font, then checks by opening graphics with detection whether it can be
 * used at all. probeGraphics only reports and closes again, while testGraphics records its
 * findings in graphicsAvailable and graphicsMaxColour.
 */
#include "shell/graphics_startup.h"

#include "platform/graphics/graphics.h"

namespace merak {

int graphicsMaxColour = 0;
bool graphicsAvailable = false;

bool registerGraphics(std::string& failedName, std::string& error) {
  struct Registration {
    const char* name;
    bool font;
    int number;
  };
  static const Registration kBuiltIn[] = {
      {"CGA", false, plat::cgaDriver},
      {"EGA/VGA", false, plat::egaDriver},
      {"Herc", false, plat::hercMonoDriver},
      {"Small", true, plat::smallFont},
  };
  // Stops at the first failure, so failedName is the earliest entry that could not be registered.
  for (const Registration& r : kBuiltIn) {
    int result = r.font ? plat::registerFont(r.number) : plat::registerDriver(r.number);
    if (result < 0) {
      failedName = r.name;
      error = plat::graphErrorMsg(plat::graphResult());
      return false;
    }
  }
  return true;
}

bool probeGraphics(std::string& error) {
  int driver = plat::detect, mode = 0;
  plat::initGraph(driver, mode);
  int result = plat::graphResult();
  if (driver < 0 || result != plat::grOk) {
    // A negative driver number is itself the error code and takes precedence over the result.
    error = plat::graphErrorMsg(driver < 0 ? driver : result);
    return false;
  }
  plat::closeGraph();
  return true;
}

bool testGraphics() {
  int driver = plat::detect, mode = 0;
  plat::initGraph(driver, mode);
  if (driver < 0 || plat::graphResult() != plat::grOk) {
    graphicsAvailable = false;
    graphicsMaxColour = 0;
    return false;
  }
  int low = 0, high = 0;
  plat::getModeRange(driver, low, high);
  plat::setGraphMode(high);
  graphicsMaxColour = plat::getMaxColor();
  graphicsAvailable = true;
  // Goes back to text without closing graphics; closeGraphicsIfOpen does that at the end.
  plat::restoreCrtMode();
  return true;
}

void closeGraphicsIfOpen() {
  if (plat::graphicsOpen()) plat::closeGraph();
}

}  // namespace merak
