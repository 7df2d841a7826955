/*
 * Runs the signal generator's window: a main menu bar, a block menu below it and a status area
 * that is redrawn on each pass. The user picks a channel, a block, a waveform and a combine mode,
 * and the choices go directly into the shared task and generator records, from which generateBlock
 * works. Channels up to 0 are excitation buffers with a length of their own, while measured
 * channels share task.sampleCount, so many steps branch on ch <= 0. Lengths and buffer layout that
 * the timer tick depends on are changed under an InterruptGuard, and selectViewChannel follows
 * changes to the data.
 */
#include "excitation/generator_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "excitation/block_file.h"
#include "excitation/excitation_output.h"
#include "excitation/waveform_generator.h"
#include "graphs/channel_view.h"
#include "graphs/region_deletion.h"
#include "platform/dos/dos_path.h"
#include "platform/language.h"
#include "platform/timer_tick.h"
#include "processing/data_view.h"
#include "task/task.h"
#include "ui/block_dialog.h"
#include "ui/directory_browser.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/help.h"

namespace merak {

// Both positions count from 1 and are written back by runBar, so a bar reopens on the item used
// last.
int generatorMenuPosition = 1;
int generatorBlockPosition = 1;

namespace {

const std::string kMenuText = " Blok Parametry Model Funkce Data Graf";
const std::string kMenuWithBuffers = " Blok Parametry Model Funkce Data Graf Konfigurace ";
const std::string kMenuHot = "BPMFDG";
const std::string kMenuHotWithBuffers = "BPMFDGK";
// Items are cut out by width alone, so the padding is part of the format, and a translated list
// must keep the same item width.
const std::string kCombineList = " Prepis    Secteni   Odecteni  Nasobeni  Deleni   ";
constexpr int kCombineWidth = 10;
const std::string kWaveformList =
    " Harmonicky   Obdelnik     Vzest.pila   Sest. pila   Trojuhelnik  Exponenta    Bily sum    ";
constexpr int kWaveformWidth = 13;
const std::string kBlockMenu = " Zapsat   Precist  Definice Hranice  zrusit   Vlozit  ";
// The letter's index gives the menu item. The blank holds the place of item 5, which has no hot
// letter, so that V still lands on item 6.
const std::string kBlockMenuHot = "ZPDH V";
// The block menu without "Vlozit", for measured channels.
const std::string kBlockMenuMeasured = " Zapsat   Precist  Definice Hranice  zrusit  ";

// The generator window: the menu on its first row, the block menu on the second, the status
// below.
constexpr int kWinX1 = 8, kWinY1 = 3, kWinX2 = 72, kWinY2 = 11;
constexpr int kBarX = kWinX1 + 1, kBarY = kWinY1 + 1;
constexpr int kBlockBarY = kBarY + 1;

constexpr int kNameFieldWidth = 52;
constexpr size_t kPathLength = kTaskDirLength + kTaskFileNameLength;

// Writing and reading share this name, so a block just written is offered first when one is read
// back.
std::string& rememberedBlockFileName() {
  static std::string name;
  return name;
}

// The result is used as a divisor, so zero, negative, infinite and NaN rates become 1. Times are
// then shown as sample counts.
double usableRate(double rate) { return rate > 0 && std::isfinite(rate) ? rate : 1.0; }

int32_t roundClamped(double v, int32_t lo, int32_t hi) {
  if (std::isnan(v)) return lo < 0 && hi > 0 ? 0 : lo;
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), double(lo), double(hi)));
}

// Numbers count from 1, and one outside the list falls back to the first item. With width 10, item
// 3 is the ten characters from index 20.
std::string listItem(const std::string& list, int width, int n) {
  const int count = static_cast<int>(list.size()) / width;
  if (n < 1 || n > count) n = 1;
  return list.substr(static_cast<size_t>((n - 1) * width), static_cast<size_t>(width));
}

// ---- A menu bar that leaves Home, End, Up and Down to its caller ---------------------------

