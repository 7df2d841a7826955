// The audio converter: a sound card or USB audio interface measuring through the system's
// audio, its inputs as measured channels (16-bit levels) and its outputs as the excitation
// outputs. The device clocks the record: a run takes the frames of the device's stream, and
// the excitation outputs play one frame for every frame captured.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_stream.h"

namespace merak {

// The capture device chosen, as the system names it ("" the system's default device).
extern std::string audioDeviceName;

// Texts the run and the dialogs show.
inline constexpr const char* kAudioLostText =
    "Zvukove zarizeni odpojeno, dosud namerena data zachovana";
inline constexpr const char* kAudioSilentText = "Zvukove zarizeni nedodava data";
inline constexpr const char* kAudioOpenText = "Zvukove zarizeni nelze otevrit: ";
inline constexpr const char* kAudioDefaultDevice = "vychozi";

// The device's name as the dialog shows it ("vychozi" for the default device).
std::string audioDeviceLabel(const std::string& name);
// "" (the default) first, then the capture devices the system lists.
std::vector<std::string> audioDeviceChoices();
// The rates the chosen device grants for the measured channels (the dialog's choice).
std::vector<int> audioRateChoices();
// The device channel each measured channel reads: its input number.
int audioInputOf(int channel);
// Device inputs a stream needs: the highest input number of a measured channel + 1.
int audioInputsNeeded();

// initConverter for the sound device: opens it once for the rate it grants, which becomes
// sampleRate and excitationRate. Returns "" or the text to show; cardValid tells the result.
std::string initAudioConverter();
// The frequency requested for the sound device becomes the nearest rate it offers.
double audioExcitationRate(double requested);
// Closes the live stream and, when nothing else uses it, the audio subsystem.
void releaseAudioConverter();
// readChannelSample for the sound device: reading a channel again (or channel 1) moves to the
// next frame of the live stream; a reader that falls behind skips to the present.
int16_t readAudioSample(int channel);

// One measurement run on the device's stream. While it lives the timer tick plays no
// excitation: the run plays one output frame for every frame it captures.
class AudioRun {
 public:
  AudioRun();
  ~AudioRun();
  AudioRun(const AudioRun&) = delete;
  AudioRun& operator=(const AudioRun&) = delete;

  // Opens the device (every measured channel's input, the outputs when one is switched on)
  // and starts it; false with failure() set.
  bool start();
  // The trigger on the stream, frame by frame: -1 none defined, 0 triggered (sampling starts
  // with the next frame), 1 the run was stopped.
  int waitForTrigger();
  // The pre-start delay: n frames pass unrecorded.
  void skipFrames(int64_t n);
  // Stores the frames from runState.storeStart on until runState.targetCount, a key, a lost
  // buffer (the collision status) or the device's end (failure()).
  void take(const std::function<void()>& progress);
  // "" or why the device ended the run.
  const std::string& failure() const { return failure_; }

 private:
  bool nextFrame(const int16_t*& frame);
  bool refill();
  void play(std::size_t frames);
  void flushPlayback();
  void finish();

  std::unique_ptr<plat::AudioStream> stream_;
  std::vector<int16_t> chunk_;
  std::size_t chunkFrames_ = 0, chunkNext_ = 0;
  std::vector<int16_t> outFrames_;  // one output frame
  std::vector<int16_t> toPlay_;     // output frames not yet queued on the device
  std::function<void()> savedStep_;
  std::string failure_;
};

// The converter as after start-up (tests).
void resetAudioConverter();
// Lets tests wait less for a silent device (milliseconds of real time).
void setAudioSilenceLimit(int ms);

}  // namespace merak
