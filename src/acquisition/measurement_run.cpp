#include "acquisition/measurement_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "acquisition/audio_converter.h"
#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "acquisition/converter.h"
#include "acquisition/emulation.h"
#include "acquisition/tick.h"
#include "excitation/excitation_output.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/keyboard.h"
#include "platform/language.h"
#include "platform/text_screen.h"
#include "platform/timer_tick.h"
#include "task/task.h"
#include "task/task_files.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "acquisition/oscilloscope.h"
#include "processing/statistics_log.h"

namespace merak {

int32_t lastStartSecond = -1;

namespace {

constexpr int kBarLength = 34;
constexpr int kPercentColumn = 10;

void putRunIndicator(uint8_t ch) {
  plat::Cell c = plat::textScreen().get(1, 1);
  c.ch = ch;
  plat::textScreen().put(1, 1, c);
}

// One look for a key (the stop hook takes it) and one short wait: every waiting loop of the run
// goes through here, so keys and virtual time both arrive.
void pollWait() {
  plat::keyboard().keyWaiting();
  plat::idleQuantum();
}

// ---- Lines of the run window ------------------------------------------------------------------

int windowHeight() { return textWindow().y2 - textWindow().y1 + 1; }

bool rowBlank(int row) {
  const TextWindow& w = textWindow();
  for (int x = w.x1; x <= w.x2; ++x)
    if (plat::textScreen().get(x, w.y1 + row - 1).ch != ' ') return false;
  return true;
}

void scrollUp() {
  const TextWindow& w = textWindow();
  if (w.y2 > w.y1) {
    CellBuffer cells;
    saveRect(w.x1, w.y1 + 1, w.x2, w.y2, cells);
    restoreRect(w.x1, w.y1, w.x2, w.y2 - 1, cells);
  }
  fillRect(w.x1, w.y2, w.x2, w.y2, textColour());
}

// The cursor to the start of the next line, scrolling at the bottom.
void lineBreak() {
  int y = whereY();
  if (y >= windowHeight()) {
    scrollUp();
    gotoXY(1, windowHeight());
  } else {
    gotoXY(1, y + 1);
  }
}

// The cursor to the start of a line with nothing on it.
void freshLine() {
  if (!rowBlank(whereY())) lineBreak();
  else gotoXY(1, whereY());
}

// The two progress lines below the cursor's line, scrolled into the window if need be.
class ProgressLines {
 public:
  ProgressLines() {
    int x = whereX();
    int y = whereY();
    while (y + 2 > windowHeight() && y > 1) {
      scrollUp();
      --y;
    }
    firstRow_ = y + 1;
    returnX_ = x;
    returnY_ = y;
    std::string bar(kBarLength, static_cast<char>(0xB0));
    write(firstRow_, 1, plat::tr(" Proces:      ") + bar);
    write(firstRow_ + 1, 1, " Memory:      " + bar);
  }
  void draw() {
    int32_t target = runState.targetCount;
    int32_t count = runState.runCount;
    show(firstRow_, target > 0 ? static_cast<double>(count) / target : 1.0, shown_[0]);
    show(firstRow_ + 1,
         task.maxSamplesPerChannel > 0 ? static_cast<double>(task.sampleCount + count) / task.maxSamplesPerChannel : 1.0,
         shown_[1]);
  }
  void clear() {
    const TextWindow& w = textWindow();
    for (int r = firstRow_; r <= firstRow_ + 1 && r <= windowHeight(); ++r)
      fillRect(w.x1, w.y1 + r - 1, w.x2, w.y1 + r - 1, textColour());
    gotoXY(returnX_, returnY_);
  }