void drawBar(int x, int y, const std::string& text, int position, int width) {
  const std::vector<int> starts = menuBarItems(text);
  // The whole row is blanked first, so a shorter bar leaves no remains of a longer one.
  putText(x, y, std::string(static_cast<size_t>(width), ' '), attr::window);
  for (size_t n = 0; n < starts.size(); ++n) {
    const int begin = starts[n];
    const int end = n + 1 < starts.size() ? starts[n + 1] : static_cast<int>(text.size());
    const bool selected = static_cast<int>(n) + 1 == position;
    for (int i = begin; i < end; ++i) {
      const auto c = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
      // The highlight follows the capital letters of the text, not the hot-key string, so the two
      // have to be kept in step. An item in lower case, such as "zrusit", shows no hot letter.
      uint8_t a = selected ? attr::selected : (std::isupper(c) ? attr::hot : attr::window);
      putCell(x + i, y, c, a);
    }
  }
}

// Reads keys on the bar: Left/Right move (wrapping), a hot letter chooses at once, Enter
// chooses. Returns Enter with position set, or the first key of exitKeys.
uint8_t runBar(int x, int y, const std::string& czech, const std::string& czechHot, int& position,
               const std::string& exitKeys, int width) {
  const std::string text = plat::tr(czech), hot = plat::tr(czechHot);
  const int count = static_cast<int>(menuBarItems(text).size());
  // The bar may have become shorter since the position was stored: 6 from the excitation block
  // menu becomes 5 on the measured one. The inner max keeps the clamp's bounds in order for an
  // empty bar.
  position = std::clamp(position, 1, std::max(count, 1));
  for (;;) {
    drawBar(x, y, text, position, width);
    const uint8_t k = readCommandKey();
    const auto up = static_cast<uint8_t>(std::toupper(k));
    if (k == key::enter) return key::enter;
    if (k == key::left) {
      position = position > 1 ? position - 1 : count;
      continue;
    }
    if (k == key::right) {
      position = position < count ? position + 1 : 1;
      continue;
    }
    // Space is excluded because it would match the blank placeholder in the hot-key string.
    if (up != ' ' && up != 0) {
      const size_t n = hot.find(static_cast<char>(up));
      // The hot string may name more items than the bar has. On the five-item measured menu V is
      // found at index 5 and ignored.
      if (n != std::string::npos && static_cast<int>(n) < count) {
        position = static_cast<int>(n) + 1;
        drawBar(x, y, text, position, width);
        return key::enter;
      }
    }
    // Exit keys are tested last, so the arrows, Enter and a valid hot letter keep their meaning on
    // the bar even if a caller lists them.
    if (k != 0 && exitKeys.find(static_cast<char>(k)) != std::string::npos) return k;
  }
}

// ---- Status ------------------------------------------------------------------------------

int32_t channelLength(int ch) {
  // An excitation buffer counts its own defined samples; the measured channels have one common
  // length, taken as 0 when negative.
  return ch <= 0 ? task.channelTable[ch].definedCount : std::max<int32_t>(task.sampleCount, 0);
}

void drawStatus() {
  const int ch = task.currentChannel;
  // The frequency line shows the stored rate as it is, while the duration divides by the usable
  // one: 2500 samples at 1000 Hz give 2.5 sec.
  const double rate = usableRate(task.viewRate);
  const int32_t n = channelLength(ch);
  const int w = kWinX2 - kWinX1 - 1;
  auto line = [&](int row, const std::string& text) {
    putText(kWinX1 + 1, kWinY1 + row, padRight(text, w), attr::window);
  };
  line(4, plat::tr(" Kanal     : ") + channelLabel(ch));
  line(5, plat::tr(" Frekvence : ") + numText(task.viewRate, 12) + " Hz");
  line(6, " Data      : " + intText(n, 1) + plat::tr(" vzorku, ") + numText(n / rate, 12) + " sec.");
  line(7, plat::tr(" Model     :") + combineModeWord(generator.combineMode) + plat::tr("     Funkce :") +
              waveformWord(generator.waveform));
}

// When an excitation channel becomes current, its whole buffer is the block.
void selectChannel(int ch) {
  task.currentChannel = static_cast<int16_t>(ch);
  // A measured channel keeps the current block. For an excitation buffer with no defined samples
  // the block becomes 0..0, not a negative end.
  if (ch <= 0) {
    task.blockStart = 0;
    task.blockEnd = std::max<int32_t>(task.channelTable[ch].definedCount - 1, 0);
  }
  selectViewChannel(ch);
}

// With two outputs the excitation channels are -1 and 0, so the range starts at -1. Without
// outputs it starts at 1, and lastChannel stays at least 1, so the range is not empty.
int firstChannel() { return task.daChannelCount > 0 ? 1 - task.daChannelCount : 1; }
int lastChannel() { return std::max<int>(task.adChannelCount, 1); }

