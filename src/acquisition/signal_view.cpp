#include <algorithm>
#include <cctype>

#include "acquisition/oscilloscope.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "platform/clock.h"
#include "platform/graphics/graphics.h"
#include "task/acquisition_services.h"
#include "graphs/hardcopy.h"
#include "platform/language.h"
#include "ui/keys.h"
#include "text/number_text.h"

namespace merak {
namespace {

constexpr uint8_t kLeftArrow = 0x1B, kRightArrow = 0x1A, kUpArrow = 0x18, kDownArrow = 0x19;
constexpr uint32_t kRepeatGap = 6000;  // time counter units: the same key again counts as held
constexpr int kLeft = 45;              // plot's left edge; the level labels stand left of it
constexpr int kGridColour = 7;
constexpr int32_t kHighestLimit = 130000;
constexpr int32_t kLowestLimit = -70000;
constexpr uint16_t kDashed = 0xF8F8;  // the library's dashed line pattern

class SignalView {
 public:
  SignalView(int ch, bool allowChange) : ch_(ch), allowChange_(allowChange) {}

  double run() {
    width_ = std::min(plat::getMaxX() - 108, 1023);
    height_ = plat::getMaxY() - 42;
    loadWindow();
    drawScreen();
    for (;;) {
      while (!keyPressed()) rollPass();
      uint8_t k = readCommandKey();
      if (k < 128) k = static_cast<uint8_t>(std::toupper(k));
      if (k == key::esc) {
        storeWindow();
        return kSignalViewCancelled;
      }
      if (k == key::enter) {
        int64_t sum = 0;
        for (int i = 0; i < 100; ++i) {
          sum += readChannelSample(ch_);
          conversionPause(1);
        }
        storeWindow();
        return static_cast<double>(sum) / 100.0;
      }
      command(k);
    }
  }

 private:
  int gridRow(int i) const { return height_ * i / 8 + 6; }
  bool mirrored() const { return task.channelTable[ch_].sensitivity < 0; }
  uint8_t textColour() const {
    return static_cast<uint8_t>((graphDrawColour & 15) | (graphBackColour & 15) << 4);
  }

  void loadWindow() {
    const ChannelRecord& rec = task.channelTable[ch_];
    low_ = rec.scopeLow;
    high_ = rec.scopeHigh;
    if (static_cast<int64_t>(low_) + 10 >= high_) {
      low_ = converterFacts.adLevelMin;
      high_ = converterFacts.adLevelMax;
    }
  }
  void storeWindow() {
    ChannelRecord& rec = task.channelTable[ch_];
    if (rec.scopeLow != low_ || rec.scopeHigh != high_) {
      rec.scopeLow = low_;
      rec.scopeHigh = high_;
    }
  }

  void drawScreen() {
    plat::setBkColor(graphBackColour);
    plat::clearDevice();
    plat::setWriteMode(plat::copyPut);
    plat::setLineStyle(plat::dashedLn, 0, plat::normWidth);
    plat::setColor(kGridColour);
    for (int i = 0; i <= 8; ++i) plat::line(kLeft, gridRow(i), kLeft + width_, gridRow(i));
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    column_ = 0;
    prevRow_ = -1;
    drawLabels();
    drawTexts();
  }

  void drawLabels() {
    const uint8_t c = textColour();
    const int right = kLeft + width_ + 3;
    drawGraphTextAt(0, gridRow(0) - 4, " AD lev.", c);
    drawGraphTextAt(right, gridRow(0) - 4, padRight(unitText(ch_), 10), c);
    const int64_t span = static_cast<int64_t>(high_) - low_;
    for (int i = 1; i < 8; i += 2) {
      int64_t level = mirrored() ? low_ + span * i / 8 : high_ - span * i / 8;
      drawGraphTextAt(0, gridRow(i) - 4, padRight(intText(level, 6), 7), c);
      drawGraphTextAt(right, gridRow(i) - 4,
                      padRight(fixedText(levelToPhysical(ch_, static_cast<double>(level)), 10, 3), 10), c);
    }
  }

