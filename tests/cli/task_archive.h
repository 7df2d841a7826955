// Task files with deterministic signals, written through the program's own save: the archives
// the subcommand tests and benchmarks work on.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "task/task.h"
#include "task/task_files.h"

namespace merak::testing {

struct ArchiveTask {
  std::string name;
  int channels = 1;
  int32_t samples = 4096;
  double rate = 1000.0;
  uint32_t seed = 1;
};

// Two tones and noise per channel, levels within +-2400, 0.2 MPa per level.
inline int16_t archiveLevel(const ArchiveTask& t, int channel, int32_t i, uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  const double f1 = 40.0 + 10.0 * (t.seed % 7), f2 = 3.0 + channel;
  const double v = 1500 * std::sin(2 * M_PI * f1 * i / t.rate) + 600 * std::sin(2 * M_PI * f2 * i / t.rate + channel) +
                   300.0 * ((noise >> 8) / 16777216.0 - 0.5);
  return static_cast<int16_t>(std::lround(v));
}

// Writes DIR/NAME.CFG and DIR/NAME.DAT; the task in memory is the one written. The pool must
// hold the samples. Returns the I/O code of the save.
inline int writeArchiveTask(const std::string& dir, const ArchiveTask& t) {
  initialiseTask();
  task.adChannelCount = static_cast<int16_t>(t.channels);
  task.sampleRate = t.rate;
  task.taskName = "zkouska " + t.name;
  task.taskRemarks[0] = "archiv";
  for (int k = 1; k <= t.channels; ++k) {
    ChannelRecord& r = task.channelTable[k];
    r.name = "tah " + std::to_string(k);
    r.unit = "MPa";
    r.zeroLevel = 0;
    r.cal1Level = 1;
    r.sensitivity = 0.2;
  }
  layoutSampleStore();
  uint32_t noise = t.seed;
  for (int k = 1; k <= t.channels; ++k) {
    auto s = channelSamples(k);
    for (int32_t i = 0; i < t.samples; ++i) s[static_cast<std::size_t>(i)] = archiveLevel(t, k, i, noise);
  }
  task.sampleCount = t.samples;
  task.dataValid = 1;
  task.blockStart = 0;
  task.blockEnd = t.samples - 1;
  for (int k = 1; k <= t.channels; ++k) scanChannelExtremes(k);
  int error = 0;
  saveTaskComplete(dir + t.name, -1, error);
  return error;
}

}  // namespace merak::testing
