/*
 * Applies filter operations to the task's 16-bit samples within a session. openFilterSession fits
 * the block and the frequency settings to the channel, runFilterOperation may then run many times,
 * and closeFilterSession rescans the channels marked in s.touched. Decimations take a path of
 * their own over whole records and change the task's rates and length; the others work on the
 * block, channel by channel, as Butterworth filters that may refuse, calibration-changing
 * operations or plain reshaping. Parameters are read from the task at the time of the call, so a
 * setting changed between operations takes effect at the next one.
 */
#include "processing/filter_operations.h"

#include <algorithm>
#include <vector>

#include "processing/butterworth.h"
#include "processing/moving_filters.h"
#include "processing/signal_repair.h"
#include "processing/statistics.h"

namespace merak {

// 0 filters the session's channel, 1 the measured channels 1..adChannelCount. Decimation doesn't
// look at it.
int16_t filterAllChannels = 0;

void initFilterSettings() { filterAllChannels = 0; }

namespace {

// Channel numbers start at kFirstChannelIndex; the bits of s.touched start at 0.
std::size_t slot(int ch) { return static_cast<std::size_t>(ch - kFirstChannelIndex); }

// The channels an operation over the block works on. "Komplet" means the measured channels;
// opened for an excitation channel, whose block and rate are its own, only that channel.
std::vector<int> blockChannels(const FilterSession& s) {
  std::vector<int> channels;
  if (filterAllChannels == 1 && s.channel >= 1)
    for (int ch = 1; ch <= task.adChannelCount; ++ch) channels.push_back(ch);
  else
    channels.push_back(s.channel);
  return channels;
}

// The block of ch as a span, or empty when the channel's samples do not reach its end.
std::span<int16_t> recordOf(int ch, int32_t right) {
  std::span<int16_t> samples = channelSamples(ch);
  // right is the index of the last sample, so a block ending at 999 needs at least 1000 samples.
  // The caller skips a channel that comes back empty.
  if (right < 0 || static_cast<int64_t>(samples.size()) <= right) return {};
  return samples;
}

// Takes the measured channels over their whole length, whatever the block or the scope setting,
// because they share one sample count and one rate and must be shortened together.
FilterStatus decimateAll(FilterSession& s, DecimationKind kind, const ProgressFn& progress) {
  const int factor = task.summationWidth;
  // A width of 1 would merge nothing, so the record and the rates stay as they are.
  if (factor < 2) return FilterStatus::done;
  for (int ch = 1; ch <= task.adChannelCount; ++ch) {
    std::span<int16_t> samples = channelSamples(ch);
    const int32_t count = std::min<int32_t>(task.sampleCount, static_cast<int32_t>(samples.size()));
    decimate(samples, count, factor, kind, channelLevelScale(ch), progress);
    s.touched.set(slot(ch));
  }
  // Integer division drops an incomplete last group: 1000 samples by 3 leave 333.
  task.sampleCount /= factor;
  // The comparison needs the old sampleRate, so it has to stand before that rate is divided.
  if (task.excitationRate == task.sampleRate) task.excitationRate /= factor;
  task.sampleRate /= factor;
  task.viewRate /= factor;
  selectViewChannel(s.channel);
  // Read after the channel is selected again, so later filters in this session use the rate now in
  // force.
  s.fs = task.viewRate;
  // Later operations of the same menu must not reach past the shortened record.
  if (s.channel >= 1) s.right = std::min(s.right, task.sampleCount - 1);
  task.taskModified = true;
  return FilterStatus::done;
}

}  // namespace

FilterSession openFilterSession(int channel, int32_t left, int32_t right) {
  FilterSession s;
  s.channel = channel;
  selectViewChannel(channel);
  s.fs = task.viewRate;
  const int32_t n = task.viewSampleCount;
  // With no samples both edges become 0.
  if (n <= 0) {
    left = right = 0;
  } else {
    // The right edge is mended first, then the order is tested. With n = 1000, the block
    // 1200..1500 becomes 1200..999, is found reversed and turns into the whole record 0..999. A
    // negative left edge alone just moves to 0.
    if (right >= n || right < 0) right = n - 1;
    if (right < left) {
      left = 0;
      right = n - 1;
    }
    if (left < 0) left = 0;
  }
  s.left = left;
  s.right = right;
  // Without a sample rate there is nothing to limit against; the settings are kept.
  if (s.fs > 0) {
    // At fs = 500 the cap is 245 Hz. The task's own setting is changed, and the flag lets the menu
    // tell the user; raising a negative value to 0 sets no flag.
    if (task.filterFrequency > 0.49 * s.fs) {
      task.filterFrequency = 0.49 * s.fs;
      s.frequencyLimited = true;
    } else if (task.filterFrequency < 0) {
      task.filterFrequency = 0;
    }
    // Half of the band: 0.24 fs here equals the full width of 0.48 fs that the form accepts as its
    // bound.
    if (task.bandHalfWidth > 0.24 * s.fs) {
      task.bandHalfWidth = 0.24 * s.fs;
      s.bandLimited = true;
    } else if (task.bandHalfWidth < 0) {
      task.bandHalfWidth = 0;
    }
  }
  return s;
}

namespace {

// One channel's samples, with the block the operation works on.
struct ChannelBlock {
  // block views the elements left..right of samples in the same memory, so writing through either
  // changes the record.
  std::span<int16_t> samples, block;
  int32_t left, right;
  // A reference into the task's channel table: a calibration stored through it stays after the
  // operation, even though the ChannelBlock itself is passed as const.
  ChannelRecord& rec;
  LevelScale scale;
};

bool isButterworth(FilterOperation op) {
  return op == FilterOperation::butterworthLowPass || op == FilterOperation::butterworthHighPass ||
         op == FilterOperation::butterworthBandPass || op == FilterOperation::butterworthBandStop;
}

FilterOutcome runButterworth(FilterOperation op, const ChannelBlock& c, double fs,
                             const ProgressFn& progress) {
  // These filters get the block alone, while the other operations get the whole record with its
  // edges. The default stands for band stop, as the caller lets just the four Butterworth
  // operations through.
  switch (op) {
    case FilterOperation::butterworthLowPass:
      return butterworthLowPass(c.block, c.scale, fs, task.filterFrequency, task.butterworthOrder,
                                progress);
    case FilterOperation::butterworthHighPass:
      return butterworthHighPass(c.block, c.scale, fs, task.filterFrequency, task.butterworthOrder,
                                 progress);
    case FilterOperation::butterworthBandPass:
      return butterworthBandPass(c.block, c.scale, fs, task.filterFrequency, task.bandHalfWidth,
                                 task.butterworthOrder, progress);
    default:
      return butterworthBandStop(c.block, c.scale, fs, task.filterFrequency, task.bandHalfWidth,
                                 task.butterworthOrder, progress);
  }
}

// Integration and differentiation change the channel's calibration with its samples; false when
// the result has no range to scale to, and the channel is left as it was.
bool rescaleChannel(FilterOperation op, const ChannelBlock& c, double fs,
                    const ProgressFn& progress) {
  // The operation works on a copy of the calibration, which goes back to the channel after the
  // range check. Samples and calibration have to change together, or the physical values would be
  // wrong.
  LinearCalibration cal{c.rec.zeroLevel, c.rec.sensitivity};
  RescaleOutcome r = op == FilterOperation::integrate
                         ? integrateBlock(c.samples, c.left, c.right, fs, cal, progress)
                         : differentiateBlock(c.samples, c.left, c.right, fs, cal, progress);
  if (r == RescaleOutcome::zeroRange) return false;
  c.rec.zeroLevel = cal.zeroLevel;
  c.rec.sensitivity = cal.sensitivity;
  return true;
}

// The operations that change the samples in place and cannot refuse.
void reshapeSamples(FilterOperation op, const ChannelBlock& c, const ProgressFn& progress) {
  const auto samples = c.samples;
  const int32_t left = c.left, right = c.right;
  switch (op) {
    case FilterOperation::nearNyquistLowPass:
      nearNyquistLowPass(samples, left, right, c.scale, progress);
      break;
    case FilterOperation::summationLowPass:
      summationLowPass(samples, left, right, task.summationWidth, c.scale, progress);
      break;
    case FilterOperation::summationHighPass:
      summationHighPass(samples, left, right, task.summationWidth, c.scale, progress);
      break;
    case FilterOperation::movingAverage:
      movingAverage(samples, left, right, task.summationWidth, c.scale, progress);
      break;
    case FilterOperation::movingDifference:
      movingDifference(samples, left, right, task.summationWidth, c.scale, progress);
      break;
    case FilterOperation::movingStdDeviation:
      movingStdDeviation(samples, left, right, task.summationWidth, c.rec.zeroLevel, progress);
      break;
    case FilterOperation::centre:
      centreBlock(samples, left, right, c.scale, progress);
      break;
    case FilterOperation::removeDrift:
      removeDrift(samples, left, right, progress);
      break;
    case FilterOperation::repairDropOuts:
      // Uses the channel's own trigger levels, so with several channels the levels differ from one
      // to the next.
      repairDropOuts(samples, left, right, c.rec.trigger0Level, c.rec.trigger1Level, progress);
      break;
    case FilterOperation::compressOutliers:
      compressOutliers(samples, left, right, task.outlierWidth, c.scale, progress);
      break;
    case FilterOperation::rescaleOutlierRuns:
      // Depends on two settings at once, the outlier width and the summation width.
      rescaleOutlierRuns(samples, left, right, task.outlierWidth, task.summationWidth, c.scale,
                         progress);
      break;
    // Butterworth, integration, differentiation and decimation are dispatched before this
    // function. A new operation without a case here would leave the samples alone yet still be
    // marked as touched.
    default:
      break;
  }
}

}  // namespace

FilterStatus runFilterOperation(FilterSession& s, FilterOperation op, const ProgressFn& progress) {
  // Decimations go first because they don't use the block, so the usable test below doesn't apply
  // to them.
  switch (op) {
    case FilterOperation::decimateByMean:
      return decimateAll(s, DecimationKind::mean, progress);
    case FilterOperation::decimateByMaximum:
      return decimateAll(s, DecimationKind::maximum, progress);
    case FilterOperation::decimateByMinimum:
      return decimateAll(s, DecimationKind::minimum, progress);
    default:
      break;
  }
  if (!s.usable()) return FilterStatus::done;
  const int32_t left = s.left, right = s.right;
  FilterStatus result = FilterStatus::done;
  for (int ch : blockChannels(s)) {
    std::span<int16_t> samples = recordOf(ch, right);
    if (samples.empty()) continue;
    // Both edges belong to the block, hence the + 1: 100..199 is 100 samples.
    const ChannelBlock c{samples,
                         samples.subspan(static_cast<std::size_t>(left),
                                         static_cast<std::size_t>(right - left) + 1),
                         left, right, task.channelTable[ch], channelLevelScale(ch)};
    FilterOutcome outcome = FilterOutcome::done;
    if (isButterworth(op)) {
      outcome = runButterworth(op, c, s.fs, progress);
    } else if (op == FilterOperation::integrate || op == FilterOperation::differentiate) {
      if (!rescaleChannel(op, c, s.fs, progress)) {
        // One channel without range doesn't stop the rest. The status is kept and returned at the
        // end, even when other channels were changed.
        result = FilterStatus::zeroRange;
        continue;
      }
    } else {
      reshapeSamples(op, c, progress);
    }
    // The settings are the same for every channel: a refusal refuses the whole operation before
    // any samples change.
    if (outcome == FilterOutcome::refusedFrequency) return FilterStatus::refusedFrequency;
    if (outcome == FilterOutcome::refusedBand) return FilterStatus::refusedBand;
    // Reached after a change, not after a refusal or a zero range, so closing rescans no channel
    // that was left alone.
    s.touched.set(slot(ch));
    task.taskModified = true;
  }
  return result;
}

std::string filterStatusText(FilterStatus status) {
  switch (status) {
    case FilterStatus::refusedFrequency:
      return " Frekvence filtru musi byt vetsi nez nula.";
    case FilterStatus::refusedBand:
      return " Sirka pasma filtru musi byt vetsi nez nula.";
    case FilterStatus::zeroRange:
      return " Signal ma nulovy rozsah, kanal nezmenen.";
    default:
      return "";
  }
}

// To be called once, after the last operation. Channels not marked in s.touched are passed over,
// and the session's channel is selected again at the end.
void closeFilterSession(const FilterSession& s) {
  for (int ch = kFirstChannelIndex; ch < kTemplateIndex; ++ch) {
    if (!s.touched.test(slot(ch))) continue;
    int32_t hi = 0, lo = 0;
    // Cut to the record as it is now: a decimation has shortened it.
    scanRangeExtremes(ch, s.left, s.right, hi, lo);
  }
  selectViewChannel(s.channel);
}

}  // namespace merak
