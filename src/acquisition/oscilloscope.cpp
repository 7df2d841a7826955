/*
 * Draws the levels of the measured channels as traces sweeping across a graphics screen, and lets
 * keys change the view, the calibration, the time base and the start trigger meanwhile.
 * runOscilloscope checks the channels, opens the graph screen and hands over to a loop that sweeps
 * until a key is waiting, then carries out that key. Each pass reads every channel, widens its
 * view window if needed and draws it, so windows and calibration live in the shared task. The
 * result is the key that ended the loop, and a fired trigger is reported as Enter.
 */
#include "acquisition/oscilloscope.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "platform/clock.h"
#include "platform/graphics/graphics.h"
#include "task/acquisition_services.h"
#include "graphs/hardcopy.h"
#include "platform/language.h"
#include "ui/keys.h"
#include "text/number_text.h"
#include "ui/help.h"

namespace merak {

// Sweep passes drawn into one pixel column, kept between 1 and 128 by the F and S keys. It
// outlives a single oscilloscope session.
int16_t scopeTimeBase = 1;
int16_t signalDelay = 0;

void resetScopeSettings() {
  scopeTimeBase = 1;
  signalDelay = 0;
}

// Linear map of a level to a screen row, computed in 64 bits so the product cannot overflow for
// view-sized values. With low 0, high 10, span 443 and top 2, level 10 gives row 2, level 5 gives
// 5*443/10+2 = 223 and level 0 gives 445; mirrored swaps the ends. An empty window returns top,
// which also avoids dividing by zero.
int levelToRow(int64_t v, int64_t low, int64_t high, int span, int top, bool mirrored) {
  if (high <= low) return top;
  int64_t d = mirrored ? v - low : high - v;
  return static_cast<int>(d * span / (high - low) + top);
}

namespace {
constexpr int32_t kViewLimit = 1000000;
}  // namespace

// Leaves a margin of two levels beyond the sample, so a signal creeping upward does not widen the
// window at every sample. The window is never narrowed here.
void widenViewToLevel(ChannelRecord& rec, int32_t v) {
  if (v > rec.viewHigh) rec.viewHigh = v + 2;
  if (v < rec.viewLow) rec.viewLow = v - 2;
}

void limitViewWindow(ChannelRecord& rec) {
  rec.viewHigh = std::min(rec.viewHigh, kViewLimit);
  // PgDn has no lower bound of its own; without one the window would overflow after enough
  // presses.
  rec.viewLow = std::max(rec.viewLow, -kViewLimit);
  // PgUp can make the bounds meet or cross. The window then becomes ten levels wide: low 7 and
  // high 5 turn into 4 and 14. The order matters, as viewLow is taken from the old viewHigh.
  if (rec.viewLow >= rec.viewHigh) {
    rec.viewLow = rec.viewHigh - 1;
    rec.viewHigh = rec.viewHigh + 9;
  }
}

// Tests the level alone, with the band limits counted as inside. Unlike waitForTrigger, which
// needs a change from not holding to holding, this fires at once on a signal that already meets
// the condition.
bool scopeTriggerHolds(int16_t v) {
  if (!ChannelTable::valid(task.triggerChannel)) return false;
  const ChannelRecord& rec = task.channelTable[task.triggerChannel];
  bool inside = v >= rec.trigger0Level && v <= rec.trigger1Level;
  if (task.triggerMode == 1) return inside;
  if (task.triggerMode == 2) return !inside;
  return false;
}

int16_t fasterTimeBase(int16_t base) { return static_cast<int16_t>(std::max(1, base / 2)); }
int16_t slowerTimeBase(int16_t base) { return static_cast<int16_t>(std::min(128, base * 2)); }

// Seconds for one sweep across the screen: with maxX 639, four passes per column and 200 passes
// per second it is 639*4/200 = 12.78. Without a measured rate the text is empty.
std::string timeScaleText(int maxX, int timeBase, int64_t passesPerSecond) {
  if (passesPerSecond <= 0) return "";
  double seconds = static_cast<double>(maxX) * timeBase / static_cast<double>(passesPerSecond);
  return "<- " + realText(seconds, 10, 3) + " sec ->";
}

// Turns the summed samples into one rounded level and passes it to recalibrate. The returned text
// is the note for the status line, empty on success and also when the channel or digit is out of
// range.
std::string takeCalibrationLevel(int ch, int64_t sum, int64_t count, int digit) {
  if (count <= 0) return " CAL: zadne namerene hodnoty";
  if (ch < 1 || ch > task.adChannelCount || digit < kNewZero || digit > kNewTrigger1) return "";
  double mean = std::nearbyint(static_cast<double>(sum) / static_cast<double>(count));
  auto level = static_cast<int32_t>(std::clamp(mean, -32768.0, 32767.0));
  const ChannelRecord& rec = task.channelTable[ch];
  // A true result means failure. The two reasons are told apart by comparing the new level with
  // that of the opposite calibration point; if they differ, the physical values are reported as
  // the equal ones.
  if (recalibrate(ch, level, digit)) {
    int32_t other = digit == kNewCal1 ? rec.cal2Level : rec.cal1Level;
    return level == other ? "Hodnoty cejchu 1 a 2 jsou totozne - nelze resit meritko "
                          : "Fyzikalni hodn. cejchu 1 a 2 totozne - nelze resit meritko";
  }
  task.taskModified = true;
  return "";
}

// Lets time pass for the given number of conversions, and for at least one, so a sweep pass always
// moves the clock on.
void conversionPause(int conversions) {
  uint64_t n = static_cast<uint64_t>(std::max(conversions, 1));
  plat::clock().idle(plat::clock().now() + n * kVirtualConversionPit);
}

namespace {

constexpr uint8_t kLeftArrow = 0x1B, kRightArrow = 0x1A, kUpArrow = 0x18, kDownArrow = 0x19;
// Time counter units within which the same key counts as held down.
constexpr uint32_t kRepeatGap = 6000;
constexpr int kGridStep = 32;
constexpr int kGridColour = 7;

class Oscilloscope {
 public:
  explicit Oscilloscope(char& mode) : mode_(mode) {}