 private:
  static void write(int row, int column, const std::string& text) {
    if (row > windowHeight()) return;
    const TextWindow& w = textWindow();
    std::string cut = text.substr(0, static_cast<std::size_t>(std::max(0, w.x2 - (w.x1 + column - 1) + 1)));
    putText(w.x1 + column - 1, w.y1 + row - 1, cut, textColour());
  }
  static void show(int row, double p, int& shown) {
    p = std::clamp(p, 0.0, 1.0);
    int percent = static_cast<int>(std::nearbyint(100 * p));
    int bars = static_cast<int>(std::nearbyint(kBarLength * p));
    int key = percent * 100 + bars;
    if (key == shown) return;
    shown = key;
    write(row, kPercentColumn,
          intText(percent, 3) + "% " + std::string(static_cast<std::size_t>(bars), static_cast<char>(0xB2)));
  }
  int firstRow_ = 1;
  int returnX_ = 1, returnY_ = 1;
  std::array<int, 2> shown_{-1, -1};
};

// ---- Excitation outputs around a run ----------------------------------------------------------

int excitationOutputs() { return std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels); }
bool automat(uint8_t mode) { return (mode & 2) != 0; }

void switchAutomatOutputs(bool on) {
  plat::InterruptGuard guard;
  for (int j = 0; j < excitationOutputs(); ++j) {
    auto& mode = daOutputMode[static_cast<std::size_t>(j)];
    uint8_t m = mode.load();
    if (!automat(m)) continue;
    mode.store(on ? static_cast<uint8_t>(m | 1) : static_cast<uint8_t>(m & ~1));
    if (on) daPosition[static_cast<std::size_t>(j)].store(0);
  }
}

// ---- The sampling models ----------------------------------------------------------------------

int measuredChannels() { return std::clamp<int>(task.adChannelCount, 0, kMaxAdChannels); }

// The burst of every channel in turn; false when the card stopped answering.
bool rychlyBurst(int32_t c) {
  const int count = measuredChannels();
  const int32_t start = runState.storeStart;
  auto destination = [&](int ch) {
    std::span<int16_t> s = channelSamples(ch);
    if (start < 0 || static_cast<std::size_t>(start) >= s.size()) return std::span<int16_t>{};
    return s.subspan(static_cast<std::size_t>(start),
                     std::min<std::size_t>(static_cast<std::size_t>(c), s.size() - static_cast<std::size_t>(start)));
  };
  driver.conversionTimedOut = false;
  if (!converter.cardValid) {
    for (int ch = 1; ch <= count; ++ch) {
      auto input = static_cast<uint8_t>(task.channelTable[ch].controlWord);
      for (int16_t& v : destination(ch)) {
        v = emulateSample(input);
        advanceClockAccumulator(1);
      }
    }
    return true;
  }
  if (family == kFamilyPca1226) {
    std::array<int16_t, kMaxAdChannels> words{};
    auto used = std::span<int16_t>(words).first(static_cast<std::size_t>(count));
    bool ok = true;
    {
      plat::InterruptGuard guard;
      startScan();
    }
    for (int32_t i = 0; i < c && ok; ++i) {
      {
        plat::InterruptGuard guard;  // the tick's analog outputs share the card
        ok = finishScan(used, true) == 0;
      }
      for (int ch = 1; ch <= count; ++ch) {
        auto d = destination(ch);
        if (static_cast<std::size_t>(i) < d.size()) d[static_cast<std::size_t>(i)] = words[static_cast<std::size_t>(ch - 1)];
      }
    }
    plat::InterruptGuard guard;
    finishScan(used, false);
    return ok;
  }
  for (int ch = 1; ch <= count && !driver.conversionTimedOut; ++ch) {
    {
      plat::InterruptGuard guard;
      prepareChannel(ch);
    }
    convertBurst(ch, destination(ch));
  }
  return !driver.conversionTimedOut;
}

void normalSampling(ProgressLines& progress) {
  const bool scanning = converter.cardValid && family == kFamilyPca1226;
  if (scanning) {
    plat::InterruptGuard guard;
    startScan();
  }
  {
    plat::InterruptGuard guard;
    switchAutomatOutputs(true);
    runState.samplingActive = true;
  }
  while (runState.runFlag) {
    progress.draw();
    pollWait();
  }
  progress.draw();
  if (scanning) {
    std::array<int16_t, kMaxAdChannels> words{};
    plat::InterruptGuard guard;
    finishScan(std::span<int16_t>(words).first(static_cast<std::size_t>(measuredChannels())), false);
  }
}

// A card on the I/O ports (not a sound device, which has no ports to reset).
bool cardOnPorts() { return converter.cardValid && !audioConverterSelected(); }

// The phases of a run on a sound device: its stream clocks the trigger, the pre-start delay
// and the samples, and plays the excitation outputs frame for frame.
int audioPhases(int32_t target, ProgressLines& progress, std::string& failure) {
  AudioRun run;
  if (!runState.runFlag) return target > 0 ? 1 : 0;
  if (!run.start()) {
    failure = run.failure();
    return 1;
  }
  putRunIndicator('T');
  if (startMode == kStartOnTrigger) run.waitForTrigger();
  putRunIndicator('S');
  run.skipFrames(static_cast<int64_t>(std::nearbyint(std::max(task.preStartDelay, 0.0) * task.sampleRate)));
  putRunIndicator('M');
  if (runState.runFlag) {
    switchAutomatOutputs(true);
    run.take([&] { progress.draw(); });
  }
  failure = run.failure();
  return runState.runCount < target ? 1 : 0;
}

// The count n a repetition may take from sampleCount on.
int32_t roomFor(int32_t requested) {
  int64_t n = requested;
  if (int64_t{task.sampleCount} + n > task.maxSamplesPerChannel) n = int64_t{task.maxSamplesPerChannel} - task.sampleCount;
  return static_cast<int32_t>(std::max<int64_t>(n, 0));
}

}  // namespace

