// The configuration reader on arbitrary bytes: it must never crash, and whatever it accepts must
// be written back as a text that reads again to the same configuration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "task/task_config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace merak;
  if (size == 0) return 0;
  int daSlots = data[0] % (kMaxDaChannels + 1);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  TaskConfiguration c = captureTaskConfiguration();
  ConfigurationReport report;
  if (parseTaskConfiguration(text, daSlots, c, report) != 0) return 0;
  c.task.adChannelCount = static_cast<int16_t>(c.ad.size());
  c.task.daChannelCount = static_cast<int16_t>(c.da.size());
  std::string again = formatTaskConfiguration(c);
  TaskConfiguration d = captureTaskConfiguration();
  if (parseTaskConfiguration(again, daSlots, d, report) != 0) std::abort();
  if (formatTaskConfiguration(d) != again) std::abort();
  return 0;
}
