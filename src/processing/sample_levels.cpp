/*
 * Fills the level table that the engines read for each sample, and limits progress calls to
 * changes of the whole percentage.
 */
#include "processing/sample_levels.h"

#include <cmath>

namespace merak {

LevelScale::LevelScale(const std::function<double(int16_t)>& toPhysical,
                       std::function<int16_t(double)> toLevel)
    : table_(65536), toLevel_(std::move(toLevel)) {
  // The counter is an int because an int16_t could never pass 32767 to end the loop. Negative
  // levels land in the upper half: -1 is entry 65535.
  for (int l = -32768; l <= 32767; ++l)
    table_[static_cast<uint16_t>(l)] = toPhysical(static_cast<int16_t>(l));
}

LevelScale LevelScale::linear(int32_t zeroLevel, double sensitivity) {
  LevelScale s([=](int16_t l) { return (static_cast<double>(l) - zeroLevel) * sensitivity; },
               [=](double v) { return saturatedLevel(v / sensitivity + zeroLevel); });
  s.linear_ = true;
  s.zeroLevel_ = zeroLevel;
  s.sensitivity_ = sensitivity;
  return s;
}

// The callback is kept by reference and must outlive this object. Without one, or with an empty
// range, at() never fires.
ProgressPercent::ProgressPercent(const ProgressFn& report, int64_t first, int64_t last)
    : report_(report), first_(first), span_(last - first), nextAt_(first) {
  if (!report_ || span_ <= 0) nextAt_ = INT64_MAX;
}

void ProgressPercent::advance(int64_t n) {
  int p = static_cast<int>((n - first_) * 100 / span_);
  if (p != percent_) {
    percent_ = p;
    report_(p);
  }
  // First index whose percentage is p + 1: ceil((p + 1) * span / 100).
  nextAt_ = p >= 100 ? INT64_MAX : first_ + ((p + 1) * span_ + 99) / 100;
}

}  // namespace merak
