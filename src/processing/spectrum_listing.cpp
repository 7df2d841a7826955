/*
 * Turns the global spectrumResult and task settings into display strings, and keeps the graph
 * ranges and list limits in the shared spectrumListing. An amplitude goes through spectrumValue,
 * which follows task.amplitudeAxis, and is then rounded and formatted as text. List limits are
 * therefore in the units of the current axis, and normaliseListLimits should run before
 * spectrumSelectedListing once the spectrum or the axis has changed. The logarithmic grid and the
 * cursor step depend only on their arguments and their own fields.
 */
#include "processing/spectrum_listing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/language.h"
#include "processing/channel_spectrum.h"
#include "processing/spectrum_windows.h"
#include "task/task.h"
#include "text/number_text.h"
#include "task/task_texts.h"

namespace merak {

SpectrumListingState spectrumListing;

void initSpectrumScreenSettings() { spectrumListing = {}; }

namespace {

const SpectrumResult& result() { return spectrumResult; }
// Falls back to channel 1 when spectrumChannel is not valid. The sign is dropped because
// setNormRange uses the result as an amplitude.
double absSensitivity() {
  const int ch = ChannelTable::valid(spectrumChannel) ? spectrumChannel : 1;
  return std::fabs(task.channelTable[ch].sensitivity);
}
// One line past the last stored one, whose index is lineCount - 1.
double topFrequency() { return lineFrequency(result().lineCount); }

}  // namespace

void setFullFrequencyRange() {
  spectrumListing.spectrumRange.frequencyFrom = task.frequencyAxisLog ? lineFrequency(1) : 0.0;
  spectrumListing.spectrumRange.frequencyTo = topFrequency();
  // With a single line on a logarithmic axis both ends are lineFrequency(1), so the range is
  // widened to 1 Hz. The negated test also catches NaN.
  if (!(spectrumListing.spectrumRange.frequencyTo > spectrumListing.spectrumRange.frequencyFrom))
    spectrumListing.spectrumRange.frequencyTo = spectrumListing.spectrumRange.frequencyFrom + 1;
}

void setNormRange() {
  const double max = result().maxAmplitude, s = absSensitivity();
  double from = 0, to = 0;
  // Axis 1 takes its margins as factors and axis 2, in dB, as 12 added on each side. The default
  // leaves room below zero: a peak shown as 5 gives -1 to 10.
  switch (task.amplitudeAxis) {
    case 1:
      from = spectrumValue(s) / 2;
      to = spectrumValue(3 * max);
      break;
    case 2:
      from = spectrumValue(s) - 12;
      to = spectrumValue(max) + 12;
      break;
    default:
      from = -0.2 * spectrumValue(max);
      to = 2 * spectrumValue(max);
      break;
  }
  // A spectrum of zeros still needs a range to draw in.
  if (!(to > from)) to = task.amplitudeAxis == 1 ? from * 10 : from + 1;
  // Needed when axis 1 starts at 0: ten times 0 is still 0, so the range becomes 0 to 1.
  if (!(to > from)) to = from + 1;
  spectrumListing.spectrumRange.valueFrom = from;
  spectrumListing.spectrumRange.valueTo = to;
  spectrumListing.spectrumRange.phaseFrom = -180;
  spectrumListing.spectrumRange.phaseTo = 180;
}

// spectrumValue reads the axis from task, so the setting is switched to 0 for this one call and
// put back. A return added in between would leave the whole screen on the linear axis.
double linearSpectrumValue(double amplitude) {
  const int16_t axis = task.amplitudeAxis;
  task.amplitudeAxis = 0;
  const double v = spectrumValue(amplitude);
  task.amplitudeAxis = axis;
  return v;
}

std::string linearSpectrumUnitText() {
  const int16_t axis = task.amplitudeAxis;
  task.amplitudeAxis = 0;
  std::string t = spectrumUnitText();
  task.amplitudeAxis = axis;
  return t;
}

std::vector<std::string> spectrumReadoutLines(int line, bool withPhase) {
  const SpectrumResult& r = result();
  // Only the array index is clamped; the number and frequency shown are those of the line passed
  // in. The inner max keeps the bounds in order when lineCount is 0, and the empty checks below
  // then give 0.
  const auto k = static_cast<std::size_t>(std::clamp<int>(line, 0, std::max(r.lineCount - 1, 0)));
  std::vector<std::string> lines{
      plat::tr("Spektr.cara ") + intText(line, 1), fixedText(roundToDigits(lineFrequency(line), 4), 10, 3) + " Hz",
      numTextPadded(roundToDigits(spectrumValue(r.lineAmplitude.empty() ? 0 : r.lineAmplitude[k]), 4), 10) + " " +
          spectrumUnitText()};
  if (withPhase) lines.push_back(fixedText(r.linePhase.empty() ? 0 : r.linePhase[k], 10, 3) + " deg.");
  return lines;
}

// The value is printed as given, so the caller passes it already converted for the current axis.
std::vector<std::string> zoomReadoutLines(int line, double frequency, double value) {
  return {plat::tr(" Zoom:  sp.c.") + intText(line, 1), " X:" + fixedText(roundToDigits(frequency, 4), 10, 3) + " Hz",
          " Y: " + numText(value, 10) + " " + spectrumUnitText()};
}

std::string spectrumPrintLine(int line, bool withPhase) {
  const SpectrumResult& r = result();
  const auto k = static_cast<std::size_t>(std::clamp<int>(line, 0, std::max(r.lineCount - 1, 0)));
  const double a = r.lineAmplitude.empty() ? 0 : r.lineAmplitude[k];
  std::string t = "Spec: " + numTextPadded(roundToDigits(lineFrequency(line), 5), 10) + " " +
                  numTextPadded(roundToDigits(spectrumValue(a), 5), 10) + " " +
                  alignText(spectrumUnitText(), 10, 2) + " ";
  if (withPhase)
    t += numTextPadded(roundToDigits(r.linePhase.empty() ? 0 : r.linePhase[k], 5), 10) + " " +
         alignText("deg", 10, 2) + " ";
  return t;
}

std::string spectrumChannelTitle(int ch, int32_t first, int32_t last) {
  const ChannelRecord& rec = task.channelTable[ch];
  std::string t = channelLabel(ch) + "  " + blockText(first, last, spectrumRate) + " ";
  // The reference has to go through the linear helper, since spectrumValue would give it in dB
  // here.
  if (task.amplitudeAxis == 2)
    t += numText(rec.dbAtReference, 8) + " dB = " + numText(linearSpectrumValue(rec.dbReference), 10) + " " +
         linearSpectrumUnitText();
  static const char* const kFilters[] = {"", "  Filt.A", "  Filt.B", "  Filt.C"};
  // Clamped to stay inside the four names: a setting of 5 shows as filter C.
  t += kFilters[std::clamp<int>(task.weightingFilter, 0, 3)];
  return t;
}

std::string spectrumKindTitle() {
  const SpectrumResult& r = result();
  std::string t;
  switch (spectrumSettings.spectrumKind) {
    case 1: t = plat::tr("Vykonove spektrum "); break;
    case 2: t = plat::tr("Vykon.spektr.hustota "); break;
    default: t = plat::tr(task.rmsSpectrum ? "RMS spektrum " : "Amplitudove spektrum "); break;
  }
  t += plat::tr(" - prumer z ") + intText(r.segmentCount, 1);
  if (spectrumSettings.centreSegments == 2) t += plat::tr(" centr.");
  t += plat::tr(" spekt. po ") + intText(r.segmentLength, 1) + plat::tr(" vzorcich.");
  return t;
}

std::string spectrumProcessingTitle() {
  const int window = std::clamp<int>(task.spectrumWindow, 0, 10);
  std::string t = " " + intText(result().smoothingDone, 1) + plat::tr("x vyhlazeno, ") + plat::tr(windowName(window)) + plat::tr(" okenko");
  // Window 0 never gets the gain note, even with the correction switched on.
  if (task.windowGainCorrection && window != 0) t += plat::tr(", zesileno");
  return t;
}

std::vector<std::string> spectrumProtocolHeader(int ch) {
  const ChannelRecord& rec = task.channelTable[ch];
  const double fs = spectrumRate;
  std::vector<std::string> lines{plat::tr("Uloha:  ") + task.taskDir + task.taskFileName + "  >  " +
                                 task.taskName};
  for (const auto& remark : task.taskRemarks) lines.push_back("REM    :" + remark);
  lines.push_back(plat::tr("Kanal   ") + padRight(channelLabel(ch), 37));
  for (const std::string* remark : {&rec.remark1, &rec.remark2, &rec.remark3}) lines.push_back("REM    :" + *remark);
  // The end sample is not counted in the duration: samples 2000 to 7000 at 1000 Hz give 5 sec.
  lines.push_back(plat::tr("Oblast: vzorky  # ") + intText(task.blockStart, 1) + plat::tr(" az ") + intText(task.blockEnd, 1) + " = " +
                  numText(roundToDigits((task.blockEnd - task.blockStart) / fs, 4), 10) + " sec.");
  lines.push_back(plat::tr("Frekvence  : ") + numText(roundToDigits(fs, 5), 10) + " Hz");
  lines.push_back(numText(rec.dbAtReference, 8) + " dB = " + numText(linearSpectrumValue(rec.dbReference), 10) + " " +
                  linearSpectrumUnitText());
  lines.push_back(spectrumKindTitle());
  lines.push_back(spectrumProcessingTitle());
  return lines;
}

// Reads lineAmplitude without an empty check, so it must hold at least lineCount values.
std::vector<std::string> spectrumFixedListing() {
  const SpectrumResult& r = result();
  std::vector<std::string> lines{plat::tr("Cislo,Frekvence[Hz],Hodnota[") + spectrumUnitText() + "]", ""};
  for (int k = 0; k < r.lineCount; ++k)
    lines.push_back(intText(k, 1) + "," + autoTextTrimmed(roundToDigits(lineFrequency(k), 5), 10) + "," +
                    autoTextTrimmed(roundToDigits(spectrumValue(r.lineAmplitude[static_cast<std::size_t>(k)]), 5), 11));
  return lines;
}

void normaliseListLimits() {
  const double fmax = topFrequency();
  if (!(spectrumListing.listFrom >= 0 && spectrumListing.listFrom <= fmax))
    spectrumListing.listFrom = 0;
  if (!(spectrumListing.listTo <= fmax)) spectrumListing.listTo = fmax;
  // Comes after both limits are fitted to the spectrum, so that it compares final values: 6000 to
  // 4000 becomes 4000 to 4000.
  if (spectrumListing.listFrom > spectrumListing.listTo)
    spectrumListing.listFrom = spectrumListing.listTo;
  // The value of zero amplitude on the current axis is the lowest useful threshold.
  const double floor = spectrumValue(0);
  if (!(spectrumListing.listAbove >= floor)) spectrumListing.listAbove = floor;
}

std::vector<std::string> spectrumSelectedListing() {
  const SpectrumResult& r = result();
  std::vector<std::string> lines;
  const std::string unit = spectrumUnitText();
  for (int k = 0; k < r.lineCount; ++k) {
    const double f = lineFrequency(k);
    const double v = spectrumValue(r.lineAmplitude[static_cast<std::size_t>(k)]);
    // The frequency limits are inclusive but the value limit is strict, so with listAbove at its
    // floor lines of zero amplitude are left out.
    if (spectrumListing.listFrom <= f && f <= spectrumListing.listTo &&
        v > spectrumListing.listAbove)
      lines.push_back(numTextPadded(f, 10) + ",[hz]," + numTextPadded(v, 10) + "," + unit);
  }
  return lines;
}

// For a frequency axis from 30 to 500 with d = 400 the multipliers are 1.5, 2, 5 and 7, and the
// result is 50, 70, 100, 150, 200, 500.
std::vector<double> logGridValues(double lo, double hi, double d, bool frequencyAxis) {
  std::vector<double> values;
  if (!(lo > 0) || !(hi > lo)) return values;
  // Thresholds of the tiers: x3 alone, then x2 and x5 in place of it, then the added tiers.
  const double t3 = frequencyAxis ? 80 : 70, t25 = frequencyAxis ? 200 : 150;
  const double tiers[3] = {frequencyAxis ? 350.0 : 250.0, frequencyAxis ? 600.0 : 400.0,
                           frequencyAxis ? 900.0 : 800.0};
  std::vector<double> inner;
  if (d > t25) {
    inner = {2, 5};
  } else if (d > t3) {
    inner = {3};
  }
  const std::initializer_list<double> added[3] = {{1.5, 7}, {1.2, 4, 8}, {1.1, 6, 9}};
  for (int i = 0; i < 3; ++i)
    if (d > tiers[i])
      for (double m : added[i]) inner.push_back(m);
  // The tiers append out of order (2, 5, 1.5, 7), and the values must come out ascending.
  std::sort(inner.begin(), inner.end());
  double p = frequencyAxis ? 1E-10 : 1E-20;
  while (10 * p < lo && p < 1E300) p *= 10;
  // Repeated multiplication by 10 gathers rounding error; without this margin a decade lying
  // exactly on lo or hi could be lost.
  const double tolerance = 1 + 1E-9;
  // Starts at most one decade below lo, so that multiples such as 50 are found when lo is 30. The
  // 1E300 bound ends the loop before p overflows.
  for (; p <= hi * tolerance && p < 1E300; p *= 10) {
    if (p >= lo / tolerance) values.push_back(p);
    for (double m : inner) {
      const double v = p * m;
      if (v >= lo / tolerance && v <= hi * tolerance) values.push_back(v);
    }
  }
  return values;
}

int CursorStep::move(int dx, bool fresh) {
  // The product is zero on the first move and after a zero dx, and negative on a reversal; each
  // restarts the step.
  if (fresh || dx * previousDx <= 0) step = 1;
  previousDx = dx;
  // Taken before the step doubles, so a held key moves 1, 2, 4, 8, 16, 32, 32 lines for dx = 1.
  const int lines = dx * step;
  if (step < 32) step *= 2;
  return lines;
}

}  // namespace merak
