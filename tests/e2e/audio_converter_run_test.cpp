// The program measuring from a sound device as a user does it: merak --card-audio on SDL's disk
// driver, channels added, a waveform generated into an excitation buffer and switched on, a run
// started and the task saved, all through the menus; the files are then checked from outside.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int16_t> readSamples(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

class AudioConverterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/merak-audio-run-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int runWith(const std::string& args) const {
    std::string cmd = "cd '" + dir_ + "' && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN=in.raw " +
                      std::string(MERAK_BINARY) + " " + args + " >log.txt 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string log() const {
    std::ifstream f(dir_ + "log.txt");
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  int runMerak(const std::string& keys) const {
    std::string cmd =
        "cd '" + dir_ +
        "' && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN=in.raw SDL_DISKAUDIOFILE=out.raw " +
        std::string(MERAK_BINARY) + " --card-audio --keys '" + keys + "' kRuNtAvE >log.txt 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dir_;
};

TEST_F(AudioConverterRun, MeasuresTheCaptureFileAndPlaysTheGeneratedWaveform) {
  constexpr int kInputs = 3, kFrames = 6000, kRecord = 1024;
  std::vector<int16_t> in(kInputs * kFrames);
  std::mt19937 gen(20261225);
  std::uniform_int_distribution<int> level(-32768, 32767);
  for (int16_t& v : in) v = static_cast<int16_t>(level(gen));
  {
    std::ofstream f(dir_ + "in.raw", std::ios::binary);
    f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size() * 2));
  }
  const std::string keys =
      "x{Wait-300}"
      "knn{Esc}"               // channels 2 and 3, on inputs 1 and 2
      "f{Up}{Up}{Up}{Up}{Up}"  // the generator on output 0's channel
      "P{Tab}10000{Enter}10000{Enter}{Down}{Down}48{Enter}48{Enter}{Esc}"  // 1 kHz, 10000 levels
      "BV{Esc}{Esc}"                             // the sine filling the buffer
      "mn{Down}{Down}{Down}{Down}{Down}mz{Esc}"  // outputs restart with the run, output 0 on
      "s{Esc}"  // the run: over when the device has delivered, without virtual time passing
      "du{Enter}{Wait-100}";  // the task saved
  ASSERT_EQ(runMerak(keys), 0);

  const std::vector<int16_t> record = readSamples(dir_ + "BASICKON.DAT");
  ASSERT_EQ(record.size(), static_cast<std::size_t>(kInputs * kRecord));
  for (int ch = 0; ch < kInputs; ++ch)
    for (int i = 0; i < kRecord; ++i)
      ASSERT_EQ(record[static_cast<std::size_t>(ch * kRecord + i)],
                in[static_cast<std::size_t>(i * kInputs + ch)])
          << "channel " << ch + 1 << " sample " << i;

  // The excitation buffers as saved: output 0's first, its generated waveform filling it.
  const std::vector<int16_t> buffers = readSamples(dir_ + "BASICKON.DBT");
  ASSERT_GE(buffers.size(), 1024u);
  const std::vector<int16_t> wave(buffers.begin(), buffers.begin() + 1024);
  EXPECT_GT(*std::max_element(wave.begin(), wave.end()), 100) << "a waveform, not silence";

  const std::vector<int16_t> played = readSamples(dir_ + "out.raw");
  // The device may play whole transfers of its own silence (512 frames at 48 kHz) before the
  // stream starts; the sine itself starts at 0.
  std::size_t first = 0;
  while (2 * first + 1 < played.size() && played[2 * first] == 0 && played[2 * first + 1] == 0)
    ++first;
  first -= first % 512;
  ASSERT_GE(played.size(), 2 * (first + kRecord));
  for (std::size_t f = 0; f < kRecord; ++f) {
    ASSERT_EQ(played[2 * (first + f)], wave[f % wave.size()]) << "output 0, frame " << f;
    ASSERT_EQ(played[2 * (first + f) + 1], 0) << "output 1 is off";
  }
}

TEST_F(AudioConverterRun, TheDeviceIsNamedAsTheSystemListsIt) {
  struct Case {
    const char* args;
    int exitCode;
  } cases[] = {
      {"--card-audio 'System audio capture device' --version", 0},
      {"--card-audio='System audio capture device' --version", 0},
      {"--card-audio --version", 0},
      {"--card-audio=nonsense --version", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(runWith(c.args), c.exitCode);
    if (c.exitCode != 0) {
      EXPECT_NE(log().find("(the devices: 'System audio capture device')"), std::string::npos)
          << log();
    }
  }
}

}  // namespace
