/*
 * Feeds a task channel's samples and the task's settings to the general spectrum routines and
 * reads their result back in the channel's units. computeSpectrum must run first: it fills the
 * shared spectrumResult and notes the channel and rate, which the value, unit and line functions
 * then use. Smoothing changes that same result in place.
 */
#include "processing/channel_spectrum.h"

#include <algorithm>

#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "task/task.h"
#include "ui/progress_pacer.h"

namespace merak {

int16_t spectrumChannel = 1;
double spectrumRate = 500;

namespace {

const ChannelRecord& spectrumRecord() {
  // A remembered number that the table does not accept falls back to channel 1, so the lookup
  // stays inside the table.
  const int ch = ChannelTable::valid(spectrumChannel) ? spectrumChannel : 1;
  return task.channelTable[ch];
}

}  // namespace

void computeSpectrum(int ch, int32_t left, int32_t right) {
  selectViewChannel(ch);
  spectrumChannel = static_cast<int16_t>(ch);
  spectrumRate = task.viewRate;
  const ChannelRecord& rec = task.channelTable[ch];
  SpectrumInput in;
  in.settings = spectrumSettings;
  in.window = task.spectrumWindow;
  in.gainCorrection = task.windowGainCorrection != 0;
  in.weighting = task.weightingFilter;
  in.rms = task.rmsSpectrum != 0;
  in.zeroLevel = rec.zeroLevel;
  in.sensitivity = rec.sensitivity;
  in.fs = task.viewRate;
  // Only the record: samples after it are left-overs of an earlier measurement.
  std::span<const int16_t> samples = channelSamples(ch);
  // The inner max turns a negative count into 0; cast directly, -1 would become a huge size and
  // the whole storage would pass.
  samples = samples.first(std::min<std::size_t>(samples.size(),
                                                static_cast<std::size_t>(std::max(task.viewSampleCount, 0))));
  ProgressPacer pacer([](const std::string& text) {
    if (plat::graphicsOpen()) drawGraphTextAt(0, 0, text, graphTextColour);
  });
  computeSpectrumOf(samples, left, right, in, spectrumResult, [&pacer](const std::string& text) { pacer.show(text); });
  pacer.flush();
}

double spectrumValue(double amplitude) {
  const ChannelRecord& rec = spectrumRecord();
  SpectrumValueContext c;
  c.spectrumKind = spectrumSettings.spectrumKind;
  c.amplitudeAxis = task.amplitudeAxis;
  c.rmsFactor = spectrumResult.rmsFactor;
  c.sensitivity = rec.sensitivity;
  c.dbReference = rec.dbReference;
  c.dbAtReference = rec.dbAtReference;
  c.fs = spectrumRate;
  c.segmentLength = spectrumResult.segmentLength;
  return spectrumValueOf(amplitude, c);
}

std::string spectrumUnitText() {
  return spectrumUnitTextOf(spectrumRecord().unit, spectrumSettings.spectrumKind,
                            task.amplitudeAxis);
}

double lineFrequency(int k) {
  // Without a segment length there are no lines, and the division by it must not be reached.
  if (spectrumResult.segmentLength <= 0) return 0;
  return lineFrequencyOf(k, spectrumResult.segmentLength, spectrumRate);
}

int lineOfFrequency(double f) {
  if (spectrumResult.segmentLength <= 0) return 0;
  return lineOfFrequencyOf(f, spectrumResult.segmentLength, spectrumRate);
}

void smoothSpectrum() { smoothSpectrumOf(spectrumResult); }

}  // namespace merak