// ---- Start conditions -------------------------------------------------------------------------

bool alignedStartDue(int32_t s, int32_t d) {
  if (d <= 0) return true;
  if (s < 0) return true;  // no clock to align to
  return s != lastStartSecond && s % d == 0;
}

bool triggerConditionHolds(int16_t x) {
  if (task.triggerChannel < 1 || task.triggerChannel > kMaxAdChannels) return false;
  const ChannelRecord& rec = task.channelTable[task.triggerChannel];
  const bool inside = x >= rec.trigger0Level && x <= rec.trigger1Level;
  // The outer band is the strict complement of the inner one, as everywhere else the band is
  // tested, so a level can never count as both.
  if (task.triggerMode == 1) return inside;
  if (task.triggerMode == 2) return !inside;
  return false;
}

int waitForTrigger() {
  if (task.triggerChannel < 1 || task.triggerMode <= 0) return -1;
  // A trigger channel that is not measured (a stale number from a file) cannot be read.
  if (task.triggerChannel > measuredChannels() || task.triggerMode > 2) return -1;
  bool held = triggerConditionHolds(readChannelSampleNow(task.triggerChannel));
  while (runState.runFlag) {
    bool holds = triggerConditionHolds(readChannelSampleNow(task.triggerChannel));
    if (holds && !held) return 0;
    held = holds;
    pollWait();
  }
  return 1;
}

// ---- One run ----------------------------------------------------------------------------------

namespace {

// The run state at the start of a run of `target` samples, the card reset.
void prepareRun(int32_t target) {
  runState.runStatus = 0;
  runState.runCount = 0;
  if (cardOnPorts()) {
    plat::InterruptGuard guard;
    cardReset(converter.baseAddress);
  }
  runState.preStartCountdown = 0;
  runState.storeStart = task.sampleCount;
  runState.targetCount = target;
  runState.tickBusy = false;
  runState.runFlag = true;
}

// Start alignment: with a period between starts, the run waits for the next aligned second.
void waitForAlignedStart() {
  const double period = std::nearbyint(task.delayBetweenStarts);
  if (period <= 0) return;
  const auto d = static_cast<int32_t>(std::min(period, 2.1e9));
  while (runState.runFlag) {
    auto s = static_cast<int32_t>(std::floor(plat::secondOfDay()));
    if (alignedStartDue(s, d)) {
      lastStartSecond = s;
      return;
    }
    pollWait();
  }
}

void waitForPreStartDelay() {
  // Without the tick nothing would count the pre-start delay down.
  runState.preStartCountdown =
      plat::timerTick().installed() ? std::max<int32_t>(preStartTicks, 0) : 0;
  while (runState.runFlag && runState.preStartCountdown > 0) pollWait();
}

// The tick stops sampling, the automat outputs go off and the card is reset.
void finishRun() {
  runState.samplingActive = false;
  switchAutomatOutputs(false);
  runState.runFlag = false;
  if (cardOnPorts()) {
    plat::InterruptGuard guard;
    cardReset(converter.baseAddress);
  }
}

// The phases of a run on a card or the emulation: the trigger read sample by sample, the
// pre-start countdown and the sampling model, all paced by the tick.
int cardPhases(int32_t target, ProgressLines& progress, bool& lostConversion) {
  int status = 0;
  putRunIndicator('T');
  if (startMode == kStartOnTrigger && runState.runFlag) waitForTrigger();
  putRunIndicator('S');
  waitForPreStartDelay();

  putRunIndicator('M');
  if (runState.runFlag) {
    switch (converter.measureMode) {
      case kRychly: {
        int32_t c = std::min(target, kMaxBurstSamples);
        if (rychlyBurst(c)) {
          runState.runCount = c;
        } else {
          // Samples the card never delivered are no measurement.
          lostConversion = true;
          runState.runCount = 0;
          status = 1;
        }
        progress.draw();
        break;
      }
      case kExtern: {
        runState.runCount = adabExternalAcquisition(target);
        lostConversion = driver.conversionTimedOut;
        if (lostConversion && runState.runCount > 0) runState.runCount = runState.runCount - 1;
        if (runState.runCount < target) status = 1;
        progress.draw();
        break;
      }
      default: {
        normalSampling(progress);
        // The tick ends a run whose conversion never finished; that set is not a sample.
        lostConversion = driver.conversionTimedOut;
        if (lostConversion && runState.runCount > 0) runState.runCount = runState.runCount - 1;
        if (runState.runCount < target) status = 1;
        break;
      }
    }
  } else if (target > 0) {
    status = 1;  // stopped by a key before the first sample
  }
  return status;
}

}  // namespace

