// Built without SDL2: no sound devices.
#include "platform/audio/audio_stream.h"

namespace plat {
namespace {

// Keeps no state and answers at once. It defines the same four public functions as the SDL source,
// so a program links only one of the two.
class AbsentAudioStream final : public AudioStream {
 public:
  bool open(const AudioStreamRequest&, std::string& error) override {
    // The one place where a caller of the stream learns the reason.
    error = "this merak was built without SDL2";
    return false;
  }
  int rate() const override { return 0; }
  int inputChannels() const override { return 0; }
  int outputChannels() const override { return 0; }
  int bufferFrames() const override { return 0; }
  void start() override {}
  void close() override {}
  std::size_t readFrames(std::span<int16_t>) override { return 0; }
  std::size_t framesWaiting() const override { return 0; }
  void skipWaiting() override {}
  // Returns without sleeping, so a loop around it gets no pause from here.
  bool waitForFrames(int) override { return false; }
  std::size_t writeFrames(std::span<const int16_t>) override { return 0; }
  std::size_t playbackWaiting() const override { return 0; }
  void finishPlayback() override {}
  uint64_t overruns() const override { return 0; }
  uint64_t underruns() const override { return 0; }
  // Lost from the beginning, so a loop that ends on a lost stream ends here too.
  bool lost() const override { return true; }
};

}  // namespace

std::unique_ptr<AudioStream> makeAudioStream() { return std::make_unique<AbsentAudioStream>(); }
std::vector<std::string> audioCaptureDevices(std::string* error) {
  if (error) *error = "this merak was built without SDL2";
  return {};
}
// Empty is also the SDL version's answer for a device that cannot be opened.
std::vector<int> audioRatesOffered(const std::string&, int) { return {}; }
void shutdownAudio() {}

}  // namespace plat
