/*
 * Throttles progress texts: show draws a text or parks it, flush draws the parked one.
 */
#include "ui/progress_pacer.h"

#include "platform/display.h"

namespace merak {

void ProgressPacer::show(const std::string& text) {
  if (!drawnOnce_ || plat::clock().now() - lastDrawn_ >= kFrame) {
    drawNow(text);
  } else {
    waiting_ = text;
    hasWaiting_ = true;
  }
}

void ProgressPacer::flush() {
  if (hasWaiting_) drawNow(waiting_);
}

void ProgressPacer::drawNow(const std::string& text) {
  hasWaiting_ = false;
  drawnOnce_ = true;
  if (draw_) draw_(text);
  plat::display().pump(0);
  // Read after drawing and pumping, so their own time does not shorten the wait.
  lastDrawn_ = plat::clock().now();
}

}  // namespace merak
