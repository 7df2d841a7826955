/*
 * Shows the form in which a signal block is set by left boundary, right boundary or length, each
 * as time or as samples. The form works directly on the caller's two boundaries, which are
 * inclusive sample indexes, and derives length and times from them whenever it draws. An accepted
 * entry is turned into a sample number and goes through one of three arithmetic functions that
 * keep the block inside the record. The dialog loop edits one field, redraws after Enter, moves to
 * the next field and ends on a key the caller named.
 */
#include "ui/block_dialog.h"

#include <algorithm>
#include <cmath>

#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "ui/menu_positions.h"

namespace merak {


// The block moves as a whole and is shortened only at the end of the record: 10..19 of 100 samples
// moved to 95 gives 95..104, cut to 95..99. The sum is taken in 64 bits so it cannot overflow
// before the cut.
void moveBlockLeft(int32_t& left, int32_t& right, int32_t count, int32_t newLeft) {
  const int64_t r = static_cast<int64_t>(newLeft) + (static_cast<int64_t>(right) - left);
  left = newLeft;
  right = static_cast<int32_t>(std::min<int64_t>(r, count - 1));
}

// The left boundary stays unless the right one passes it: 50..80 with a new right boundary of 30
// becomes 30..30, a block of one sample.
void moveBlockRight(int32_t& left, int32_t& right, int32_t count, int32_t newRight) {
  right = std::min(newRight, count - 1);
  if (left > right) left = right;
}

// With 100 samples, left 90 and length 20, the right boundary is cut from 109 to 99 and the left
// one is then counted back from it to 80. A length above count ends at left 0.
void setBlockLength(int32_t& left, int32_t& right, int32_t count, int32_t length) {
  const int64_t r = std::min<int64_t>(static_cast<int64_t>(left) + length - 1, count - 1);
  right = static_cast<int32_t>(r);
  left = static_cast<int32_t>(std::max<int64_t>(r - length + 1, 0));
}

namespace {

constexpr int kTimeColumn = 17;
constexpr int kSampleColumn = 44;
constexpr int kTimeWidth = 10;
constexpr int kSampleWidth = 6;
constexpr int kFirstRow = 2;  // left boundary; right, length and total follow

// Fields 1 to 3 are the time column and 4 to 6 the sample column; (field - 1) % 3 selects left,
// right or length in both. The boundaries are references, so an accepted entry changes the
// caller's variables at once.
struct BlockForm {
  int32_t& left;
  int32_t& right;
  int32_t count;
  double period;
  std::string unit;

  // Both boundaries belong to the block, so 10..19 is 10 samples long and its time is 10 periods,
  // not 9.
  int32_t length() const { return right - left + 1; }
  // Sample value of a field: left, right, length, left, right, length.
  int32_t samples(int field) const {
    switch ((field - 1) % 3) {
      case 0: return left;
      case 1: return right;
      default: return length();
    }
  }
  int row(int field) const { return kFirstRow + (field - 1) % 3; }

  void drawField(int field) const {
    if (field <= 3) {
      gotoXY(kTimeColumn, row(field));
      writeText(padRight(realFieldText(samples(field) * period, kTimeWidth), kTimeWidth));
    } else {
      gotoXY(kSampleColumn, row(field));
      writeText(padRight(std::to_string(samples(field)), kSampleWidth));
    }
  }

  void drawAll() const {
    static const char* const kLabels[] = {"Leva hranice :", "Prava hranice:", "Delka bloku  :", "Celkova delka:"};
    for (int i = 0; i < 4; ++i) {
      gotoXY(2, kFirstRow + i);
      writeText(padRight(kLabels[i], 32));
      gotoXY(kTimeColumn + kTimeWidth, kFirstRow + i);
      writeText(" " + unit);
    }
    for (int field = 1; field <= 6; ++field) drawField(field);
    gotoXY(kTimeColumn, kFirstRow + 3);
    writeText(padRight(realFieldText(count * period, kTimeWidth), kTimeWidth));
    gotoXY(kSampleColumn, kFirstRow + 3);
    writeText(padRight(std::to_string(count), kSampleWidth));
  }