// A block the generator may work on: samples are held there.
bool blockHasSamples() { return task.viewSampleCount > 0 && task.blockEnd >= task.blockStart; }

// ---- Block files -------------------------------------------------------------------------

struct NameWindow {
  // The destructor closes the window, so the early returns in writeBlock and readBlock cannot
  // leave it open.
  explicit NameWindow(const std::string& bottom) {
    openWindow(10, 5, 71, 9, true, attr::window, true, attr::window,
               " Adresar a jmeno souboru pro blok dat ", attr::window, bottom, attr::window);
  }
  ~NameWindow() { closeWindow(); }
  NameWindow(const NameWindow&) = delete;
  NameWindow& operator=(const NameWindow&) = delete;
};

// Enter and Esc both end the editing, and only Enter returns true. The caller passes a copy of the
// remembered name, so Esc leaves that name unchanged.
bool editName(std::string& text) {
  uint8_t k = 0;
  editLine(text, kNameFieldWidth, 2, 2, "", "\x0d\x1b", k, kPathLength);
  return k == key::enter;
}

void writeBlock() {
  std::string text = rememberedBlockFileName();
  {
    NameWindow window("");
    statusLine("Zapisuje soucasny blok dat do diskoveho souboru ...");
    if (!editName(text)) return;
  }
  // The name is remembered before it is checked, so a rejected one comes back for correction.
  rememberedBlockFileName() = text;
  if (text.empty() || plat::hasWildcards(text)) {
    errorBox(text + plat::tr(" ... chybne jmeno"));
    return;
  }
  // An answer other than 'A' keeps the existing file. The name window is already closed here,
  // because its scope has ended.
  if (plat::fileExists(text) && askYesNo("Soubor jiz existuje. Prepsat? [a/n]") != 'A') return;
  if (int e = writeBlockFile(text, task.currentChannel, task.blockStart, task.blockEnd))
    showIoError(e);
}

void readBlock() {
  const int ch = task.currentChannel;
  std::string text = rememberedBlockFileName();
  if (text.empty()) text = "*.*";
  std::string chosen;
  {
    NameWindow window(" ve jmene lze pouzit i znaky *, ? ");
    statusLine("Cteni bloku dat z diskoveho souboru ...");
    if (!editName(text)) return;
    chosen = text;
    // A name that matches no existing file, such as a pattern with * or ?, goes to the directory
    // browser. From here on chosen is the file to open, while text is what the next dialog offers.
    if (!plat::fileExists(text)) {
      browseDirectory(chosen, text, 0, attr::window, attr::selected);
      if (chosen.empty() || chosen == "?") return;
    }
  }
  rememberedBlockFileName() = text;
  // An excitation block may grow past its defined samples up to the buffer's capacity, a measured
  // one only to the common length. With capacity 1024 and blockStart 1000, 24 values fit.
  const int32_t available =
      (ch <= 0 ? task.channelTable[ch].bufferCapacity : std::max<int32_t>(task.sampleCount, 0)) -
      task.blockStart;
  const BlockFileRead r =
      readBlockFile(chosen, ch, task.blockStart, std::max<int32_t>(available, 0));
  // This runs even when the read failed part way, because the values before the error are already
  // in the samples.
  if (r.valuesRead > 0) {
    if (ch <= 0) {
      // The output playback takes its wrap point from definedCount, so the tick is held off while
      // it changes.
      plat::InterruptGuard guard;
      ChannelRecord& rec = task.channelTable[ch];
      // Reading can lengthen the signal but not shorten it. With 500 samples defined and
      // blockStart 400, 200 values give 600, while 50 values leave 500.
      rec.definedCount = std::max(rec.definedCount, task.blockStart + r.valuesRead);
    }
    task.taskModified = true;
    selectViewChannel(ch);
  }
  if (r.error) showIoError(r.error);
  else if (r.truncated) errorBox("Soubor je prilis dlouhy, zkraceno.");
}

