/*
 * Samples the measured channels from a sound device, in two ways that each open a stream of their
 * own. Single readings go through readAudioSample, which keeps a capture-only live stream open
 * between calls and deals out one captured frame to channels read in rising order. A whole record
 * goes through AudioRun: start() closes the live stream and opens the run's own, nextFrame() hands
 * out frames from a chunk that refill() loads, and waitForTrigger(), skipFrames() and take() all
 * consume frames through it. Each frame taken also produces one output frame, which keeps playback
 * in step with the record.
 */
#include "acquisition/audio_converter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "acquisition/card_catalogue.h"
#include "acquisition/emulation.h"
#include "acquisition/measurement_run.h"
#include "acquisition/tick.h"
#include "excitation/excitation_output.h"
#include "platform/clock.h"
#include "platform/language.h"
#include "platform/timer_tick.h"
#include "task/task.h"

namespace merak {

std::string audioDeviceName;

namespace {

// A live reader further behind than this (in seconds) skips to the present.
constexpr double kLiveLag = 0.05;
constexpr int kLiveWaitMs = 200;
// Playback queued ahead of the first captured frame, in seconds: room for the capture side and
// the run to be late (a busy machine) before the outputs run dry.
constexpr double kPlaybackLead = 0.25;

// At 48000 Hz the lead is 0.25 * 48000 = 12000 frames.
std::size_t leadFrames(int rate) {
  return static_cast<std::size_t>(std::lround(kPlaybackLead * rate));
}

std::unique_ptr<plat::AudioStream> gLive;
std::vector<int16_t> gLiveFrame;
// Starts above every valid channel number, so the first read after a close fetches a new frame
// whichever channel it asks for.
int gLastChannelRead = kMaxAdChannels + 1;
// Zero until initAudioConverter has opened the device once; audioExcitationRate relies on that.
int gGrantedRate = 0;
int gSilenceLimitMs = 3000;

int measuredChannels() { return std::clamp<int>(task.adChannelCount, 0, kMaxAdChannels); }

// A rate outside 1000 to 384000 Hz falls back to 48000, so the device is not asked for a rate
// meant for another kind of converter.
int requestedRate() {
  const double f = task.sampleRate;
  return f >= 1000 && f <= 384000 ? static_cast<int>(std::nearbyint(f)) : 48000;
}

plat::AudioStreamRequest requestFor(int outputs) {
  plat::AudioStreamRequest r;
  r.captureDevice = audioDeviceName;
  r.rate = requestedRate();
  r.inputChannels = audioInputsNeeded();
  r.outputChannels = outputs;
  return r;
}

bool someOutputPlays() {
  for (int j = 0; j < std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels); ++j)
    if (daOutputMode[static_cast<std::size_t>(j)].load() != 0) return true;
  return false;
}

void closeLive() {
  if (gLive) gLive->close();
  gLive.reset();
  gLiveFrame.clear();
  gLastChannelRead = kMaxAdChannels + 1;
}

// An open stream is kept only while its input count still fits the channel table; assigning a
// higher input to a channel makes the next call reopen it.
bool openLive() {
  if (gLive && gLive->inputChannels() == audioInputsNeeded()) return true;
  closeLive();
  auto stream = plat::makeAudioStream();
  std::string error;
  if (!stream->open(requestFor(0), error)) return false;
  stream->start();
  gLive = std::move(stream);
  gLiveFrame.assign(static_cast<std::size_t>(gLive->inputChannels()), 0);
  return true;
}

// If no frame arrives in time, or reopening is not needed and nothing is waiting, gLiveFrame keeps
// the previous values. At 48000 Hz a backlog of more than 2400 frames is skipped, so a slow reader
// sees the present signal.
void nextLiveFrame() {
  if (!openLive()) return;
  const auto lag = static_cast<std::size_t>(kLiveLag * gLive->rate());
  if (gLive->overruns() > 0 || gLive->framesWaiting() > lag) gLive->skipWaiting();
  if (gLive->framesWaiting() == 0 && !gLive->waitForFrames(kLiveWaitMs)) return;
  gLive->readFrames(gLiveFrame);
}

}  // namespace

std::string audioDeviceLabel(const std::string& name) {
  return name.empty() ? plat::tr(kAudioDefaultDevice) : name;
}

std::vector<std::string> audioDeviceChoices() {
  std::vector<std::string> choices{""};
  for (const std::string& name : plat::audioCaptureDevices()) choices.push_back(name);
  return choices;
}

std::vector<int> audioRateChoices() {
  return plat::audioRatesOffered(audioDeviceName, audioInputsNeeded());
}

int audioInputOf(int channel) { return inputNumber(task.channelTable[channel].controlWord); }

