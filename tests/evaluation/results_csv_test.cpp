// The numeric results as CSV tables, read back by Python's csv module: the numbers agree with
// what the block's samples give, and every table states its convention and units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "evaluation/results_csv.h"
#include "processing/fft_spectrum.h"
#include "processing/results_csv.h"
#include "task/conventions.h"
#include "task/task_files_fixture.h"

namespace merak::testing {
namespace {

// Prints "KEY<TAB>VALUE" lines: the convention row, the column units, and the facts asked for.
constexpr const char* kReadScript = R"PY(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
keys = {}
i = 0
while rows[i]:
    keys[rows[i][0]] = rows[i][1:]
    i += 1
columns, units, data = rows[i + 1], rows[i + 2], rows[i + 3:]
print('kind\t' + rows[0][0])
print('convention\t' + keys['convention'][0])
print('units\t' + '|'.join(units))
col = {c: k for k, c in enumerate(columns)}
kind = rows[0][0]
if kind == 'merak statistics':
    for r in data: print(r[0] + '\t' + r[1] + '\t' + r[2])
elif kind == 'merak spectrum':
    best = max(data[1:], key=lambda r: float(r[2]))
    print('peak\t' + best[1] + '\t' + best[2])
elif kind == 'merak histogram':
    print('total\t%d' % sum(int(r[4]) for r in data))
    print('contiguous\t%d' % all(data[k][3] == data[k + 1][1] for k in range(len(data) - 1)))
elif kind == 'merak rainflow':
    amp = {int(r[3]): int(r[5]) for r in data if r[0] == 'amplitudes'}
    sums = {}
    for r in data:
        if r[0] == 'mean x amplitude': sums[int(r[3])] = sums.get(int(r[3]), 0) + int(r[5])
    print('cycles\t%d\t%s' % (sum(amp.values()), keys['cycles counted'][0]))
    print('columns sum\t%d' % (sums == amp))
else:
    for r in data: print(r[0] + '\t' + r[1])
)PY";

std::map<std::string, std::string> readTable(const std::string& path) {
  {
    std::FILE* f = std::fopen("read.py", "w");
    std::fputs(kReadScript, f);
    std::fclose(f);
  }
  std::map<std::string, std::string> out;
  std::FILE* p = ::popen(("/usr/bin/python3 read.py " + path + " 2>&1").c_str(), "r");
  char line[4096];
  while (p && std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    const auto tab = s.find('\t');
    out[s.substr(0, tab)] = tab == std::string::npos ? "" : s.substr(tab + 1);
  }
  if (p) ::pclose(p);
  return out;
}

class ResultsCsv : public TaskFilesTest {
 protected:
  // Channel 1: a sine of amplitude 1000 levels at line 8 of 256 samples; sensitivity 0.01 V.
  void SetUp() override {
    TaskFilesTest::SetUp();
    task.adChannelCount = 1;
    layoutSampleStore();
    task.sampleRate = task.viewRate = 1024;
    ChannelRecord& r = task.channelTable[1];
    r.zeroLevel = 0;
    r.sensitivity = 0.01;
    r.unit = "V";
    r.name = "napeti";
    r.fatigueLimit = 2;  // below the sine, so the life is finite
    for (int32_t i = 0; i < 1024; ++i)
      channelSamples(1)[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(1000 * std::sin(2 * M_PI * 8 * i / 256.0)));
    task.sampleCount = 1024;
    task.dataValid = 1;
    scanChannelExtremes(1);
    selectViewChannel(1);
    spectrumSettings.segmentLengthChoice = 2;  // N = 256
  }
};

TEST_F(ResultsCsv, EveryTableStatesItsConventionAndAgreesWithTheSamples) {
  ASSERT_EQ(writeStatisticsCsv(1, 0, 1023, "stat.csv"), 0);
  ASSERT_EQ(writeSpectrumCsv(1, 0, 1023, "spec.csv"), 0);
  ASSERT_EQ(writeHistogramCsv(1, 0, 1023, "hist.csv"), 0);
  ASSERT_EQ(writeRainflowCsv(1, 0, 1023, "rain.csv"), 0);
  ASSERT_EQ(writeFatigueCsv(1, 0, 1023, Hypothesis::haibach, "life.csv"), 0);
  const struct {
    const char* file;
    Convention topic;
  } files[] = {{"stat.csv", Convention::statistics}, {"spec.csv", Convention::spectrum},
               {"hist.csv", Convention::histogram},  {"rain.csv", Convention::rainflow},
               {"life.csv", Convention::fatigue}};
  std::map<std::string, std::map<std::string, std::string>> t;
  for (const auto& f : files) {
    t[f.file] = readTable(f.file);
    EXPECT_EQ(t[f.file]["convention"], conventionText(f.topic)) << f.file;
  }

  // A sine: mean 0, RMS amplitude / sqrt 2, excess kurtosis -1.5 (of a normal distribution 0).
  double mean = 0, rms = 0, kurtosis = 0;
  ASSERT_EQ(std::sscanf(t["stat.csv"]["mean"].c_str(), "%lf", &mean), 1) << t["stat.csv"]["mean"];
  std::sscanf(t["stat.csv"]["rms"].c_str(), "%lf", &rms);
  std::sscanf(t["stat.csv"]["excess kurtosis"].c_str(), "%lf", &kurtosis);
  EXPECT_NEAR(mean, 0, 1e-3);
  EXPECT_NEAR(rms, 10 / std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(kurtosis, -1.5, 1e-3);
  EXPECT_EQ(t["stat.csv"]["variance"].substr(t["stat.csv"]["variance"].find('\t') + 1), "V^2");

  // Line 8 of 256 at 1024 Hz is 32 Hz, and reads the amplitude 10 V.
  double f = 0, a = 0;
  ASSERT_EQ(std::sscanf(t["spec.csv"]["peak"].c_str(), "%lf\t%lf", &f, &a), 2) << t["spec.csv"]["peak"];
  EXPECT_EQ(f, 32);
  EXPECT_NEAR(a, 10, 0.05);
  EXPECT_EQ(t["spec.csv"]["units"], "|Hz|V");  // several segments: no phase column

  EXPECT_EQ(t["hist.csv"]["total"], "1024");
  EXPECT_EQ(t["hist.csv"]["contiguous"], "1");
  EXPECT_EQ(t["hist.csv"]["units"], "|V|V|V|");

  // Four periods of a sine: whatever the closing, the tables agree with each other and the count.
  const std::string cycles = t["rain.csv"]["cycles"];
  EXPECT_EQ(cycles.substr(0, cycles.find('\t')), cycles.substr(cycles.find('\t') + 1));
  EXPECT_GE(std::stoi(cycles), 4);
  EXPECT_EQ(t["rain.csv"]["columns sum"], "1");

  double duration = 0, damage = 0, life = 0;
  std::sscanf(t["life.csv"]["evaluated duration"].c_str(), "%lf", &duration);
  std::sscanf(t["life.csv"]["damage"].c_str(), "%lf", &damage);
  std::sscanf(t["life.csv"]["life"].c_str(), "%lf", &life);
  EXPECT_EQ(duration, 1.0);
  ASSERT_GT(damage, 0) << t["life.csv"]["damage"];
  EXPECT_DOUBLE_EQ(life, duration / damage);
}

TEST_F(ResultsCsv, BlocksWithoutAResultAreRefused) {
  EXPECT_EQ(writeSpectrumCsv(1, 0, 10, "s.csv"), 100);  // too short for a spectrum
  EXPECT_EQ(writeStatisticsCsv(1, 5, 6, "s.csv"), 100);
  EXPECT_EQ(writeHistogramCsv(2, 0, 100, "s.csv"), 100);  // no such channel
  EXPECT_FALSE(exists("s.csv"));
}

}  // namespace
}  // namespace merak::testing