void deleteBlock() {
  const int ch = task.currentChannel;
  const int32_t length = task.blockEnd - task.blockStart + 1;
  // A block of one sample or less is not deleted. On an excitation channel the user is told so; on
  // a measured one the next check returns silently.
  if (ch <= 0 && length <= 1) {
    timedBox("Zde nelze zrusit vsechna data.", attr::error, 3);
    return;
  }
  if (length <= 1 || !blockHasSamples()) return;
  if (!confirm(length, 0)) return;
  // An excitation buffer has its own length, so its deletion is given the channel. The measured
  // deletion is given the block alone.
  if (ch <= 0) {
    deleteChannelInsideBlock(static_cast<int16_t>(ch), task.blockStart, task.blockEnd);
  } else {
    deleteInsideBlock(task.blockStart, task.blockEnd);
    task.taskModified = true;
  }
  selectViewChannel(ch);
}

void blockMenu() {
  for (;;) {
    // The menu is chosen anew on each pass. Its first five items are the same for both kinds of
    // channel, so the case numbers below fit either text.
    const bool da = task.currentChannel <= 0;
    const std::string& text = da ? kBlockMenu : kBlockMenuMeasured;
    statusLine(" Vyber proceduru z nabidky...");
    drawStatus();
    const uint8_t k = runBar(kBarX, kBlockBarY, text, kBlockMenuHot, generatorBlockPosition,
                             "\x1b", kWinX2 - kWinX1 - 1);
    if (k == key::esc) break;
    switch (generatorBlockPosition) {
      case 1:
        if (blockHasSamples()) writeBlock();
        break;
      case 2:
        if (blockHasSamples()) readBlock();
        break;
      case 3:
        if (blockHasSamples()) generateBlock();
        break;
      // The factor converts samples to seconds, 0.001 per sample at 1000 Hz. The view is selected
      // again afterwards because the block may have changed.
      case 4: {
        uint8_t last = 0;
        blockDialog(task.blockStart, task.blockEnd, task.viewSampleCount,
                    1.0 / usableRate(task.viewRate), " sec.", "\x1b", last);
        selectViewChannel(task.currentChannel);
        break;
      }
      case 5: deleteBlock(); break;
      case 6:
        if (da) insertIntoBuffer(task.currentChannel);
        break;
      default: break;
    }
  }
  // The bar was drawn inside the generator window, which stays open, so its row has to be blanked
  // by hand.
  putText(kBarX, kBlockBarY, std::string(static_cast<size_t>(kWinX2 - kWinX1 - 1), ' '),
          attr::window);
}

// ---- Picks --------------------------------------------------------------------------------

void pick(const std::string& list, int width, int x, int16_t& value) {
  // The row count follows from the text length: 50 characters at width 10 give five rows. A stored
  // value outside the rows starts at the nearest end, and a resulting position outside them leaves
  // the value as it was.
  const int rows = static_cast<int>(list.size()) / width;
  pickListFrame(x, kBarY + 2, width, rows, "", "", attr::window);
  int position = std::clamp<int>(value, 1, rows);
  pickList(x, kBarY + 2, list, width, attr::window, attr::selected, attr::hot, position);
  closeWindow();
  if (position >= 1 && position <= rows) value = static_cast<int16_t>(position);
}

// ---- Parameter form ---------------------------------------------------------------------

const char* const kFormLines[] = {
    " Amplituda signalu od                    =        [hl.]",
    " Amplituda signalu do                    =        [hl.]",
    " Offset signalu    od                    =        [hl.]",
    " Offset signalu    do                    =        [hl.]",
    " Frekvence od            Hz        Perioda        vzorku",
    " Frekvence do            Hz        Perioda        vzorku",
    " Posunuti  :            sec              =        vzorku",
    " tj. faze  :            * \xE3 [rad]        =            \xF8",
    " Exponenta :            * t + ",
};

struct FieldPlace {
  int column, row, width;
};

// Fields 1..9 in the left column (one per line), 10..18 on the right of the same lines.
FieldPlace fieldPlace(int field) {
  const int line = (field - 1) % 9 + 1;
  const bool right = field > 9;
  const int row = line + 1;
  if (line <= 4) return right ? FieldPlace{44, row, 6} : FieldPlace{23, row, 12};
  if (line == 9) return right ? FieldPlace{31, row, 11} : FieldPlace{14, row, 10};
  if (line == 8 && right) return {44, row, 10};
  if (line >= 7) return right ? FieldPlace{44, row, 6} : FieldPlace{14, row, 10};
  return right ? FieldPlace{44, row, 6} : FieldPlace{15, row, 10};
}

