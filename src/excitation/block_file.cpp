/*
 * Converts between a channel's 16-bit samples and files of physical values, in chunks so that the
 * byte buffer stays small however long the run is. Writing goes through levelToPhysical and
 * putValue into a replacement file; reading goes through getValue and combineSample straight into
 * the channel. Both directions cut the range to the samples the channel holds and return the first
 * error met.
 */
#include "excitation/block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <span>
#include <vector>

#include "excitation/waveform_generator.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/devices.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"
#include "task/task.h"

namespace merak {
namespace {

using namespace plat::io;

constexpr std::size_t kChunkValues = 16384;

// Shifting makes the byte order independent of the machine: 1.0f has the bits 3F800000 and is
// stored as 00 00 80 3F.
void putValue(uint8_t* out, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(bits >> (8 * b));
}

float getValue(const uint8_t* in) {
  uint32_t bits = 0;
  for (int b = 0; b < 4; ++b) bits |= uint32_t{in[b]} << (8 * b);
  return std::bit_cast<float>(bits);
}

int writeValues(plat::BlockFile& f, int ch, int32_t first, int32_t last) {
  std::span<const int16_t> samples = channelSamples(ch);
  if (samples.empty() || last < first) return kOk;
  first = std::max<int32_t>(first, 0);
  last = std::min<int32_t>(last, static_cast<int32_t>(samples.size()) - 1);
  ChannelRecord rec = task.channelTable[ch];
  // The record is a copy, so switching the decibels off here leaves the channel's own setting
  // alone.
  rec.decibels = 0;
  std::vector<uint8_t> bytes;
  for (int64_t k = first; k <= last;) {
    const int64_t n = std::min<int64_t>(last - k + 1, kChunkValues);
    bytes.resize(static_cast<std::size_t>(n) * 4);
    for (int64_t i = 0; i < n; ++i)
      putValue(&bytes[static_cast<std::size_t>(i) * 4],
               static_cast<float>(levelToPhysical(rec, samples[static_cast<std::size_t>(k + i)])));
    if (int e = f.write(bytes.data(), bytes.size())) return e;
    k += n;
  }
  return kOk;
}

}  // namespace

int writeBlockFile(const std::string& path, int ch, int32_t first, int32_t last) {
  // The old file stays until a complete new one can take its place.
  return plat::writeFileReplacing(path, [&](plat::BlockFile& f) { return writeValues(f, ch, first, last); });
}

BlockFileRead readBlockFile(const std::string& path, int ch, int32_t first, int32_t room) {
  BlockFileRead result;
  plat::BlockFile f;
  if ((result.error = f.openRead(path, plat::Target::plainFile))) return result;
  uint64_t size = 0;
  if ((result.error = f.size(&size))) {
    f.close();
    return result;
  }
  const uint64_t values = size / 4;
  const int64_t held = static_cast<int64_t>(channelSamples(ch).size()) - first;
  // A negative first leaves no room. With room 100, 40 samples held from first on and 50 values in
  // the file, 40 are read and truncated is set.
  const int64_t fits = first < 0 ? 0 : std::max<int64_t>(0, std::min<int64_t>(room, held));
  result.truncated = values > static_cast<uint64_t>(fits);
  int64_t wanted = std::min<int64_t>(fits, static_cast<int64_t>(std::min<uint64_t>(values, INT64_MAX)));
  std::vector<uint8_t> bytes;
  while (wanted > 0 && !result.error) {
    const int64_t n = std::min<int64_t>(wanted, kChunkValues);
    bytes.resize(static_cast<std::size_t>(n) * 4);
    if ((result.error = f.read(bytes.data(), bytes.size()))) break;
    for (int64_t i = 0; i < n; ++i) {
      const float v = getValue(&bytes[static_cast<std::size_t>(i) * 4]);
      // Values before the bad one stay combined and counted in valuesRead, so a caller has to
      // refresh the channel even after an error.
      if (!std::isfinite(v)) {
        result.error = kBadNumber;
        break;
      }
      combineSample(ch, first + result.valuesRead, v);
      ++result.valuesRead;
    }
    wanted -= n;
  }
  int closed = f.close();
  if (!result.error) result.error = closed;
  return result;
}

}  // namespace merak
