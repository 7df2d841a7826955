// The audio stream on SDL's disk driver: the frames of the capture file in order, and the three
// ways a stream can lose frames, each reported and none silent.
#include "platform/audio/audio_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "acquisition/audio_fixture.h"

namespace merak {
namespace {

using Clock = std::chrono::steady_clock;

// Polls every 2 ms because the stream works on a thread of its own. The time limit turns a
// condition that never comes true into a failed test instead of a hang.
template <class F>
bool waitFor(F done, int ms = 3000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Asked once more after the loop, so a condition met during the last sleep still counts. The
  // predicate must therefore bear repeated calls.
  return done();
}

plat::AudioStreamRequest request(int inputs, int outputs, int rate = 8000) {
  plat::AudioStreamRequest r;
  r.rate = rate;
  r.inputChannels = inputs;
  r.outputChannels = outputs;
  return r;
}

// Nothing is read until an overrun is reported, so the ring is full at that moment. Two seconds at
// 8000 frames per second are 16000 frames, well under the bound of 30000.
TEST(AudioStream, AnOverrunKeepsTheFramesBeforeItAndNothingAfter) {
  DiskAudio disk;
  disk.setDelayMs("0");  // the file arrives faster than anyone reads it
  const std::vector<int16_t> file = disk.writeNoise(60000, 2, 7);
  auto stream = plat::makeAudioStream();
  std::string error;
  ASSERT_TRUE(stream->open(request(2, 0), error)) << error;
  EXPECT_EQ(stream->rate(), 8000);
  stream->start();
  ASSERT_TRUE(waitFor([&] { return stream->overruns() > 0; }));
  std::vector<int16_t> got(file.size());
  const std::size_t frames = stream->readFrames(got);
  ASSERT_GT(frames, 0u);
  ASSERT_LT(frames, 30000u) << "the ring holds two seconds, not the whole file";
  // A stereo frame is two interleaved samples, hence frames * 2. Equality from index 0 shows that
  // the oldest frames were kept and not overwritten.
  for (std::size_t i = 0; i < frames * 2; ++i) ASSERT_EQ(got[i], file[i]) << i;
  // Leaves the device time to deliver more; frames accepted now would follow a gap that the reader
  // could not see.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stream->framesWaiting(), 0u)
      << "nothing after the lost buffer joins the frames before it";
  EXPECT_EQ(stream->overruns(), 1u);
  stream->close();
}

// The same 300 frames run out in both cases. Only finishPlayback tells an intended end from a
// writer that came too late.
TEST(AudioStream, PlaybackRunningDryIsAnUnderrunOnlyBeforeItsEnd) {
  struct Case {
    bool finished;
    bool underrun;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    DiskAudio disk;
    disk.writeNoise(8000, 1, 1);
    auto stream = plat::makeAudioStream();
    std::string error;
    ASSERT_TRUE(stream->open(request(1, 2), error)) << error;
    std::vector<int16_t> frames(2 * 300);
    // No sample is zero, since 5000 is not a multiple of 37, so the search for leading silence
    // below stops at the true first sample. The values run from -5000 to 17163 and fit in int16_t.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(i * 37 - 5000);
    EXPECT_EQ(stream->writeFrames(frames), 300u);
    if (c.finished) stream->finishPlayback();
    stream->start();
    ASSERT_TRUE(waitFor([&] { return stream->playbackWaiting() == 0; }));
    // The ring is empty now, but an underrun shows only when the device asks again, so it gets
    // time for further transfers.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(stream->underruns() > 0, c.underrun);
    // Counted in samples, two per frame, and asked for while the stream is still open.
    const auto transfer = static_cast<std::size_t>(2 * stream->bufferFrames());
    stream->close();
    // Before start the device may play whole transfers of its own silence; then the frames.
    std::vector<int16_t> out = disk.played();
    std::size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    // A remainder would mean that silence was put into the same transfer ahead of the first
    // frames.
    EXPECT_EQ(first % transfer, 0u);
    ASSERT_GE(out.size(), first + frames.size());
    EXPECT_TRUE(
        std::equal(frames.begin(), frames.end(), out.begin() + static_cast<std::ptrdiff_t>(first)))
        << "played first, in order";
  }
}

// On Linux /dev/full opens normally and refuses each write for lack of space, so opening succeeds
// and the loss shows only once playback runs.
TEST(AudioStream, AnOutputThatFailsMarksTheStreamLost) {
  DiskAudio disk;
  disk.writeNoise(8000, 1, 1);
  disk.playTo("/dev/full");
  auto stream = plat::makeAudioStream();
  std::string error;
  ASSERT_TRUE(stream->open(request(1, 2), error)) << error;
  EXPECT_FALSE(stream->lost());
  stream->start();
  EXPECT_TRUE(waitFor([&] { return stream->lost(); }));
  stream->close();
}

TEST(AudioStream, TheDiskDriverListsOneCaptureDeviceAndGrantsTheUsualRates) {
  DiskAudio disk;
  std::string error;
  // Must come before writeNoise, which creates the capture file.
  EXPECT_TRUE(plat::audioRatesOffered("", 2).empty()) << "no capture file: the device cannot open";
  disk.writeNoise(100, 2, 3);
  std::vector<std::string> devices = plat::audioCaptureDevices(&error);
  ASSERT_EQ(devices.size(), 1u) << error;
  std::vector<int> rates = plat::audioRatesOffered(devices[0], 2);
  EXPECT_NE(std::find(rates.begin(), rates.end(), 44100), rates.end());
  EXPECT_NE(std::find(rates.begin(), rates.end(), 96000), rates.end());
  EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
  auto stream = plat::makeAudioStream();
  plat::AudioStreamRequest r = request(2, 0);
  // An unknown name has to fail with a message, not fall back to another device.
  r.captureDevice = "no such device";
  EXPECT_FALSE(stream->open(r, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace merak