MeasureResult measureOnce(int32_t n) {
  if (channelSync == 1) restartExcitation();
  installKeyStop();
  // Whichever way the run is left (the program may be ended from inside a wait), the tick stops
  // sampling and keys go back to the keyboard.
  struct Cleanup {
    ~Cleanup() {
      runState.runFlag = false;
      runState.samplingActive = false;
      removeKeyStop();
    }
  } cleanup;
  const int32_t target = std::max(n, 0);
  prepareRun(target);
  ProgressLines progress;
  progress.draw();

  putRunIndicator('D');
  waitForAlignedStart();
  if (task.timeStampOption == 1) captureMeasurementTime();

  bool lostConversion = false;
  int status = 0;
  std::string deviceFailure;
  if (audioConverterSelected() && converter.cardValid) {
    status = audioPhases(target, progress, deviceFailure);
  } else {
    status = cardPhases(target, progress, lostConversion);
  }

  putRunIndicator(' ');
  progress.clear();
  finishRun();

  MeasureResult r;
  r.stored = std::clamp<int32_t>(runState.runCount, 0, target);
  r.status = status;
  r.message = status == 1 ? (lostConversion ? kRunNoConversionText : kRunIncompleteText) : kRunOkText;
  if (!deviceFailure.empty()) r.message = deviceFailure;
  if (runState.runStatus == kRunStatusCollision) r.message += kRunCollisionText;
  return r;
}

// ---- The run or series ------------------------------------------------------------------------

