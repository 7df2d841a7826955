// The sound device through SDL's disk audio driver: captured frames come from a file the test
// writes, played frames go to a file the test reads. The real audio path, without a sound card.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio_stream.h"

namespace merak {

class DiskAudio {
 public:
  DiskAudio() {
    char tmpl[] = "/tmp/merak-audio-XXXXXX";
    if (::mkdtemp(tmpl)) dir_ = std::string(tmpl) + "/";
    for (const char* name : kVariables) {
      const char* v = std::getenv(name);
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", inPath().c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", outPath().c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");  // the device's own pace
  }
  ~DiskAudio() {
    plat::shutdownAudio();
    for (std::size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i])
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kVariables[i]);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  std::string inPath() const { return dir_ + "in.raw"; }
  std::string outPath() const { return dir_ + "out.raw"; }

  // Random interleaved frames of `channels` inputs into the capture file; returns them.
  std::vector<int16_t> writeNoise(int frames, int channels, unsigned seed) const {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> level(-32768, 32767);
    std::vector<int16_t> s(static_cast<std::size_t>(frames * channels));
    for (int16_t& v : s) v = static_cast<int16_t>(level(gen));
    write(s);
    return s;
  }
  void write(const std::vector<int16_t>& samples) const {
    std::ofstream f(inPath(), std::ios::binary);
    f.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
  }
  void setDelayMs(const char* ms) const { ::setenv("SDL_DISKAUDIODELAY", ms, 1); }
  void playTo(const std::string& path) const { ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1); }
  std::vector<int16_t> played() const {
    std::ifstream f(outPath(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }

 private:
  static constexpr const char* kVariables[] = {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN",
                                               "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"};
  std::string dir_;
  std::vector<std::optional<std::string>> saved_;
};

}  // namespace merak