  std::string helpText() const {
    std::string s;
    if (allowChange_) {
      s += " ";
      s += static_cast<char>(kLeftArrow);
      s += static_cast<char>(kRightArrow);
      s += plat::tr(" 1..9 kanaly ");
    }
    s += " ";
    s += static_cast<char>(kUpArrow);
    s += static_cast<char>(kDownArrow);
    s += plat::tr(" [PgUp/Do][N] meritko  GH zesileni  Cejch Fast Slow SPACE=freeze [^H]ardcopy");
    return s;
  }

  void drawTexts() {
    const uint8_t c = textColour();
    plat::setFillStyle(plat::solidFill, graphBackColour);
    plat::bar(0, height_ + 9, plat::getMaxX(), plat::getMaxY());
    std::string hw;
    describeChannel(hw, 1, ch_);
    drawGraphTextAt(0, height_ + 12,
                    plat::tr("Uloha: ") + std::string(task.taskName) + "   " + plat::tr("Signal # ") +
                        std::to_string(ch_) + ": " + std::string(task.channelTable[ch_].name) +
                        "    " + plat::tr("AD vstup ") + hw,
                    c);
    std::string state = cal_ ? " CAL ON " : " CAL OFF";
    state += signalDelay > 0 ? "  Slow" : "  Fast";
    if (frozen_) state += "  FREEZE";
    drawGraphTextAt(0, height_ + 22, state, c);
    drawGraphStatusLine(note_.empty() ? helpText() : note_, graphMenuColour);
  }

  // The column ahead of the trace: background again, and the grid's dashes through it.
  void eraseColumn(int x) {
    plat::setColor(graphBackColour);
    plat::line(x, 5, x, height_ + 7);
    const bool dash = (kDashed & (0x8000u >> ((x - kLeft) & 15))) != 0;
    if (!dash) return;
    for (int i = 0; i <= 8; ++i) plat::putPixel(x, gridRow(i), kGridColour);
  }

  void rollPass() {
    if (frozen_) {
      plat::delayMs(10);
      return;
    }
    if (++column_ > width_) {
      column_ = 1;
      prevRow_ = -1;
      plat::setLineStyle(plat::dashedLn, 0, plat::normWidth);
      plat::setColor(kGridColour);
      for (int i = 0; i <= 8; ++i) plat::line(kLeft, gridRow(i), kLeft + width_, gridRow(i));
      plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    }
    const int x = kLeft + column_;
    if (column_ == 1) eraseColumn(x);
    if (column_ < width_) eraseColumn(x + 1);
    int16_t v = readChannelSample(ch_);
    int y = levelToRow(v, low_, high_, height_, 6, mirrored());
    y = std::clamp(y, 5, height_ + 7);
    plat::setColor(task.channelTable[ch_].colour);
    if (prevRow_ < 0) plat::line(x, y, x, y);
    else plat::line(x - 1, prevRow_, x, y);
    prevRow_ = y;
    if (cal_) {
      calSum_ += v;
      ++calCount_;
    }
    if (signalDelay > 0 && !keyPressed()) plat::delayMs(static_cast<uint32_t>(signalDelay));
    else conversionPause(1);
  }

  void changeChannel(int ch) {
    if (!allowChange_ || ch < 1 || ch > task.adChannelCount || ch == ch_) return;
    storeWindow();
    ch_ = ch;
    loadWindow();
    drawScreen();
  }