// Edits one signal description in two sets of units: physical values on the left, mostly levels or
// samples on the right. Nothing is held twice. Both sides are computed from generator and written
// back to it, so drawing again after an edit brings the partner field up to date. Changes take
// effect at once, and Esc drops only the field being edited. Rate and sensitivity are taken when
// the form is created, so the channel must not change while it is open.
struct ParameterForm {
  GeneratorParameters& g = generator;
  double rate = usableRate(task.viewRate);
  double sensitivity = task.channelTable[task.currentChannel].sensitivity;
  // Uses sensitivity, so it has to be declared after it: members are initialized in order of
  // declaration.
  double m = std::fabs(16383 * sensitivity);

  // phaseShift is held in periods. A value of 0.25 at 50 Hz shows as 0.005 sec, 0.5 times pi
  // radians and 90 degrees.
  double shiftSeconds() const { return g.frequencyFrom > 0 ? g.phaseShift / g.frequencyFrom : 0; }
  double& amplitude(int i) { return i == 0 ? g.amplitudeFrom : g.amplitudeTo; }
  double& offset(int i) { return i == 0 ? g.offsetFrom : g.offsetTo; }
  double& frequency(int i) { return i == 0 ? g.frequencyFrom : g.frequencyTo; }

  // Fields 17 and 18 also stand on the right but hold reals, the phase in degrees and the
  // exponent's constant.
  bool isInteger(int field) const { return field >= 10 && field <= 16; }

  double realValue(int field) {
    switch (field) {
      case 1: case 2: return amplitude(field - 1);
      case 3: case 4: return offset(field - 3);
      case 5: case 6: return frequency(field - 5);
      case 7: return shiftSeconds();
      case 8: return 2 * g.phaseShift;
      case 9: return g.expCoefficient;
      case 17: return 360 * g.phaseShift;
      default: return g.expConstant;
    }
  }
  int32_t integerValue(int field) {
    switch (field) {
      case 10: case 11: return amplitudeLevels(amplitude(field - 10), sensitivity);
      case 12: case 13: return offsetLevels(offset(field - 12), sensitivity);
      case 14: case 15: return periodSamples(frequency(field - 14), rate);
      default: return shiftSamples(g.phaseShift, g.frequencyFrom, rate);
    }
  }
  void realLimits(int field, double& lo, double& hi) const {
    switch (field) {
      case 1: case 2: lo = 0; hi = m; return;
      case 3: case 4: lo = -m; hi = m; return;
      // The lower limit stays above zero because periods and shifts are computed by dividing by
      // the frequency.
      case 5: case 6: lo = rate / 1e6; hi = 1e9; return;
      // The shift may be at most one period, 0.02 sec at 50 Hz.
      case 7: lo = 0; hi = g.frequencyFrom > 0 ? 1 / g.frequencyFrom : 0; return;
      case 8: lo = 0; hi = 1.999999; return;
      case 17: lo = 0; hi = 359.99; return;
      default: lo = -1e30; hi = 1e30; return;
    }
  }
  void integerLimits(int field, int32_t& lo, int32_t& hi) const {
    switch (field) {
      case 10: case 11: lo = 0; hi = 32000; return;
      case 12: case 13: lo = -32000; hi = 32000; return;
      case 14: case 15: lo = 1; hi = 99999; return;
      default: lo = 0; hi = 99999; return;
    }
  }
  void setReal(int field, double v) {
    switch (field) {
      case 1: case 2: amplitude(field - 1) = v; return;
      case 3: case 4: offset(field - 3) = v; return;
      case 5: case 6: frequency(field - 5) = v; return;
      case 7: g.phaseShift = v * g.frequencyFrom; return;
      case 8: g.phaseShift = v / 2; return;
      case 9: g.expCoefficient = v; return;
      case 17: g.phaseShift = v / 360; return;
      default: g.expConstant = v; return;
    }
  }
  void setInteger(int field, int32_t n) {
    switch (field) {
      // The absolute value keeps the amplitude from going negative when the sensitivity is
      // negative; the offset keeps its sign. With sensitivity -0.01, 100 levels give an amplitude
      // of 1 but an offset of -1.
      case 10: case 11: amplitude(field - 10) = n * std::fabs(sensitivity); return;
      case 12: case 13: offset(field - 12) = n * sensitivity; return;
      // The limit of at least 1 sample keeps this division valid. A period of 20 samples at 1000
      // Hz gives 50 Hz.
      case 14: case 15: frequency(field - 14) = rate / n; return;
      default: g.phaseShift = n / rate * g.frequencyFrom; return;
    }
  }

