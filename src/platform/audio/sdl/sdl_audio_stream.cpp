// The audio stream on SDL2's audio subsystem (ALSA, PulseAudio, PipeWire, or the disk driver).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/audio/audio_stream.h"

namespace plat {
namespace {

// Tried in turn by audioRatesOffered, which keeps a rate only when the device grants exactly that
// number.
constexpr int kUsualRates[] = {8000,  11025, 16000, 22050,  32000, 44100,
                               48000, 88200, 96000, 176400, 192000};
// Length of both rings: at 48000 frames per second and two channels, 48000 * 2 * 2 = 192000
// samples.
constexpr int kRingSeconds = 2;

bool gAudioUp = false;
// Counts open capture devices; shutdownAudio does nothing while it is above zero.
int gStreamsOpen = 0;
// Keyed by device name and channel count. Only complete probes are stored, and shutdownAudio
// empties it.
std::map<std::pair<std::string, int>, std::vector<int>> gRateCache;

// SDL keeps per-thread state (its error text) and frees it only for the threads it made; a
// thread of ours that calls into SDL frees its own when it ends.
struct SdlThreadState {
  ~SdlThreadState() { SDL_TLSCleanup(); }
};
// The thread_local object is built on a thread's first call and destroyed when that thread ends,
// so repeated calls cost nothing more.
void noteSdlThread() { thread_local SdlThreadState state; }

// Starts the subsystem once and remembers it in gAudioUp. A failed start leaves the flag false, so
// the next call tries again; error may be null.
bool audioUp(std::string* error) {
  noteSdlThread();
  if (gAudioUp) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // The disk driver announces itself on stderr, which a terminal display shares; failures come
  // back through SDL_GetError anyway.
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  gAudioUp = true;
  return true;
}

// Transfers of about 10 ms: short enough for a live view, long enough for a busy machine.
Uint16 transferFrames(int rate) {
  // Doubles from 64 until the transfer lasts at least 10 ms or reaches 4096. At 48000, 256 is too
  // short (25600 < 48000) and 512 is enough, about 10.7 ms; at 8000 the result is 128, which is 16
  // ms.
  Uint16 n = 64;
  while (n < 4096 && n * 100 < rate) n = static_cast<Uint16>(n * 2);
  return n;
}

// SDL takes a null name as the default device. The pointer returned belongs to name and must not
// outlive it.
const char* nameOrDefault(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// Samples in a fixed ring; whole frames go in and out.
class SampleRing {
 public:
  // Sets the capacity and drops the content. The ring has no lock of its own; the stream guards
  // both of its rings with mutex_.
  void reset(std::size_t capacity) {
    data_.assign(capacity, 0);
    head_ = count_ = 0;
  }
  std::size_t size() const { return count_; }
  std::size_t room() const { return data_.size() - count_; }
  // The caller checks room() first: a longer push would overwrite the oldest samples and raise
  // count_ above the capacity. With capacity 8, head_ 6 and count_ 3, the next sample goes to
  // index (6 + 3) % 8 = 1.
  void push(const int16_t* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) data_[(head_ + count_ + i) % data_.size()] = s[i];
    count_ += n;
  }
  // Takes what is there when fewer than n samples wait. The capacity must not be zero, since head_
  // is reduced modulo it even when nothing is taken.
  std::size_t pop(int16_t* s, std::size_t n) {
    n = std::min(n, count_);
    for (std::size_t i = 0; i < n; ++i) s[i] = data_[(head_ + i) % data_.size()];
    head_ = (head_ + n) % data_.size();
    count_ -= n;
    return n;
  }
  void clear() { head_ = count_ = 0; }

 private:
  std::vector<int16_t> data_;
  std::size_t head_ = 0, count_ = 0;
};

class SdlAudioStream final : public AudioStream {
 public:
  ~SdlAudioStream() override { close(); }