  // The arrows and PgUp/PgDn move the shown window of levels; false for any other key.
  bool moveWindow(uint8_t k) {
    switch (k) {
      case key::pgDn: high_ = std::max(high_ - step_, low_ + 10); return true;
      case key::pgUp: high_ = std::min(high_ + step_, kHighestLimit); return true;
      case key::up: {
        // The window keeps its height at the limit.
        int32_t d = std::max(0, std::min(step_, kHighestLimit - high_));
        high_ += d;
        low_ += d;
        return true;
      }
      case key::down: {
        int32_t d = std::max(0, std::min(step_, low_ - kLowestLimit));
        high_ -= d;
        low_ -= d;
        return true;
      }
      case 'N':
        low_ = converterFacts.adLevelMin;
        high_ = converterFacts.adLevelMax;
        return true;
      default: return false;
    }
  }

  // "G" and "H" step the range of the shown channel.
  void stepShownChannelRange(uint8_t k) {
    // The range actions work on the current channel, which this view leaves alone.
    const int16_t kept = task.currentChannel;
    task.currentChannel = static_cast<int16_t>(ch_);
    converterAction(k == 'G' ? converterOp::rangeDown : converterOp::rangeUp);
    task.currentChannel = kept;
    task.taskModified = true;
  }

  // A digit after "C" takes the averaged level as that calibration point (true: the scale
  // changed); otherwise it shows that channel.
  bool digitKey(uint8_t k, bool wasCal) {
    if (wasCal && k <= '4') {
      note_ = takeCalibrationLevel(ch_, calSum_, calCount_, k - '0');
      cal_ = false;
      return true;  // the physical scale follows the calibration
    }
    changeChannel(k - '0');
    return false;
  }

  void command(uint8_t k) {
    const uint32_t now = timeCounter();
    if (k == lastKey_ && now - lastKeyTime_ <= kRepeatGap) step_ = std::min(step_ * 4 / 3 + 1, 10000);
    else step_ = 1;
    lastKey_ = k;
    lastKeyTime_ = now;
    note_.clear();
    const bool wasCal = cal_;
    if (!(k >= '0' && k <= '4')) cal_ = false;
    bool relabel = moveWindow(k);

    switch (k) {
      case key::right: changeChannel(ch_ >= task.adChannelCount ? 1 : ch_ + 1); break;
      case key::left: changeChannel(ch_ <= 1 ? task.adChannelCount : ch_ - 1); break;
      case 'C':
        cal_ = true;
        calSum_ = 0;
        calCount_ = 0;
        break;
      case 'F': signalDelay = 0; break;
      case 'S': signalDelay = 20; break;
      case 'G':
      case 'H':
        stepShownChannelRange(k);
        relabel = true;
        break;
      case key::backspace:
        if (hardcopyService) hardcopyService();
        break;
      case ' ': frozen_ = !frozen_; break;
      default:
        if (k >= '0' && k <= '9' && digitKey(k, wasCal)) relabel = true;
        break;
    }
    if (relabel) {
      plat::setFillStyle(plat::solidFill, graphBackColour);
      plat::bar(0, 0, kLeft - 1, height_ + 8);
      plat::bar(kLeft + width_ + 1, 0, plat::getMaxX(), height_ + 8);
      drawLabels();
    }
    drawTexts();
  }

  int ch_;
  bool allowChange_;
  int width_ = 531, height_ = 437;
  int32_t low_ = 0, high_ = 4096;
  int column_ = 0;
  int prevRow_ = -1;
  bool frozen_ = false;
  bool cal_ = false;
  int64_t calSum_ = 0, calCount_ = 0;
  uint8_t lastKey_ = 0;
  uint32_t lastKeyTime_ = 0;
  int32_t step_ = 1;
  std::string note_;
};

}  // namespace

double runSignalView(int ch, bool allowChannelChange) {
  if (ch < 1 || ch > task.adChannelCount) return kSignalViewCancelled;
  const int16_t kept = task.currentChannel;
  if (!enterGraphScreen()) return kSignalViewCancelled;
  SignalView view(ch, allowChannelChange);
  double level = view.run();
  plat::restoreCrtMode();
  task.currentChannel = kept;
  return level;
}

}  // namespace merak
