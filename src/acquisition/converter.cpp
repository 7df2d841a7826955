/*
 * Turns a requested excitation frequency into timer divisors, brings the card or sound device and
 * the timer tick up and down, and offers this to the rest of the program as service functions.
 * prepareConverter ties it together: it tests the hardware, installs the tick, programs the timer,
 * measures the highest rate and then checks the wanted one. The functions share the globals
 * converter, task and runState, so the order of writes matters; computeTimerDivisors, for one,
 * overwrites task.excitationRate. Without a usable card the same path carries on with cardValid
 * false.
 */
#include "acquisition/converter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "acquisition/audio_converter.h"
#include "acquisition/card_catalogue.h"
#include "acquisition/card_dialogs.h"
#include "acquisition/card_driver.h"
#include "acquisition/emulation.h"
#include "acquisition/measurement_dialogs.h"
#include "acquisition/measurement_run.h"
#include "acquisition/tick.h"
#include "platform/clock.h"
#include "platform/io_bus/io_bus.h"
#include "platform/keyboard.h"
#include "platform/language.h"
#include "platform/text_screen.h"
#include "platform/timer_tick.h"
#include "task/acquisition_services.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/messages.h"
#include "text/number_text.h"

namespace merak {

uint8_t startMode = kStartOnKey;
int32_t samplesPerChannel = 1024;
uint8_t channelSync = 0;
int32_t preStartTicks = 0;


namespace {

constexpr double kPit = plat::kPitHz;
constexpr double kMaxU16 = 65535.0;
double gVirtualMax = 1500;
// The rate checkFeasibleFrequency last accepted. NaN compares unequal to everything, itself
// included, so it forces the next check to run.
double gLastChecked = std::nan("");

// Replaces just the character of the cell at 1,1 and keeps its other attributes, so the old
// character is enough to restore it.
void putRunIndicator(uint8_t ch) {
  plat::Cell c = plat::textScreen().get(1, 1);
  c.ch = ch;
  plat::textScreen().put(1, 1, c);
}

// The ports the card and its extra output card use, opened before the test touches them.
bool openCardWindows(plat::PortRefusal& error) {
  // The two printer port families open 3 ports: at the card's base if it is a known printer port,
  // else at the first known one. With no printer port known, nothing is opened and the result is
  // still true. Other families need 16 ports, and 16 more for a valid extra output card that has
  // channels.
  plat::IoBus& bus = plat::ioBus();
  bool printerPort = family == kFamilyEmmp1208 || family == kFamilyDas8;
  if (printerPort) {
    for (uint16_t b : plat::printerPortBases())
      if (b == converter.baseAddress) return bus.openWindow(b, 3, error);
    const auto& bases = plat::printerPortBases();
    return bases.empty() || bus.openWindow(bases[0], 3, error);
  }
  if (!bus.openWindow(converter.baseAddress, 16, error)) return false;
  if (converter.extraDaValid && extraDaChannels > 0)
    return bus.openWindow(converter.extraDaBase, 16, error);
  return true;
}

// A sound device that is open measures; the ports are left alone then.
bool audioDeviceActive() { return audioConverterSelected() && converter.cardValid; }

void resetCard() {
  if (!converter.cardValid || audioConverterSelected()) return;
  plat::InterruptGuard guard;
  cardReset(converter.baseAddress);
}

}  // namespace

void resetMeasurementParameters() {
  startMode = kStartOnKey;
  samplesPerChannel = 1024;
  channelSync = 0;
  preStartTicks = 0;
}

void computeTimerDivisors(double f) {
  // n is the number of timer clocks in one period. A zero, negative or non-finite frequency gets
  // the longest period two 16-bit divisors can make, 65535 * 65535.
  double n = f > 0 && std::isfinite(f) ? kPit / f : kMaxU16 * kMaxU16;
  if (n < 4) n = 4;
  double d = 1.0;
  if (n > kMaxU16) {
    if (n > kMaxU16 * kMaxU16) n = kMaxU16 * kMaxU16;
    // A period too long for one counter is split into pitDivisor clocks per interrupt and
    // tickDivider interrupts per tick. With a timer of about 1.193 MHz, 10 Hz needs n = 119318, so
    // d = 2 and the counter gets 59659.
    d = 2.0;
    while (n / d > kMaxU16) d *= 1.5;
    if (d > kMaxU16) d = kMaxU16;
  }
  // For n = 658125 the loop stops at d = 10.125, which rounds to 10 and would need a counter of
  // 65813; raising the divider to 11 brings it down to 59830.
  double divider = std::nearbyint(d);
  // Rounding d down can leave a counter divisor above 16 bits; more interrupts per tick fix it.
  while (divider < kMaxU16 && std::nearbyint(n / divider) > kMaxU16) divider += 1;
  converter.tickDivider = static_cast<uint16_t>(divider);
  converter.pitDivisor = static_cast<uint16_t>(std::clamp(std::nearbyint(n / divider), 4.0, kMaxU16));
  // Stores the rate the rounded divisors really give, not the requested one. 1000 Hz becomes
  // pitDivisor 1193 and about 1000.15 Hz.
  task.excitationRate = kPit / converter.pitDivisor / converter.tickDivider;
}

double setExcitationRate(double f) {
  if (audioDeviceActive()) {
    // The device's own rate paces both the record and the outputs.
    task.excitationRate = task.sampleRate = audioExcitationRate(f);
    // Keeps the delay, counted in ticks, below the int32_t limit of 2147483647. At 1000 Hz a delay
    // of 3000000 s would be 3e9 ticks and is cut to 2100000 s.
    if (task.delayBetweenStarts * task.excitationRate > 2.1e9) task.delayBetweenStarts = 2.1e9 / task.excitationRate;
    preStartTicks = static_cast<int32_t>(std::clamp(std::nearbyint(task.preStartDelay * task.excitationRate), 0.0, 2.1e9));
    return task.excitationRate;
  }
  computeTimerDivisors(f);
  if (task.delayBetweenStarts * task.excitationRate > 2.1e9)
    task.delayBetweenStarts = 2.1e9 / task.excitationRate;
  // Must follow computeTimerDivisors, because ticks are counted at the rate actually set: 0.5 s at
  // 1000 Hz is 500 ticks. A negative delay becomes 0.
  preStartTicks = static_cast<int32_t>(std::clamp(std::nearbyint(task.preStartDelay * task.excitationRate), 0.0, 2.1e9));
  // Kept for the files and the screens; the clock itself counts exact timer clocks.
  converter.tickIncrement = static_cast<uint16_t>(
      std::max(1.0, std::nearbyint(converter.pitDivisor * 32768.0 / kPit)));
  // Until the tick handler is installed only the divisors are stored; prepareConverter programs
  // the timer from them later.
  if (plat::timerTick().installed()) programTimer(0, 3, converter.pitDivisor);
  if (converter.measureMode == kRychly) task.sampleRate = converter.fastFrequency;
  else if (converter.measureMode == kNormalni) task.sampleRate = task.excitationRate;
  return task.excitationRate;
}

void setVirtualMaxExcitationRate(double rate) { gVirtualMax = rate; }

// Runs the excitation and sampling steps in a tight loop for about 0.55 s and divides the passes
// by the elapsed time. A sound device and virtual time answer from stored values instead.
double measureMaxExcitationRate() {
  if (audioDeviceActive()) return converter.maxExcitationRate;  // the device's highest rate
  if (plat::clock().isVirtual()) return gVirtualMax;
  int count = std::clamp<int>(task.adChannelCount, 0, kMaxAdChannels);
  // The timed steps can store samples, so the first sample of each channel is kept here and put
  // back at the end.
  std::vector<int16_t> firstSamples;
  for (int ch = 1; ch <= count; ++ch) {
    auto s = channelSamples(ch);
    firstSamples.push_back(s.empty() ? int16_t{0} : s[0]);
  }
  // The same measured time as ten counts of the timer at its full count (18.2 Hz).
  const auto span = std::chrono::nanoseconds(static_cast<int64_t>(10 * 65536 * 1e9 / kPit));
  uint64_t invocations = 1;
  double seconds = 0;
  {
    plat::InterruptGuard guard;  // the tick waits while its work is timed here
    resetRunState();
    runState.targetCount = 10;
    resetCard();
    uint8_t oldCell = plat::textScreen().get(1, 1).ch;
    putRunIndicator('F');
    bool scanning = converter.cardValid && converter.cardType == PCA_1226;
    if (scanning) startScan();
    if (converter.measureMode != kRychly) {
      runState.runFlag = true;
      runState.samplingActive = true;
    }
    auto start = std::chrono::steady_clock::now();
    auto end = start + span;
    auto now = start;
    while (now < end) {
      excitationStep();
      sampleStep();
      ++invocations;
      // Rewinding the count on each pass keeps the run from reaching its target of 10, and the
      // flags are raised again in case a step cleared them. In kRychly mode they stay false.
      runState.runCount = 0;
      runState.runFlag = converter.measureMode != kRychly;
      runState.samplingActive = runState.runFlag.load();
      now = std::chrono::steady_clock::now();
    }
    seconds = std::chrono::duration<double>(now - start).count();
    putRunIndicator(oldCell);
    if (scanning) {
      std::array<int16_t, kMaxAdChannels> words{};
      finishScan(std::span<int16_t>(words).first(static_cast<std::size_t>(count)), false);
    }
    // Leaves no trace of the trial run in runState or on the card before the guard ends and ticks
    // resume.
    resetRunState();
    resetCard();
  }
  for (int ch = 1; ch <= count; ++ch) {
    auto s = channelSamples(ch);
    if (!s.empty()) s[0] = firstSamples[static_cast<std::size_t>(ch - 1)];
  }
  return seconds > 0 ? invocations / seconds : 1.0;
}

void forgetCheckedFrequency() { gLastChecked = std::nan(""); }

void checkFeasibleFrequency() {
  // An unchanged rate was already checked, so the user is not asked about it twice.
  if (task.excitationRate == gLastChecked) return;
  double f = task.excitationRate;
  double g = setExcitationRate(f);
  // The tolerance is 10 parts per million of the rate obtained. A wish for 1000 Hz that yields
  // 1000.15 Hz is off by about 150 and is reported.
  if (std::fabs(g - f) / g > 0.00001) {
    errorBox(fixedText(f, 10, 3) + plat::tr("Hz: tuto frekvenci nelze technicky dodrzet."));
    errorBox(plat::tr("Nejblizsi mozna frekvence je ") + fixedText(g, 10, 3) + " Hz");
    if (haveData() &&
        question("Casova osa bude chybna. Chcete zrusit namerene hodnoty? [A/N]", kYesNoKeys) ==
            'A') {
      // Existing samples were taken on a different time base, so they are dropped only if the user
      // agrees; the store is then laid out afresh.
      clearData();
      layoutSampleStore();
    }
    task.taskModified = true;
  }
  gLastChecked = task.excitationRate;
}

// Moves a channel to a neighbouring input range while adjusting its calibration. The old range's
// gain and offset are taken out first, then the new one's put in: going from gain 1 to gain 10, a
// sensitivity of 0.5 becomes 0.05.
void stepRange(int ch, int step) {
  if (ch < 1 || ch > kMaxAdChannels) return;
  ChannelRecord& rec = task.channelTable[ch];
  int b = rangeIndex(rec.controlWord);
  rec.sensitivity *= rangeTable->gainFactor[static_cast<std::size_t>(b)];
  rec.zeroLevel += rangeTable->zeroOffset[static_cast<std::size_t>(b)];
  rec.controlWord = withRangeIndex(rec.controlWord, b + step);
  // The index is read back from the control word rather than taken as b + step, so the calibration
  // follows the range actually stored.
  int nb = rangeIndex(rec.controlWord);
  rec.sensitivity /= rangeTable->gainFactor[static_cast<std::size_t>(nb)];
  rec.zeroLevel -= rangeTable->zeroOffset[static_cast<std::size_t>(nb)];
  if (converter.cardValid && converter.cardType == PCA_1226) {
    plat::InterruptGuard guard;
    // The scan list of this card is rebuilt at once, with ticks held off so that none meets it
    // half written.
    programScanList();
  }
}

const char* cardTestText(int result) {
  switch (result) {
    case 0: return "";
    case 1: return "NENI KONEC PREVODU, CHYBA PRIPOJENI";
    default: return "NELZE CIST DATA Z PREVODNIKU";
  }
}

std::string cardTestFailureText(int result, bool busReachesDevices) {
  std::string text = cardTestText(result);
  if (!busReachesDevices && !text.empty()) text += plat::tr(" (porty karty: volba --card-ports)");
  return text;
}

std::string portRefusalBoxText(const plat::PortRefusal& refusal) {
  using Cause = plat::PortRefusal::Cause;
  switch (refusal.cause) {
    case Cause::none: return "";
    case Cause::baseNotAllowed: return "Adresa karty neni povolena (volba --card-ports)";
    case Cause::noPermission: return "Bez opravneni k portum karty (setcap cap_sys_rawio+ep merak)";
    case Cause::notImplemented: return "Jadro systemu nema pristup k portum (ioperm chybi)";
    case Cause::failed: break;
  }
  // The one cause that carries a system error number, which is spelled out by strerror.
  return plat::tr("Porty karty nelze otevrit (ioperm: ") + std::string(std::strerror(refusal.errorNumber)) + ")";
}

namespace {

// Does nothing when already installed. The collision handler is set first so that it is in place
// when ticks begin.
void installTick() {
  if (plat::timerTick().installed()) return;
  plat::timerTick().setCollisionHandler(tickCollision);
  plat::timerTick().install(tickHandler);
}

// With a sound device the tick only keeps the clock: the device clocks the record and the
// outputs, at the rate it granted.
void startAudioConverter() {
  installTick();
  // computeTimerDivisors(1000) overwrites task.excitationRate with the clock tick's rate, so the
  // device's rate is saved here and restored below. Recording it in gLastChecked makes the next
  // feasibility check return at once.
  const double rate = task.excitationRate;
  computeTimerDivisors(1000);
  programTimer(0, 3, converter.pitDivisor);
  task.excitationRate = task.sampleRate = rate;
  gLastChecked = task.excitationRate;
}

}  // namespace

void prepareConverter() {
  // Only a valid card on the real ports makes late ticks collisions (set below).
  plat::timerTick().setLateTicksCollide(false);
  if (audioDeviceActive()) {
    normaliseChannelSettings();
    std::string message = initAudioConverter();
    if (converter.cardValid) {
      startAudioConverter();
      return;
    }
    errorBox(message);  // measured as without a card from here on
  }
  normaliseChannelSettings();
  converter.baseAddress = normaliseBaseAddress(family, converter.baseAddress);
  // The test.
  if (converter.measureMode == kNormalni &&
      kPit / converter.pitDivisor / std::max<uint16_t>(converter.tickDivider, 1) !=
          task.excitationRate)
    setExcitationRate(task.excitationRate);
  // A card failure is kept as text and shown after the tick is running; from here on cardValid
  // decides how the rest proceeds.
  std::string message;
  if (converter.cardValid) {
    plat::PortRefusal refusal;
    if (!openCardWindows(refusal)) {
      message = portRefusalBoxText(refusal);
      converter.cardValid = false;
    } else {
      plat::InterruptGuard guard;
      const int result = cardTest(converter.baseAddress);
      if (result != 0) {
        converter.cardValid = false;
        message = cardTestFailureText(result, plat::ioBus().reachesDevices());
      }
    }
  }
  // The extra output card is not used without a valid main card, and the output count is
  // recomputed to match.
  if (!converter.cardValid && converter.extraDaValid) {
    converter.extraDaValid = false;
    applyExtraDaCount();
  }
  installTick();
  plat::timerTick().setLateTicksCollide(converter.cardValid && plat::ioBus().realHardware());
  programTimer(0, 3, converter.pitDivisor);
  task.excitationRate = kPit / converter.pitDivisor / converter.tickDivider;
  if (converter.measureMode == kRychly) task.sampleRate = converter.fastFrequency;
  else if (converter.measureMode == kNormalni) task.sampleRate = task.excitationRate;
  if (!message.empty()) errorBox(message);
  // Comes after the card test and timer setup, since the measured load depends on whether a card
  // takes part. A rate cut to this maximum still has to pass checkFeasibleFrequency, which turns
  // it into divisors and programs the timer.
  converter.maxExcitationRate = measureMaxExcitationRate();
  if (task.excitationRate > converter.maxExcitationRate) {
    errorBox("Systemova frekvence limitovana");
    task.excitationRate = converter.maxExcitationRate;
  }
  checkFeasibleFrequency();
}

void releaseConverterHardware() {
  // A count of 0 means 65536 to the PC timer, its slowest rate of about 18.2 Hz. The tick is
  // removed before the card is reset, so no handler drives the card afterwards.
  programTimer(0, 3, 0);
  if (plat::timerTick().installed()) plat::timerTick().remove();
  releaseAudioConverter();
  if (converter.cardValid && !audioConverterSelected()) {
    plat::InterruptGuard guard;
    cardReset(converter.baseAddress);
    if (family == kFamilyAdab) detail::out(1, 0);
    if (family == kFamilyPca1226) detail::out(2, 0);
  }
  // The system clock is right on its own: nothing to set again.
}

void performConverterAction(int action) {
  normaliseChannelSettings();
  switch (action) {
    case converterOp::settingsDialog: converterSettingsDialog(); break;
    case converterOp::channelInputsDialog: channelInputsDialog(); break;
    case converterOp::summaryBox: measurementSummaryBox(); break;
    case converterOp::parametersDialog: measurementParametersDialog(); break;
    case converterOp::recheckMaxRate: {
      double old = converter.maxExcitationRate;
      converter.maxExcitationRate = measureMaxExcitationRate();
      // The new maximum is stored in any case, but announced only for a change above 1 percent:
      // 1500 to 1510 stays silent, 1500 to 1520 is shown. An old value of 0 or less is announced
      // without dividing by it.
      if (old <= 0 || std::fabs(converter.maxExcitationRate - old) / old > 0.01)
        timedBox(plat::tr("Max. frekvence systemu je nyni ") + fixedText(converter.maxExcitationRate, 12, 3) + " Hz",
                 attr::info, 4);
      break;
    }
    case converterOp::rangeUp: stepRange(task.currentChannel, +1); break;
    case converterOp::rangeDown: stepRange(task.currentChannel, -1); break;
    default: break;
  }
}

namespace {
plat::Keyboard::Hook gSavedHook;
bool gKeyStopInstalled = false;
}  // namespace

void installKeyStop() {
  // A second install would save the stop hook as the previous one and lose the original.
  if (gKeyStopInstalled) return;
  gKeyStopInstalled = true;
  gSavedHook = plat::keyboard().setKeyPressHook([](plat::KeyEvent) {
    runState.runFlag = false;
    return true;  // the key only stops the run
  });
}

void removeKeyStop() {
  if (!gKeyStopInstalled) return;
  gKeyStopInstalled = false;
  plat::keyboard().setKeyPressHook(std::move(gSavedHook));
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  gSavedHook = nullptr;
  // Releases of the swallowed keys never arrived.
  plat::keyboard().setShiftState(plat::keyboard().shiftState() & 0xF0);
}

void bindAcquisitionServices() {
  AcquisitionServices& s = acquisitionServices();
  s.initConverter = prepareConverter;
  s.releaseConverter = releaseConverterHardware;
  s.runMeasurement = runMeasurementSeries;
  s.converterAction = performConverterAction;
  s.describeChannel = describeConverterChannel;
  // The source is chosen at each call, so switching between card and sound device needs no new
  // binding.
  s.readChannelSample = [](int channel) {
    return audioConverterSelected() ? readAudioSample(channel) : readChannelSampleNow(channel);
  };
  s.converterConfigSection = converterRecords;
  setMeasuringModelQuery([] { return converter.measureMode == kNormalni; });
}

void resetAcquisition() {
  // The tick goes first, so that no handler runs while the state it uses is being reset.
  if (plat::timerTick().installed()) plat::timerTick().remove();
  resetConverterSettings();
  resetMeasurementParameters();
  resetRunState();
  resetClockAccumulator();
  resetEmulation();
  driver = DriverState{};
  forgetCheckedFrequency();
  resetMeasurementRun();
  resetAudioConverter();
  gVirtualMax = 1500;
}

}  // namespace merak