  bool open(const AudioStreamRequest& r, std::string& error) override {
    // Reopening releases the earlier devices first, so no callback is running while the fields
    // below change.
    close();
    if (!audioUp(&error)) return false;
    if (r.inputChannels < 1) {
      error = "no input channel";
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = r.rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(r.inputChannels);
    want.samples = transferFrames(r.rate);
    want.callback = &SdlAudioStream::captured;
    want.userdata = this;
    // The device may change the rate and the channel count, so both are read back from have. The
    // format may not change: SDL converts to 16 bits, which captured relies on.
    in_ = SDL_OpenAudioDevice(nameOrDefault(r.captureDevice), 1, &want, &have,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (in_ == 0) {
      error = SDL_GetError();
      return false;
    }
    // Counted before the checks below, because their close() counts it down again.
    ++gStreamsOpen;
    if (have.channels < r.inputChannels) {
      error = "the device has " + std::to_string(have.channels) + " inputs";
      close();
      return false;
    }
    // Set before openPlayback, which asks for the same rate and transfer size.
    rate_ = have.freq;
    inChannels_ = r.inputChannels;
    deviceInChannels_ = have.channels;
    bufferFrames_ = have.samples;
    outChannels_ = 0;
    if (r.outputChannels > 0 && !openPlayback(r, error)) {
      close();
      return false;
    }
    // The devices are still paused, so the rings get their size before a callback uses them.
    // Without playback the second ring is sized for one channel, which keeps its capacity above
    // zero.
    std::lock_guard lock(mutex_);
    captured_.reset(static_cast<std::size_t>(rate_) * kRingSeconds *
                    static_cast<std::size_t>(inChannels_));
    toPlay_.reset(static_cast<std::size_t>(rate_) * kRingSeconds *
                  static_cast<std::size_t>(std::max(outChannels_, 1)));
    overruns_ = underruns_ = 0;
    blocked_ = false;
    playing_ = finishing_ = false;
    return true;
  }

  int rate() const override { return rate_; }
  int inputChannels() const override { return inChannels_; }
  int outputChannels() const override { return outChannels_; }
  int bufferFrames() const override { return bufferFrames_; }

  void start() override {
    {
      // playing_ is set before the devices run, so a shortfall in the first playback transfer
      // already counts. The lock ends before the SDL calls: SDL takes its device lock to unpause,
      // and the callback holds that lock while it waits for mutex_.
      std::lock_guard lock(mutex_);
      playing_ = true;
    }
    if (out_) SDL_PauseAudioDevice(out_, 0);
    if (in_) SDL_PauseAudioDevice(in_, 0);
  }

  // May be called repeatedly, since closed ids become 0. SDL_CloseAudioDevice returns only when
  // the callback is finished, so mutex_ must not be held here. Zero channel counts then make the
  // read and write calls return 0.
  void close() override {
    if (in_) {
      SDL_CloseAudioDevice(in_);
      in_ = 0;
      --gStreamsOpen;
    }
    if (out_) {
      SDL_CloseAudioDevice(out_);
      out_ = 0;
    }
    inChannels_ = outChannels_ = 0;
  }

  std::size_t readFrames(std::span<int16_t> out) override {
    if (inChannels_ == 0) return 0;
    std::lock_guard lock(mutex_);
    // Both divisions round down, so a part frame at the end of out stays unwritten.
    std::size_t frames = std::min(out.size() / static_cast<std::size_t>(inChannels_),
                                  captured_.size() / static_cast<std::size_t>(inChannels_));
    captured_.pop(out.data(), frames * static_cast<std::size_t>(inChannels_));
    return frames;
  }

  std::size_t framesWaiting() const override {
    std::lock_guard lock(mutex_);
    return inChannels_ ? captured_.size() / static_cast<std::size_t>(inChannels_) : 0;
  }

  // Also lifts the block an overrun sets, so this call, or a new open, is what lets capture go on.
  // The overrun count starts again from zero.
  void skipWaiting() override {
    std::lock_guard lock(mutex_);
    captured_.clear();
    blocked_ = false;
    overruns_ = 0;
  }

  bool waitForFrames(int ms) override {
    std::unique_lock lock(mutex_);
    // A blocked stream gets no more frames, so it ends the wait early; the result is then true
    // only if frames from before the overrun remain.
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] {
      return captured_.size() > 0 || blocked_;
    }) && captured_.size() > 0;
  }

  std::size_t writeFrames(std::span<const int16_t> frames) override {
    if (outChannels_ == 0) return 0;
    std::lock_guard lock(mutex_);
    const auto c = static_cast<std::size_t>(outChannels_);
    // Limited by the room left; the caller offers the remaining frames again later.
    std::size_t n = std::min(frames.size() / c, toPlay_.room() / c);
    toPlay_.push(frames.data(), n * c);
    return n;
  }

  std::size_t playbackWaiting() const override {
    std::lock_guard lock(mutex_);
    return outChannels_ ? toPlay_.size() / static_cast<std::size_t>(outChannels_) : 0;
  }

  void finishPlayback() override {
    std::lock_guard lock(mutex_);
    // Stays set until the next open, so later shortfalls are not counted either.
    finishing_ = true;
  }

  uint64_t overruns() const override { return overruns_; }
  uint64_t underruns() const override { return underruns_; }

  // SDL reports an opened device as stopped once it has gone. Ids of 0 are skipped, so a closed
  // stream does not count as lost.
  bool lost() const override {
    if (in_ && SDL_GetAudioDeviceStatus(in_) == SDL_AUDIO_STOPPED) return true;
    return out_ && SDL_GetAudioDeviceStatus(out_) == SDL_AUDIO_STOPPED;
  }

 private:
  bool openPlayback(const AudioStreamRequest& r, std::string& error) {
    // An interface that records and plays under one name plays on its own outputs.
    std::string name;
    // An empty capture name skips the search, and a name without a matching output leaves name
    // empty; both lead to the default output.
    for (int i = 0, n = SDL_GetNumAudioDevices(0); i < n && !r.captureDevice.empty(); ++i)
      if (const char* d = SDL_GetAudioDeviceName(i, 0); d && r.captureDevice == d) name = d;
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(r.outputChannels);
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = &SdlAudioStream::playback;
    want.userdata = this;
    // Same rate and channel count as asked: SDL converts for a device that differs, so the
    // output keeps one frame per captured frame.
    out_ = SDL_OpenAudioDevice(nameOrDefault(name), 0, &want, &have, 0);
    if (out_ == 0) {
      error = SDL_GetError();
      return false;
    }
    outChannels_ = r.outputChannels;
    return true;
  }