// Inputs count from 0 and a frame holds every input up to the highest one used: channels on inputs
// 0 and 3 need 4. With no measured channels the result is still 1.
int audioInputsNeeded() {
  int top = 0;
  for (int ch = 1; ch <= measuredChannels(); ++ch) top = std::max(top, audioInputOf(ch));
  return top + 1;
}

// Opens the device briefly just to learn the rate it grants, then writes that rate to both the
// sample and the excitation rate, since one stream clocks both. On failure cardValid is cleared,
// which turns later reads into emulated samples, and the message is returned; an empty string
// means no error.
std::string initAudioConverter() {
  closeLive();
  gGrantedRate = 0;
  if (!converter.cardValid) return "";
  auto stream = plat::makeAudioStream();
  std::string error;
  if (!stream->open(requestFor(0), error)) {
    converter.cardValid = false;
    return plat::tr(kAudioOpenText) + error;
  }
  gGrantedRate = stream->rate();
  stream->close();
  task.sampleRate = task.excitationRate = gGrantedRate;
  std::vector<int> rates = audioRateChoices();
  converter.maxExcitationRate = rates.empty() ? gGrantedRate : std::max(rates.back(), gGrantedRate);
  return "";
}

double audioExcitationRate(double requested) { return gGrantedRate > 0 ? gGrantedRate : requested; }

void releaseAudioConverter() {
  closeLive();
  plat::shutdownAudio();
}

// A channel number not above the last one read starts a new frame: reading 1, 2, 3, 1 takes one
// frame for the first three and another for the last. An input the frame does not have reads as 0.
int16_t readAudioSample(int channel) {
  if (channel < 1 || channel > kMaxAdChannels) return 0;
  if (!converter.cardValid)
    return emulateSample(static_cast<uint8_t>(task.channelTable[channel].controlWord));
  if (channel <= gLastChannelRead || gLiveFrame.empty()) nextLiveFrame();
  gLastChannelRead = channel;
  auto input = static_cast<std::size_t>(audioInputOf(channel));
  return input < gLiveFrame.size() ? gLiveFrame[input] : int16_t{0};
}

// ---- The run ----------------------------------------------------------------------------------

AudioRun::AudioRun() {
  // play() computes the outputs frame by frame during a run, so the ordinary step is replaced by
  // an empty one until the destructor restores it.
  plat::InterruptGuard guard;
  savedStep_ = std::move(excitationStep);
  excitationStep = [] {};
}

AudioRun::~AudioRun() {
  finish();
  plat::InterruptGuard guard;
  excitationStep = std::move(savedStep_);
}

bool AudioRun::start() {
  // A stream of its own, so the record starts now and not with a live view's backlog.
  closeLive();
  stream_ = plat::makeAudioStream();
  // With every output mode at 0 the stream is opened for capture alone, and play() then does
  // nothing.
  const int outputs =
      someOutputPlays() ? std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels) : 0;
  std::string error;
  if (!stream_->open(requestFor(outputs), error)) {
    failure_ = plat::tr(kAudioOpenText) + error;
    stream_.reset();
    return false;
  }
  chunk_.assign(static_cast<std::size_t>(stream_->bufferFrames() * stream_->inputChannels()), 0);
  outFrames_.assign(static_cast<std::size_t>(stream_->outputChannels()), 0);
  // The outputs run ahead of the inputs by a fixed lead, so the device never waits for them.
  play(leadFrames(stream_->rate()));
  flushPlayback();
  stream_->start();
  return true;
}

// Only queues frames in toPlay_; they reach the stream in batches at the next flushPlayback().
void AudioRun::play(std::size_t frames) {
  const std::size_t channels = outFrames_.size();
  if (channels == 0) return;
  for (std::size_t f = 0; f < frames; ++f) {
    nextExcitationFrame(std::span<int16_t>(outFrames_));
    toPlay_.insert(toPlay_.end(), outFrames_.begin(), outFrames_.end());
  }
}

void AudioRun::flushPlayback() {
  if (toPlay_.empty()) return;
  stream_->writeFrames(toPlay_);
  toPlay_.clear();
}

