// A task measured and saved through the menus of the real program (a simulated card, keys typed
// in virtual time), then evaluated by merak eval: the statistics window the same run shows holds
// the numbers eval gives.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "ui/number_text.h"

namespace merak::testing {
namespace {

using MeasuredTask = CliTest;

TEST_F(MeasuredTask, EvalGivesTheNumbersOfTheStatisticsWindow) {
  // Measure (Mereni, Start), save as MER (Disk, Uloz), open the statistics of channel 1.
  ProcessResult run = merak("--lang cs --display headless --card-sim 'PCL_818:sine:500@5,noise:300+1000' --keys "
                            "'x{Wait-500}ms{Wait-4000}{Esc}du" + dir_ + "MER{Enter}{Esc}at' --dump " + dir_ + "shot");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string screen = fileText(dir_ + "shot.txt");
  ASSERT_NE(screen.find("Stredni hodnota"), std::string::npos) << screen;
  ASSERT_TRUE(std::filesystem::exists(dir_ + "MER.DAT"));

  ProcessResult r = merak("eval --what statistics --format csv MER.CFG");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  const std::vector<std::string> header = fields(rows[0]), values = fields(rows[1]);
  auto value = [&](const char* key) {
    return std::stod(values[static_cast<std::size_t>(std::find(header.begin(), header.end(), key) - header.begin())]);
  };
  EXPECT_EQ(value("sample_count"), 1024);
  const std::pair<const char*, const char*> shown[] = {
      {"Stredni hodnota         : ", "mean"}, {"Smerodatna odchylka     : ", "std"},
      {"Efektivni hodnota       : ", "rms"},  {"Maximum                 : ", "max"},
      {"Minimum                 : ", "min"},  {"Koeficient asymetrie    : ", "skewness"},
      {"Koeficient spicatosti   : ", "kurtosis"}};
  for (const auto& [label, key] : shown) {
    const std::size_t at = screen.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    EXPECT_EQ(screen.substr(at + std::string(label).size(), 12), numTextPadded(value(key), 12)) << key;
  }
}

}  // namespace
}  // namespace merak::testing
