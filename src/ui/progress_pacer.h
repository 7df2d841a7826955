// Progress texts of long operations (spectrum segments, filters): drawn at most once per
// displayed frame, so that the drawing never costs more than the work it reports on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"

namespace merak {

// A text that comes within a frame of the last one drawn waits; only the newest waiting text is
// drawn, with the next text a frame later or at flush(), so the last state is always shown.
// Each drawing is shown at once (the display is pumped).
class ProgressPacer {
 public:
  using Draw = std::function<void(const std::string& text)>;
  static constexpr uint64_t kFrame = plat::msToPit(16);  // the window's frame time

  explicit ProgressPacer(Draw draw) : draw_(std::move(draw)) {}
  ProgressPacer(const ProgressPacer&) = delete;
  ProgressPacer& operator=(const ProgressPacer&) = delete;
  ~ProgressPacer() { flush(); }

  void show(const std::string& text);
  // Draws the waiting text, if any. Call it before whatever the texts are drawn on goes away.
  void flush();

 private:
  void drawNow(const std::string& text);
  Draw draw_;
  std::string waiting_;
  bool hasWaiting_ = false, drawnOnce_ = false;
  uint64_t lastDrawn_ = 0;
};

}  // namespace merak
