// A sound device as a stream of 16-bit frames: capture from one input device and, optionally,
// playback on an output device, both at one rate. The platform side of the audio converter.
//
// Captured frames wait in a ring until the program takes them; playback frames wait in a ring
// until the device plays them. Nothing is lost silently: a captured buffer the ring cannot take
// is an overrun (the frames before it stay, nothing after it is kept), a playback buffer the
// ring cannot fill is an underrun, and a device the system takes away marks the stream lost.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plat {

struct AudioStreamRequest {
  std::string captureDevice;  // a name as audioCaptureDevices lists it; "" the default device
  int rate = 48000;           // frames per second asked for
  int inputChannels = 1;
  int outputChannels = 0;  // 0: no playback
};

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Opens the devices, paused. On failure returns false with the reason in error.
  virtual bool open(const AudioStreamRequest& request, std::string& error) = 0;
  // The rate the device granted (the one the frames come at).
  virtual int rate() const = 0;
  virtual int inputChannels() const = 0;
  virtual int outputChannels() const = 0;
  // Device frames of one transfer (the latency unit of the device).
  virtual int bufferFrames() const = 0;
  // Both devices start together (the playback ring should hold its first frames already).
  virtual void start() = 0;
  virtual void close() = 0;

  // Takes up to out.size() / inputChannels() whole frames in order; returns the frames taken.
  virtual std::size_t readFrames(std::span<int16_t> out) = 0;
  virtual std::size_t framesWaiting() const = 0;
  // Drops every waiting frame; the stream goes on.
  virtual void skipWaiting() = 0;
  // Waits up to ms milliseconds of real time for a captured frame; true when one waits.
  virtual bool waitForFrames(int ms) = 0;
  // Queues frames for playback (whole frames of outputChannels()); returns the frames taken.
  virtual std::size_t writeFrames(std::span<const int16_t> frames) = 0;
  virtual std::size_t playbackWaiting() const = 0;
  // Playback that runs dry after this is the natural end, not an underrun.
  virtual void finishPlayback() = 0;

  virtual uint64_t overruns() const = 0;
  virtual uint64_t underruns() const = 0;
  // The system took a device away (unplugged, failed).
  virtual bool lost() const = 0;
};

// The stream on the system's sound devices (SDL2's audio subsystem, started on first use).
std::unique_ptr<AudioStream> makeAudioStream();
// Capture devices by name, as the system lists them; an error text when audio cannot start.
std::vector<std::string> audioCaptureDevices(std::string* error = nullptr);
// The rates from a list of usual ones that the capture device grants as asked for, and its own
// preferred rate; empty when the device cannot be opened.
std::vector<int> audioRatesOffered(const std::string& captureDevice, int channels);
// Closes the audio subsystem when no stream uses it (the next use starts it again).
void shutdownAudio();

}  // namespace plat