// Loads the next chunk, waiting for it if needed; false means the run is over. Overruns are
// checked only after a read returns nothing, so good frames captured before the gap are still
// recorded. The silence limit counts from the start of this call, so it measures one wait without
// frames and not the length of the run.
bool AudioRun::refill() {
  using Clock = std::chrono::steady_clock;
  const auto since = Clock::now();
  for (;;) {
    if (!runState.runFlag || !stream_) return false;
    // A lost device explains whatever else went missing after it.
    if (stream_->lost()) {
      failure_ = kAudioLostText;
      runState.runFlag = false;
      return false;
    }
    // The outputs missed frames: the record itself is whole, so the run goes on, marked.
    if (stream_->underruns() > 0) runState.runStatus = kRunStatusCollision;
    flushPlayback();
    const std::size_t got = stream_->readFrames(chunk_);
    if (got > 0) {
      chunkFrames_ = got;
      chunkNext_ = 0;
      return true;
    }
    // Every frame before a lost buffer has been taken by now.
    if (stream_->overruns() > 0) {
      tickCollision();
      return false;
    }
    if (Clock::now() - since > std::chrono::milliseconds(gSilenceLimitMs)) {
      failure_ = kAudioSilentText;
      runState.runFlag = false;
      return false;
    }
    stream_->waitForFrames(10);
    // Keys (the stop hook) and the display; the device, not the virtual clock, decides when
    // the run ends.
    plat::clock().idle(plat::clock().now());
  }
}

// The pointer leads into chunk_ and holds only until the next call, which may refill it. With 2
// inputs, frame 3 of the chunk starts at sample 6.
bool AudioRun::nextFrame(const int16_t*& frame) {
  if (chunkNext_ >= chunkFrames_ && !refill()) return false;
  frame = chunk_.data() + chunkNext_ * static_cast<std::size_t>(stream_->inputChannels());
  ++chunkNext_;
  play(1);  // one output frame for every frame taken, so a switch between frames is exact
  return true;
}

// Returns -1 when no usable trigger is set, 0 when it fired and 1 when the frames ended first. It
// fires on a change: a condition already true in the first frame must become false and then true
// again. The triggering frame is consumed, so the next frame taken is the one after it.
int AudioRun::waitForTrigger() {
  if (task.triggerChannel < 1 || task.triggerMode <= 0) return -1;
  if (task.triggerChannel > measuredChannels() || task.triggerMode > 2) return -1;
  const auto input = static_cast<std::size_t>(audioInputOf(task.triggerChannel));
  const int16_t* frame = nullptr;
  if (!nextFrame(frame)) return 1;
  bool held = triggerConditionHolds(frame[input]);
  while (nextFrame(frame)) {
    bool holds = triggerConditionHolds(frame[input]);
    if (holds && !held) return 0;
    held = holds;
  }
  return 1;
}

void AudioRun::skipFrames(int64_t n) {
  const int16_t* frame = nullptr;
  for (int64_t i = 0; i < n && nextFrame(frame); ++i) {
  }
}

void AudioRun::take(const std::function<void()>& progress) {
  std::vector<std::size_t> inputs;
  std::vector<std::span<int16_t>> stores;
  for (int ch = 1; ch <= measuredChannels(); ++ch) {
    inputs.push_back(static_cast<std::size_t>(audioInputOf(ch)));
    stores.push_back(channelSamples(ch));
  }
  const int32_t start = runState.storeStart;
  const int32_t target = runState.targetCount;
  const int16_t* frame = nullptr;
  std::size_t sinceDrawn = 0;
  // The count is tested first, so no frame is consumed beyond the target.
  while (runState.runCount < target && nextFrame(frame)) {
    const int32_t cell = start + runState.runCount;
    if (cell < 0 || cell >= task.maxSamplesPerChannel) break;
    for (std::size_t k = 0; k < stores.size(); ++k)
      if (static_cast<std::size_t>(cell) < stores[k].size())
        stores[k][static_cast<std::size_t>(cell)] = frame[inputs[k]];
    ++runState.runCount;
    if (++sinceDrawn >= chunk_.size()) {
      progress();
      sinceDrawn = 0;
    }
  }
  progress();
}

// A second call finds no stream and returns, so the destructor may call this after an explicit
// finish.
void AudioRun::finish() {
  if (!stream_) return;
  flushPlayback();
  // The frames already queued play out, so the outputs end where the record ends.
  stream_->finishPlayback();
  if (stream_->outputChannels() > 0 && !stream_->lost()) {
    // Waits at most 500 + 250 = 750 ms, so a device that stops playing cannot hold up the end of
    // the run.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(500 + static_cast<int>(1000 * kPlaybackLead));
    while (stream_->playbackWaiting() > 0 && std::chrono::steady_clock::now() < deadline)
      stream_->waitForFrames(5);
  }
  stream_->close();
  stream_.reset();
}

void resetAudioConverter() {
  closeLive();
  audioDeviceName.clear();
  gGrantedRate = 0;
  gSilenceLimitMs = 3000;
}

void setAudioSilenceLimit(int ms) { gSilenceLimitMs = ms; }

}  // namespace merak
