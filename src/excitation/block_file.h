// Block files: the physical values of a run of samples as 32-bit little-endian IEEE reals, one
// per sample, without a header (the dB presentation is off for the values).
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// Writes samples first..last of ch (cut to the samples the channel holds). An existing file is
// replaced only by a complete new one. Returns the I/O result code.
int writeBlockFile(const std::string& path, int ch, int32_t first, int32_t last);

struct BlockFileRead {
  int error = 0;           // I/O result code; a value that is no finite number gives 106
  int32_t valuesRead = 0;  // combined into the samples from `first` on
  bool truncated = false;  // the file held more values than there was room for
};

// Combines (combineSample) the file's values into ch from `first` on, at most `room` of them.
// Whatever the file holds, nothing outside the channel's samples is touched; a trailing
// fragment of less than 4 bytes is ignored.
BlockFileRead readBlockFile(const std::string& path, int ch, int32_t first, int32_t room);

}  // namespace merak