  void draw() {
    for (int i = 0; i < 9; ++i) {
      gotoXY(1, i + 2);
      writeText(kFormLines[i]);
    }
    for (int field = 1; field <= 18; ++field) {
      const FieldPlace p = fieldPlace(field);
      gotoXY(p.column, p.row);
      // Padding to the field width wipes the rest of a longer value drawn before.
      if (isInteger(field)) writeText(padRight(intText(integerValue(field), p.width), p.width));
      else writeText(padRight(realFieldText(realValue(field), p.width), p.width));
    }
  }

  uint8_t edit(int field, const std::string& keys) {
    const FieldPlace p = fieldPlace(field);
    uint8_t k = 0;
    if (isInteger(field)) {
      int32_t lo = 0, hi = 0;
      integerLimits(field, lo, hi);
      rangeHint(lo, hi);
      int32_t n = integerValue(field);
      editInteger(n, lo, hi, p.width, p.column, p.row, keys, k);
      // Storing on Enter alone lets the user pass over a field without rounding the exact value
      // behind it. At 1000 Hz, 30 Hz shows as 33 samples, and Enter there stores about 30.303 Hz.
      if (k == key::enter) setInteger(field, n);
    } else {
      double lo = 0, hi = 0;
      realLimits(field, lo, hi);
      rangeHint(lo, hi);
      double v = realValue(field);
      editReal(v, lo, hi, p.width, p.column, p.row, keys, k);
      if (k == key::enter) setReal(field, v);
    }
    return k;
  }
};

int gFormField = 1;

void parameterForm() {
  ParameterForm form;
  // Opening the form lowers a start frequency above half the sampling rate to that half, 500 Hz at
  // 1000 Hz, even if the user then leaves with Esc.
  if (generator.frequencyFrom > 0.5 * form.rate) generator.frequencyFrom = 0.5 * form.rate;
  openWindow(9, 6, 70, 17, attr::window, " Parametry pro definici signalu ");
  const std::string keys = kDialogExitKeys;
  gFormField = std::clamp(gFormField, 1, 18);
  for (;;) {
    form.draw();
    const uint8_t k = form.edit(gFormField, keys);
    if (k == key::esc) break;
    // The step of 9 is the distance between the two fields of one line.
    cycleValue(k, gFormField, 1, 18, 9);
  }
  closeWindow();
}

// ---- Buffer sizes -------------------------------------------------------------------------

// The confirmation before the measured samples are given up; true to go on.
bool confirmRedefinition() {
  openWindow(10, 10, 71, 13, attr::error);
  putText(12, 11, " Pozor! Je nutna redefinice systemove oblasti programu. ", attr::error);
  putText(12, 12, " Vsechna data budou ztracena. Opravdu redefinovat? [a/n] [N] ", attr::error);
  // Keys typed ahead are thrown away, so that none of them can answer the question unseen.
  flushKeys();
  const uint8_t k = yesNoKey(readCommandKey());
  flushKeys();
  closeWindow();
  return k == 'A';
}

void layOut() {
  {
    // The guard ends before the error box opens; otherwise the tick would be held off for as long
    // as the message is shown.
    plat::InterruptGuard guard;
    layoutSampleStore();
  }
  if (task.memoryTooSmall) {
    errorBox(" Buffer nelze umistit do pameti. Zkraceno na 1024 slov. ");
  }
}

}  // namespace

std::string combineModeWord(int mode) { return listItem(plat::tr(kCombineList), kCombineWidth, mode); }
std::string waveformWord(int waveform) { return listItem(plat::tr(kWaveformList), kWaveformWidth, waveform); }

