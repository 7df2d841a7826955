// A fingerprint of the samples of a data file, taken while they are written or read, that the
// configuration file keeps so a data file of another save is known on reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace merak {

class DataFingerprint {
 public:
  // Samples in file order; the value does not depend on how they are cut into pieces.
  void add(std::span<const int16_t> samples);
  uint64_t value() const;
  uint64_t bytes() const { return total_; }

 private:
  void block(const unsigned char* p);
  uint64_t lanes_[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u};
  unsigned char pending_[32] = {};
  size_t pendingSize_ = 0;
  uint64_t total_ = 0;
};

// The stamp line that follows the closing "#END" of a configuration file: readers that look for
// sections pass over it. Parts of a file not written are left out.
struct DataStamp {
  bool hasDat = false, hasDbt = false;
  uint64_t datBytes = 0, datValue = 0, dbtBytes = 0, dbtValue = 0;
};
std::string dataStampLine(const DataStamp& s);  // with its CR LF
// The stamp of a configuration text: its last line, when that follows an "#END" line.
DataStamp findDataStamp(std::string_view text);

}  // namespace merak