  // Allowed sample range of a field.
  int32_t lowest(int field) const { return (field - 1) % 3 == 2 ? 1 : 0; }
  // A length may reach count, but a boundary is an index and ends at count - 1.
  int32_t highest(int field) const { return (field - 1) % 3 == 2 ? count : count - 1; }

  void apply(int field, int32_t value) {
    switch ((field - 1) % 3) {
      case 0: moveBlockLeft(left, right, count, value); break;
      case 1: moveBlockRight(left, right, count, value); break;
      default: setBlockLength(left, right, count, value); break;
    }
  }

  // One round in the current field; returns the key it ended with.
  uint8_t edit(int field, const std::string& keys) {
    uint8_t k = 0;
    const int32_t lo = lowest(field), hi = highest(field);
    if (field <= 3) {
      rangeHint(lo * period, hi * period);
      double t = samples(field) * period;
      editReal(t, lo * period, hi * period, kTimeWidth, kTimeColumn, row(field), keys, k);
      if (k == key::enter) {
        // Rounding may land a hair outside the range the hint showed.
        const double n = std::nearbyint(t / period);
        // Time is stored as the nearest sample: with a period of 0.001, an entry of 0.0126 becomes
        // sample 13.
        apply(field, static_cast<int32_t>(std::clamp<double>(n, lo, hi)));
      }
    } else {
      rangeHint(lo, hi);
      int32_t n = samples(field);
      editInteger(n, lo, hi, kSampleWidth, kSampleColumn, row(field), keys, k);
      if (k == key::enter) apply(field, n);
    }
    // Only Enter has stored anything by now; any other key leaves the boundaries as they were.
    return k;
  }
};

bool isIn(const std::string& keys, uint8_t k) {
  return k != 0 && keys.find(static_cast<char>(k)) != std::string::npos;
}

}  // namespace

void blockDialog(int32_t& blockStart, int32_t& blockEnd, int32_t count, double period,
                 const std::string& unitText, const std::string& exitKeys, uint8_t& lastKey) {
  if (count <= 0) {
    timedBox("Nejsou data v pameti, nelze stanovit hranice.", attr::error, 3);
    // Esc is reported even when exitKeys does not contain it, so the caller gets a defined key
    // here too.
    lastKey = key::esc;
    return;
  }
  // Without a usable period the time column counts samples.
  if (!(period > 0) || !std::isfinite(period)) period = 1;
  // Boundaries from outside may not fit this record.
  blockEnd = std::clamp(blockEnd, 0, count - 1);
  // The end is corrected first because it is the upper limit for the start; in the other order the
  // start could remain behind the end.
  blockStart = std::clamp(blockStart, 0, blockEnd);

  openWindow(10, 10, 69, 17, attr::window, " Hranice bloku signalu ");
  BlockForm form{blockStart, blockEnd, count, period, unitText};
  form.drawAll();
  // All these keys leave the current field, but only those of exitKeys end the dialog; the others
  // just move between fields.
  std::string keys = kDialogExitKeys + exitKeys;
  menuPositions.blockDialogField = std::clamp(menuPositions.blockDialogField, 1, 6);
  for (;;) {
    const uint8_t k = form.edit(menuPositions.blockDialogField, keys);
    // One entry can change several quantities in both columns, so the whole form is redrawn.
    if (k == key::enter) form.drawAll();
    // The step of 3 makes Tab change the column within the same row: field 2 goes to 5, and from
    // there 8 wraps back to 2.
    cycleValue(k, menuPositions.blockDialogField, 1, 6, 3);
    if (isIn(exitKeys, k)) {
      lastKey = k;
      break;
    }
  }
  closeWindow();
}

}  // namespace merak