  // Sweeps while no key waits, then handles one key. The view windows are limited first because
  // rowOf divides by their height. Enter leaves only when a measurement is being started; from the
  // menu it goes to command like any other key.
  uint8_t run() {
    maxX_ = plat::getMaxX();
    maxY_ = plat::getMaxY();
    plotBottom_ = maxY_ - 32;
    for (int ch = 1; ch <= task.adChannelCount; ++ch) limitViewWindow(task.channelTable[ch]);
    drawScreen();
    for (;;) {
      bool triggered = false;
      while (!keyPressed()) {
        if (sweepPass()) {
          triggered = true;
          break;
        }
      }
      if (triggered) return key::enter;
      uint8_t k = readCommandKey();
      if (k < 128) k = static_cast<uint8_t>(std::toupper(k));
      if (k == key::esc) return k;
      if (k == key::enter && mode_ != kScopeFromMenu) return k;
      command(k);
    }
  }

 private:
  // Text positions are laid out for a 640 pixel width and scaled to the actual one.
  int sx(int x) const { return x * (maxX_ + 1) / 640; }
  uint8_t textColour() const {
    return static_cast<uint8_t>((graphDrawColour & 15) | (graphBackColour & 15) << 4);
  }
  // The margins keep levels within the view between rows 2 and plotBottom_ - 2, clear of the
  // frame.
  int rowOf(const ChannelRecord& rec, int32_t v) const {
    return levelToRow(v, rec.viewLow, rec.viewHigh, plotBottom_ - 4, 2, rec.sensitivity < 0);
  }

  void drawScreen() {
    plat::setBkColor(graphBackColour);
    plat::clearDevice();
    plat::setWriteMode(plat::copyPut);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setColor(graphDrawColour);
    plat::rectangle(0, 0, maxX_ - 1, plotBottom_);
    for (int x = kGridStep; x < maxX_ - 1; x += kGridStep) gridColumn(x);
    prevRow_.fill(-1);
    drawBottomLines();
  }

  void gridColumn(int x) {
    plat::setLineStyle(plat::dottedLn, 0, plat::normWidth);
    plat::setColor(kGridColour);
    plat::line(x, 1, x, plotBottom_ - 1);
    // Back to the solid style, since the traces and the column erasing draw with whatever style is
    // set.
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  }

  void eraseColumn(int x) {
    plat::setColor(graphBackColour);
    plat::line(x, 1, x, plotBottom_ - 1);
    if (x % kGridStep == 0) gridColumn(x);
  }

  std::string helpText() const {
    std::string s = " ";
    s += static_cast<char>(kLeftArrow);
    s += ' ';
    s += static_cast<char>(kRightArrow);
    s += plat::tr(" 1..9 kanaly  ");
    s += static_cast<char>(kUpArrow);
    s += static_cast<char>(kDownArrow);
    s += plat::tr(" [PgUp/Do][N] meritko [^H]ardcopy Cejch Fas Slo G/H [SPACE] [Esc]");
    if (mode_ != kScopeFromMenu) s += " [ENTER] sample  Trig on/off";
    return s;
  }

