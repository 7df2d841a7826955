// The CSV import on arbitrary bytes: it must never crash, and whatever it accepts must leave a
// record that fits the channels' room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "task/csv_exchange.h"
#include "task/task.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace merak;
  static const bool ready = [] {
    if (!reserveSamplePool(1u << 20)) std::abort();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  initialiseTask();
  task.adChannelCount = static_cast<int16_t>(data[0] % 4 + 1);
  layoutSampleStore();
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string detail;
  if (readCsvImportBytes(bytes, &detail) != 0) {
    if (detail.empty() || task.sampleCount != 0) std::abort();
    return 0;
  }
  for (int k = 1; k <= task.adChannelCount; ++k)
    if (task.sampleCount < 1 || task.sampleCount > channelCapacity(k)) std::abort();
  return 0;
}