  // Runs on SDL's audio thread. len is in bytes: 4096 bytes from a two-channel device are 4096 / 2
  // / 2 = 1024 frames.
  static void captured(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioStream*>(user);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    const auto deviceChannels = static_cast<std::size_t>(self->deviceInChannels_);
    const auto channels = static_cast<std::size_t>(self->inChannels_);
    const std::size_t frames = static_cast<std::size_t>(len) / 2 / deviceChannels;
    {
      std::lock_guard lock(self->mutex_);
      if (self->blocked_) return;
      // A buffer goes in whole or not at all.
      if (self->captured_.room() < frames * channels) {
        // The frames before the lost buffer stay; none after it, so the record has no gap.
        ++self->overruns_;
        self->blocked_ = true;
      } else {
        // Keeps the first channels of a wider device frame: one channel from a stereo device takes
        // samples 0, 2, 4 and so on.
        for (std::size_t f = 0; f < frames; ++f)
          self->captured_.push(s + f * deviceChannels, channels);
      }
    }
    // Also reached after an overrun, so that a waiting reader wakes and sees blocked_.
    self->cv_.notify_all();
  }

  static void playback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioStream*>(user);
    auto* s = reinterpret_cast<int16_t*>(stream);
    const auto n = static_cast<std::size_t>(len) / 2;
    std::lock_guard lock(self->mutex_);
    std::size_t got = self->toPlay_.pop(s, n);
    // SDL does not clear the buffer beforehand, so the part the ring could not fill is set to
    // silence.
    std::fill(s + got, s + n, int16_t{0});
    // Counts short transfers, not missing samples.
    if (got < n && self->playing_ && !self->finishing_) ++self->underruns_;
  }

  SDL_AudioDeviceID in_ = 0, out_ = 0;
  int rate_ = 0, inChannels_ = 0, deviceInChannels_ = 1, outChannels_ = 0, bufferFrames_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  SampleRing captured_, toPlay_;
  // Atomic because overruns() and underruns() read them without the lock.
  std::atomic<uint64_t> overruns_{0}, underruns_{0};
  bool blocked_ = false, playing_ = false, finishing_ = false;
};

// SDL needs a callback here or it would set up its own queue; the probed device is closed without
// being started.
void ignoreSamples(void*, Uint8*, int) {}

// True means only that the device opened; the caller compares granted with the rate it asked for.
bool grants(const std::string& device, int channels, int rate, int* granted) {
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = transferFrames(rate);
  want.callback = ignoreSamples;
  SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(nameOrDefault(device), 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) return false;
  SDL_CloseAudioDevice(id);
  *granted = have.freq;
  return true;
}

}  // namespace

std::unique_ptr<AudioStream> makeAudioStream() { return std::make_unique<SdlAudioStream>(); }

std::vector<std::string> audioCaptureDevices(std::string* error) {
  std::vector<std::string> names;
  if (!audioUp(error)) return names;
  for (int i = 0, n = SDL_GetNumAudioDevices(1); i < n; ++i)
    if (const char* d = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(d);
  return names;
}

std::vector<int> audioRatesOffered(const std::string& device, int channels) {
  auto key = std::make_pair(device, channels);
  if (auto it = gRateCache.find(key); it != gRateCache.end()) return it->second;
  std::vector<int> rates;
  if (!audioUp(nullptr)) return rates;
  for (int r : kUsualRates) {
    int granted = 0;
    // Returned without caching, so a device plugged in later is probed afresh.
    if (!grants(device, channels, r, &granted)) return rates;  // not there at all: ask again later
    if (granted == r) rates.push_back(r);
  }
  for (int i = 0, n = SDL_GetNumAudioDevices(1); i < n; ++i) {
    SDL_AudioSpec preferred{};
    const char* d = SDL_GetAudioDeviceName(i, 1);
    // An empty name takes the preferred rate of the first device listed.
    if (d && (device.empty() ? i == 0 : device == d) &&
        SDL_GetAudioDeviceSpec(i, 1, &preferred) == 0 && preferred.freq > 0)
      rates.push_back(preferred.freq);
  }
  std::sort(rates.begin(), rates.end());
  // unique removes only neighbours, hence the sort; a preferred 48000 that was also granted
  // appears once.
  rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
  gRateCache[key] = rates;
  return rates;
}

void shutdownAudio() {
  if (!gAudioUp || gStreamsOpen > 0) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gAudioUp = false;
  // Devices may differ at the next start, so the rates are probed again.
  gRateCache.clear();
}

}  // namespace plat