  void drawBottomLines() {
    const uint8_t c = textColour();
    const int y1 = plotBottom_ + 2, y2 = plotBottom_ + 12;
    plat::setColor(graphBackColour);
    plat::setFillStyle(plat::solidFill, graphBackColour);
    plat::bar(0, plotBottom_ + 1, maxX_, maxY_);
    drawGraphTextAt(0, y1, padRight("Task : " + std::string(task.taskName), 39), c);
    drawGraphTextAt(sx(312), y1, " TRIGGER", c);
    drawGraphTextAt(sx(384), y1, mode_ == kScopeStartTriggerOn ? " ON  " : " OFF ", c);
    drawGraphTextAt(sx(420), y1, cal_ ? " CAL ON " : " CAL OFF", c);
    drawTimeScale();
    std::string hw;
    describeChannel(hw, 1, task.currentChannel);
    drawGraphTextAt(0, y2,
                    "#" + intText(task.currentChannel, 2) + " - " +
                        padRight(task.channelTable[task.currentChannel].name, 32) +
                        padRight(hw, 20),
                    c);
    drawGraphStatusLine(note_.empty() ? helpText() : note_, graphMenuColour);
  }

  void drawTimeScale() {
    std::string t = measuring_ ? std::string() : timeScaleText(maxX_, scopeTimeBase, passesCounted_);
    drawGraphTextAt(sx(480), plotBottom_ + 2, padRight(t, 26), textColour());
  }

  void restartTimeScale() {
    measuring_ = true;
    secondChanges_ = 0;
    passesCounted_ = 0;
    lastSecond_ = -1;
    drawTimeScale();
  }

  // Counts the passes between the second and the third change of the clock's seconds.
  void timeScaleStep() {
    if (!measuring_) return;
    int s = plat::localDateTime().second;
    if (lastSecond_ < 0) lastSecond_ = s;
    if (s != lastSecond_) {
      lastSecond_ = s;
      ++secondChanges_;
      if (secondChanges_ == 3) {
        measuring_ = false;
        drawTimeScale();
        return;
      }
      if (secondChanges_ == 2) passesCounted_ = 0;
    }
    ++passesCounted_;
  }

  // One pass over every measured channel; true when the trigger fired.
  bool sweepPass() {
    if (frozen_) {
      plat::delayMs(10);
      return false;
    }
    timeScaleStep();
    if (--countdown_ <= 0) {
      countdown_ = scopeTimeBase;
      // Column x_ moves once per scopeTimeBase passes and wraps inside the frame. The column three
      // ahead is cleared, leaving a gap before the old trace that the three pixel wide current
      // channel does not touch. With maxX_ 639, x_ 635 gives 638, which wraps to column 1.
      x_ = x_ >= maxX_ - 2 ? 1 : x_ + 1;
      int ahead = x_ + 3;
      if (ahead > maxX_ - 2) ahead -= maxX_ - 2;
      eraseColumn(ahead);
    }
    const bool armed = mode_ == kScopeStartTriggerOn && task.triggerMode > 0;
    for (int ch = 1; ch <= task.adChannelCount; ++ch) {
      int16_t v = readChannelSample(ch);
      ChannelRecord& rec = task.channelTable[ch];
      // Must come before rowOf, so that the row falls inside the plot.
      widenViewToLevel(rec, v);
      int y = rowOf(rec, v);
      int& prev = prevRow_[static_cast<std::size_t>(ch)];
      // No earlier sample: the first line shrinks to a point.
      if (prev < 0) prev = y;
      plat::setColor(rec.colour);
      const int half = ch == task.currentChannel ? 1 : 0;
      for (int dx = -half; dx <= half; ++dx) {
        int cx = x_ + dx;
        if (cx >= 1 && cx <= maxX_ - 2) plat::line(cx, prev, cx, y);
      }
      prev = y;
      if (cal_ && ch == task.currentChannel) {
        calSum_ += v;
        ++calCount_;
      }
      // Checked after drawing, so the sample that fired is on the screen. Channels after the
      // trigger channel are skipped in that pass.
      if (armed && ch == task.triggerChannel && scopeTriggerHolds(v)) return true;
    }
    conversionPause(task.adChannelCount);
    return false;
  }

  void setCurrent(int ch) {
    if (ch < 1 || ch > task.adChannelCount) return;
    task.currentChannel = static_cast<int16_t>(ch);
  }

  // Up/Down, PgUp/PgDn and "N" move or size the current channel's window of levels; false for
  // any other key.
  bool moveViewWindow(uint8_t k) {
    ChannelRecord& rec = task.channelTable[task.currentChannel];
    const int64_t span = static_cast<int64_t>(rec.viewHigh) - rec.viewLow;
    // One pixel's worth of levels times the acceleration: a span of 4470 over 447 rows with accel_
    // 3 gives 30. At least 1, so narrow windows still move.
    const auto step = static_cast<int32_t>(
        std::clamp<int64_t>(span * accel_ / std::max(plotBottom_, 1), 1, kViewLimit));
    switch (k) {
      case key::pgDn:
        rec.viewHigh += step;
        rec.viewLow -= step;
        return true;
      case key::pgUp:
        rec.viewHigh -= step;
        rec.viewLow += step;
        return true;
      case key::up:
      case key::down: {
        // Traces move up when the window moves down (up, for a mirrored channel).
        const bool mirrored = rec.sensitivity < 0;
        int32_t d = (k == key::up) != mirrored ? -step : step;
        rec.viewHigh += d;
        rec.viewLow += d;
        return true;
      }
      // Starts from a tiny window and lets the following samples widen it to the signal's real
      // range.
      case 'N':
        rec.viewLow = 0;
        rec.viewHigh = 10;
        return true;
      default: return false;
    }
  }