namespace {

// seriesMode of the task settings: a single run, repetitions only, or each repetition saved
// as numbered data or as a complete task.
enum class SeriesMode { single = 1, repeat = 2, saveData = 3, saveTask = 4 };

SeriesMode effectiveSeriesMode() {
  const bool known = task.seriesMode >= 2 && task.seriesMode <= 4;
  return known ? static_cast<SeriesMode>(task.seriesMode) : SeriesMode::single;
}

std::string seriesBasePath() {
  std::string name = task.seriesFileName;
  if (name.empty()) name = "AUTO";
  return name.starts_with("/") ? name : std::string(task.taskDir) + name;
}

bool leavesTaskDirectory(const std::string& name) {
  if (name.starts_with("/")) return true;
  std::size_t at = 0;
  while ((at = name.find("..", at)) != std::string::npos) {
    bool startsPart = at == 0 || name[at - 1] == '/';
    bool endsPart = at + 2 == name.size() || name[at + 2] == '/';
    if (startsPart && endsPart) return true;
    at += 2;
  }
  return false;
}

// The file a series save of number k writes (the configuration for a complete save).
std::string seriesTarget(SeriesMode mode, int k) {
  plat::PathParts p = plat::splitPath(seriesBasePath());
  if (mode == SeriesMode::saveTask) return p.dir + seriesTaskName(p.name, k) + ".CFG";
  return p.dir + p.name + "." + decDigits(k, 3);
}

// The series name may come from a task file someone else wrote: before the first save that
// would replace a file or write outside the task's directory, the user confirms it.
bool confirmSeriesTarget(SeriesMode mode, int k, bool& confirmed) {
  if (confirmed) return true;
  std::string target = seriesTarget(mode, k);
  std::string shown = plat::splitPath(target).name + plat::splitPath(target).ext;
  bool outside = leavesTaskDirectory(std::string(task.seriesFileName));
  bool exists = plat::fileExists(target);
  if (!outside && !exists) return true;
  std::string text = outside ? plat::tr("Serie zapisuje mimo adresar ulohy: ") + shown + plat::tr(". Pokracovat? [a/n]")
                             : plat::tr("Soubor serie ") + shown + plat::tr(" jiz existuje. Prepsat? [a/n]");
  confirmed = askYesNo(text) == 'A';
  return confirmed;
}

void writeLine(const std::string& text) {
  writeText(text);
  lineBreak();
}

// One round of a run or series: how it ended, and whether its save failed.
struct Round {
  int status = 0;
  bool ended = false;
  bool saveFailed = false;
};

void openRunWindow() {
  statusLine(converter.measureMode == kRychly ? "Program vzorkuje preddefinovany pocet hodnot"
                                              : "Stisk klavesy prerusi mereni");
  std::string title = converter.cardValid   ? " Mereni "
                      : converter.emulation ? " *** EMULACE *** "
                                            : " Karta nepripojena ";
  openWindow(15, 15, 65, 22, attr::window, title);
  hideCursor();
}

// The oscilloscope start: the run goes on only when it was left with Enter.
bool startedFromOscilloscope() {
  openWindow(1, 1, kScreenColumns, kScreenRows, attr::screen);
  char mode = kScopeStartTriggerOff;
  uint8_t key = runOscilloscope(mode);
  closeWindow();
  return key == key::enter;
}

// The samples of one round, as many as the pool has room for.
void measureRound(SeriesMode mode, Round& round) {
  int32_t n = roomFor(samplesPerChannel);
  if (n <= 0) {
    // No room at all: said once, and the series cannot go on (it would only spin).
    errorBox("Malo pameti, lze nacist pouze 0 hodnot");
    round.ended = true;
    return;
  }
  if (n < samplesPerChannel && mode != SeriesMode::saveData && mode != SeriesMode::saveTask)
    errorBox(plat::tr("Malo pameti, lze nacist pouze ") + intText(n, 0) + plat::tr(" hodnot"));
  if (startMode == kStartFromOscilloscope && !startedFromOscilloscope()) round.status = 1;
  if (round.status != 0) return;
  if (converter.measureMode == kRychly) task.sampleRate = converter.fastFrequency;
  else if (converter.measureMode == kNormalni) task.sampleRate = task.excitationRate;
  MeasureResult r = measureOnce(n);
  if (task.timeStampOption != 0) stampTaskRemark();
  round.status = r.status;
  if (r.status != 0 || r.message != kRunOkText) errorBox(r.message);
  if (r.stored < n) {
    errorBox(plat::tr("Nebyl nacten zadany pocet dat, pouze ") + intText(r.stored, 0));
    round.ended = true;
  }
  task.sampleCount += r.stored;
  if (task.sampleCount > 0) task.dataValid = 1;
}

// A series reports the round, or saves it under the next number; a saved round counts.
void saveRound(SeriesMode mode, Round& round, bool& confirmed, int& remaining) {
  if (mode == SeriesMode::single || round.status != 0 || task.seriesIndex > 999 || round.ended) return;
  gotoXY(1, whereY());
  if (mode == SeriesMode::repeat) {
    writeLine(intText(task.seriesIndex, 0) + plat::tr(". mereni OK"));
  } else if (!confirmSeriesTarget(mode, task.seriesIndex, confirmed)) {
    round.saveFailed = true;
  } else {
    int error = 0;
    if (mode == SeriesMode::saveData) saveSeriesData(seriesBasePath(), task.seriesIndex, error);
    else saveTaskComplete(seriesBasePath(), task.seriesIndex, error);
    if (error) round.saveFailed = true;
  }
  if (!round.saveFailed) {
    ++task.seriesIndex;
    --remaining;
  }
}

// The statistics log line of the whole record, when the log asks for one after this round.
void logRound(SeriesMode mode) {
  const bool series = mode != SeriesMode::single;
  if ((series && statLogSettings.statLogMode == kLogAfterSeriesMeasurements) ||
      statLogSettings.statLogMode == kLogAfterEveryMeasurement) {
    task.blockStart = 0;
    task.blockEnd = std::max(task.sampleCount - 1, 0);
    writeStatisticsLog();
  }
}

}  // namespace

void runMeasurementSeries() {
  if (task.resetBeforeStart == 0) task.sampleCount = 0;
  checkFeasibleFrequency();
  const SeriesMode mode = effectiveSeriesMode();
  const bool series = mode != SeriesMode::single;
  int remaining = std::max<int>(task.seriesRepetitions, 1);
  openRunWindow();
  bool confirmed = false;
  for (;;) {
    Round round;
    freshLine();
    if (series) writeText(intText(task.seriesIndex, 0) + "> ");
    if (mode == SeriesMode::saveData || mode == SeriesMode::saveTask) task.sampleCount = 0;
    measureRound(mode, round);
    saveRound(mode, round, confirmed, remaining);
    logRound(mode);
    if (!(series && remaining > 0 && round.status == 0 && !round.saveFailed && !round.ended)) break;
  }
  popCursor();
  closeWindow();
}

void resetMeasurementRun() { lastStartSecond = -1; }

}  // namespace merak