// Sensitivity is the physical value of one level: 5 at 0.001 per level gives 5000 levels. Zero
// would divide by zero and gives 0.
int32_t amplitudeLevels(double amplitude, double sensitivity) {
  if (sensitivity == 0) return 0;
  return roundClamped(amplitude / std::fabs(sensitivity), 0, 32000);
}
int32_t offsetLevels(double offset, double sensitivity) {
  if (sensitivity == 0) return 0;
  return roundClamped(offset / sensitivity, -32000, 32000);
}
// The negated test also catches NaN. Without a usable frequency the period takes its upper limit;
// otherwise 60 Hz at 1000 Hz gives 16.67, rounded to 17.
int32_t periodSamples(double frequency, double rate) {
  if (!(frequency > 0)) return 99999;
  return roundClamped(rate / frequency, 1, 99999);
}
// Dividing periods by the frequency gives seconds, and the rate turns them into samples: 0.25 at
// 50 Hz and 1000 Hz sampling is 5.
int32_t shiftSamples(double phaseShift, double frequency, double rate) {
  if (!(frequency > 0)) return 0;
  return roundClamped(phaseShift / frequency * rate, 0, 99999);
}

// Opens a gap at the block start that fills the buffer to its capacity, then generates the signal
// into it. With capacity 1000, 400 samples defined and blockStart 100, samples 100..399 move to
// 700..999 and the gap is 100..699. Returns false for a measured channel, an invalid one or a full
// buffer.
bool insertIntoBuffer(int ch) {
  if (ch > 0 || !ChannelTable::valid(ch)) return false;
  ChannelRecord& rec = task.channelTable[ch];
  std::span<int16_t> s = channelSamples(ch);
  const int32_t capacity = std::min<int32_t>(rec.bufferCapacity, static_cast<int32_t>(s.size()));
  if (capacity < 1) return false;
  const int32_t defined = std::clamp<int32_t>(rec.definedCount, 1, capacity);
  int32_t room = capacity - defined;
  if (room <= 0) return false;
  const int32_t start = std::clamp<int32_t>(task.blockStart, 0, defined - 1);
  {
    // The tick must never see the new length before the samples have moved.
    plat::InterruptGuard guard;
    if (defined > 1)
      std::memmove(s.data() + start + room, s.data() + start,
                   static_cast<size_t>(defined - start) * sizeof(int16_t));
    else
      ++room;  // the single sample is no signal yet: it is replaced
    rec.definedCount = capacity;
  }
  selectViewChannel(ch);
  task.blockStart = start;
  task.blockEnd = start + room - 1;
  // The gap still holds old samples, so the signal must replace them and not be combined with
  // them. The user's mode is put back afterwards.
  const int16_t mode = generator.combineMode;
  generator.combineMode = kReplace;
  generateBlock();
  generator.combineMode = mode;
  return true;
}

void bufferSizeDialog() {
  const int da = std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels);
  if (da == 0) return;
  // Refusing here leaves the buffers and the measured samples untouched, since nothing has been
  // changed yet.
  if (task.sampleCount > 0 && !confirmRedefinition()) return;
  {
    plat::InterruptGuard guard;
    // With one defined sample an output's position wraps to 0, so playback stays at the start of
    // the buffer while the store is laid out anew.
    for (int ch = 1 - da; ch <= 0; ++ch) task.channelTable[ch].definedCount = 1;
  }
  layOut();
  const double rate = usableRate(task.excitationRate);
  openWindow(10, 5, 71, 8 + da, attr::window, " Velikosti bufferu pro budici signal ");
  auto label = [](int k) { return " Buffer DA" + intText(k, 1) + ":"; };
  auto place = [&](int field, int& column, int& row, int& width) {
    // Fields 1..da are the sizes in samples, the next da the same sizes in seconds. With two
    // outputs, field 3 is the seconds field of buffer 1, channel -1.
    const int k = (field - 1) % da + 1;
    const int base = static_cast<int>(label(k).size());
    row = k + 1;
    if (field <= da) {
      column = base + 2;
      width = 6;
    } else {
      column = base + 18;
      width = 10;
    }
  };
  auto draw = [&] {
    for (int k = 1; k <= da; ++k) {
      const ChannelRecord& rec = task.channelTable[k - da];
      gotoXY(1, k + 1);
      writeText(label(k) + " " + padRight(intText(rec.bufferCapacity, 6), 7) + plat::tr("vzorku = ") +
                padRight(realFieldText(rec.bufferCapacity / rate, 10), 12) + plat::tr("sek."));
    }
    gotoXY(1, da + 2);
    clearToLineEnd();
    const uint64_t free = uint64_t{task.sampleStore.adPoolParagraphs} * kSamplesPerUnit;
    writeText(plat::tr(" Volna pamet pro data AD : ") + intText(static_cast<int64_t>(free), 7) + plat::tr(" vzorku"));
  };
  int field = 1;
  const std::string keys = kDialogExitKeys;
  for (;;) {
    draw();
    int column = 0, row = 0, width = 0;
    place(field, column, row, width);
    const int ch = (field - 1) % da + 1 - da;
    // A reference into the channel table: a new size is in the record before layOut runs.
    int32_t& capacity = task.channelTable[ch].bufferCapacity;
    uint8_t k = 0;
    bool changed = false;
    if (field <= da) {
      rangeHint(16, 16384);
      int32_t n = capacity;
      editInteger(n, 16, 16384, width, column, row, keys, k);
      // Enter on an unchanged size does not lay out the store again.
      changed = k == key::enter && n != capacity;
      if (changed) capacity = n;
    } else {
      rangeHint(16 / rate, 16384 / rate);
      double seconds = capacity / rate;
      editReal(seconds, 16 / rate, 16384 / rate, width, column, row, keys, k);
      if (k == key::enter) {
        // Seconds are rounded to whole samples, so 0.5 sec at 1000 Hz becomes 500. The comparison
        // below has to come before the assignment, or no change would be noticed.
        const int32_t n = roundClamped(seconds * rate, 16, 16384);
        changed = n != capacity;
        capacity = n;
      }
    }
    if (changed) {
      layOut();
      // The size that did not fit is replaced by the 1024 announced in layOut's message, and the
      // layout is repeated with it.
      if (task.memoryTooSmall) {
        capacity = 1024;
        layOut();
      }
      selectViewChannel(task.currentChannel);
    }
    if (k == key::esc) break;
    cycleValue(k, field, 1, 2 * da, da);
  }
  closeWindow();
  selectViewChannel(task.currentChannel);
}