  // A digit after "C" takes the averaged level as that calibration point; otherwise it makes
  // that channel the current one.
  void digitKey(uint8_t k, bool wasCal) {
    if (wasCal && k <= '4') {
      note_ = takeCalibrationLevel(task.currentChannel, calSum_, calCount_, k - '0');
      cal_ = false;
    } else {
      setCurrent(k - '0');
    }
  }

  void command(uint8_t k) {
    const uint32_t now = timeCounter();
    // Holding a key raises the step up to tenfold; a different key or a longer pause drops it to
    // one.
    if (k == lastKey_ && now - lastKeyTime_ <= kRepeatGap) accel_ = std::min(accel_ + 1, 10);
    else accel_ = 1;
    lastKey_ = k;
    lastKeyTime_ = now;
    note_.clear();
    const bool wasCal = cal_;
    // Any key but 0 to 4 abandons the averaging, so samples of two channels never mix in one sum.
    if (!(k >= '0' && k <= '4')) cal_ = false;

    switch (k) {
      case key::right:
        setCurrent(task.currentChannel >= task.adChannelCount ? 1 : task.currentChannel + 1);
        break;
      case key::left:
        setCurrent(task.currentChannel <= 1 ? task.adChannelCount : task.currentChannel - 1);
        break;
      case 'C':
        cal_ = true;
        calSum_ = 0;
        calCount_ = 0;
        break;
      case 'F':
        scopeTimeBase = fasterTimeBase(scopeTimeBase);
        // Cuts a long wait left from the slower base, so the new speed shows at once.
        countdown_ = std::min<int>(countdown_, scopeTimeBase);
        restartTimeScale();
        break;
      case 'S':
        scopeTimeBase = slowerTimeBase(scopeTimeBase);
        restartTimeScale();
        break;
      case 'G': converterAction(converterOp::rangeDown); break;
      case 'H': converterAction(converterOp::rangeUp); break;
      case 'T':
        // Writes through to the caller's variable. In menu mode neither branch matches and the key
        // changes nothing.
        if (mode_ == kScopeStartTriggerOn) mode_ = kScopeStartTriggerOff;
        else if (mode_ == kScopeStartTriggerOff) mode_ = kScopeStartTriggerOn;
        break;
      case key::backspace:
        if (hardcopyService) hardcopyService();
        break;
      case ' ':
        frozen_ = !frozen_;
        // No passes were counted while frozen, so the rate is measured anew.
        if (!frozen_) restartTimeScale();
        break;
      default:
        if (!moveViewWindow(k) && k >= '0' && k <= '9') digitKey(k, wasCal);
        break;
    }
    // Runs after every key, because moveViewWindow changes the bounds without checking them.
    limitViewWindow(task.channelTable[task.currentChannel]);
    drawBottomLines();
  }

  char& mode_;
  int maxX_ = 639, maxY_ = 479, plotBottom_ = 447;
  int x_ = 1;
  int countdown_ = 1;
  std::array<int, kMaxAdChannels + 1> prevRow_{};
  bool frozen_ = false;
  bool cal_ = false;
  int64_t calSum_ = 0, calCount_ = 0;
  bool measuring_ = true;
  int secondChanges_ = 0, lastSecond_ = -1;
  int64_t passesCounted_ = 0;
  uint8_t lastKey_ = 0;
  uint32_t lastKeyTime_ = 0;
  int accel_ = 1;
  std::string note_;
};

}  // namespace

// Returns Esc when there is no channel to show or no graph screen, which callers waiting for Enter
// take as not started. The current channel is put in range first because it indexes the channel
// table.
uint8_t runOscilloscope(char& mode) {
  HelpScope help(HelpTopic::oscilloscope);
  if (task.adChannelCount < 1) return key::esc;
  if (task.currentChannel < 1 || task.currentChannel > task.adChannelCount) task.currentChannel = 1;
  if (!enterGraphScreen()) return key::esc;
  Oscilloscope scope(mode);
  uint8_t k = scope.run();
  plat::restoreCrtMode();
  return k;
}

void runOscilloscopeFromMenu() {
  char mode = kScopeFromMenu;
  runOscilloscope(mode);
}

}  // namespace merak