void runGenerator() {
  HelpScope help(HelpTopic::generator);
  // The table check comes first; a channel outside the present range, for instance after the
  // number of outputs was reduced, falls back to 1.
  if (!ChannelTable::valid(task.currentChannel) || task.currentChannel < firstChannel() ||
      task.currentChannel > lastChannel())
    task.currentChannel = 1;
  selectChannel(task.currentChannel);
  openWindow(kWinX1, kWinY1, kWinX2, kWinY2, attr::window);
  const std::string exits = {static_cast<char>(key::up), static_cast<char>(key::down),
                             static_cast<char>(key::home), static_cast<char>(key::end),
                             static_cast<char>(key::esc)};
  for (;;) {
    const bool buffers = task.daChannelCount > 0;
    const std::string& text = buffers ? kMenuWithBuffers : kMenuText;
    const std::string& hot = buffers ? kMenuHotWithBuffers : kMenuHot;
    // Item 7 exists only while there are excitation buffers. Without them the bar starts again at
    // its first item.
    if (!buffers && generatorMenuPosition > 6) generatorMenuPosition = 1;
    statusLine(plat::tr("Funkce: ") + '\x18' + '\x19' + plat::tr("  volba kanalu   Enter"));
    drawStatus();
    const uint8_t k =
        runBar(kBarX, kBarY, text, hot, generatorMenuPosition, exits, kWinX2 - kWinX1 - 1);
    if (k == key::esc) break;
    // Up and Down stop at the ends of the channel range, unlike Left and Right, which wrap around
    // on the bar.
    if (k == key::up) {
      if (task.currentChannel > firstChannel()) selectChannel(task.currentChannel - 1);
      continue;
    }
    if (k == key::down) {
      if (task.currentChannel < lastChannel()) selectChannel(task.currentChannel + 1);
      continue;
    }
    if (k == key::home) {
      selectChannel(firstChannel());
      continue;
    }
    if (k == key::end) {
      selectChannel(lastChannel());
      continue;
    }
    switch (generatorMenuPosition) {
      case 1: blockMenu(); break;
      case 2: parameterForm(); break;
      case 3: pick(kCombineList, kCombineWidth, kBarX + 17, generator.combineMode); break;
      case 4: pick(kWaveformList, kWaveformWidth, kBarX + 23, generator.waveform); break;
      case 5: showChannelNumbers(task.currentChannel); break;
      case 6: openChannelView(false); break;
      case 7: bufferSizeDialog(); break;
      default: break;
    }
    // The procedures above may have changed samples, lengths or the block, so the view is selected
    // again before the status is drawn.
    selectViewChannel(task.currentChannel);
  }
  closeWindow();
}

}  // namespace merak
