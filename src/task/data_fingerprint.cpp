/*
 * Computes a 64-bit value over sample bytes and writes or finds the line of text that stores it.
 * add feeds 32-byte blocks into four lanes and keeps the rest in pending_; value folds the lanes,
 * the rest and the length together. dataStampLine prints the results with their byte counts, and
 * findDataStamp reads them back from the end of a text.
 */
#include "task/data_fingerprint.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <sstream>

namespace merak {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
constexpr std::string_view kKey = "#SUM";

// The low bits of a product depend only on low input bits; the rotation brings the high bits down
// so the next round spreads them too. The result depends on the order of the words.
uint64_t mix(uint64_t lane, uint64_t word) { return std::rotl((lane ^ word) * kMultiplier, 31); }

// Eight bytes of the file as one number, the same on every machine (one load where it can be).
uint64_t loadLittle(const unsigned char* p) {
  uint64_t w = 0;
  // The last byte goes in first and ends up highest: bytes 01 02 followed by six zeros give
  // 0x0201.
  for (int i = 7; i >= 0; --i) w = (w << 8) | p[i];
  return w;
}

// *start is where the returned line begins, so the text before it can be passed in again to get
// the line above.
std::string_view lastLine(std::string_view text, size_t* start) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  size_t at = text.find_last_of('\n');
  *start = at == std::string_view::npos ? 0 : at + 1;
  return text.substr(*start);
}

}  // namespace

void DataFingerprint::block(const unsigned char* p) {
  for (int j = 0; j < 4; ++j) lanes_[j] = mix(lanes_[j], loadLittle(p + 8 * j));
}

// Between calls pendingSize_ stays below 32, since a full buffer is mixed in at once.
void DataFingerprint::add(std::span<const int16_t> samples) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(samples.data());
  size_t n = samples.size_bytes();
  if (n == 0) return;
  total_ += n;
  if constexpr (std::endian::native != std::endian::little) {
    // The file's bytes are little-endian whatever the machine.
    for (int16_t v : samples) {
      const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
      for (unsigned char c : b) {
        pending_[pendingSize_++] = c;
        if (pendingSize_ == sizeof pending_) {
          block(pending_);
          pendingSize_ = 0;
        }
      }
    }
    return;
  }
  if (pendingSize_ > 0) {
    // With 20 bytes waiting and 50 new ones, 12 complete the block, 32 go straight through and 6
    // wait for the next call.
    const size_t take = std::min(n, sizeof pending_ - pendingSize_);
    std::memcpy(pending_ + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    n -= take;
    if (pendingSize_ < sizeof pending_) return;
    block(pending_);
    pendingSize_ = 0;
  }
  for (; n >= sizeof pending_; p += sizeof pending_, n -= sizeof pending_) block(p);
  std::memcpy(pending_, p, n);
  pendingSize_ = n;
}

uint64_t DataFingerprint::value() const {
  // Starting from the length tells real zero samples at the end from the zeros that pad the tail.
  uint64_t h = total_;
  unsigned char tail[32] = {};
  // Works on a copy of the waiting bytes, so more samples can be added after asking for the value.
  std::memcpy(tail, pending_, pendingSize_);
  for (int j = 0; j < 4; ++j) h = mix(h, mix(lanes_[j], loadLittle(tail + 8 * j)));
  h ^= h >> 29;
  return h * kMultiplier;
}

std::string dataStampLine(const DataStamp& s) {
  std::string line(kKey);
  char part[64];
  if (s.hasDat) {
    std::snprintf(part, sizeof part, " DAT %" PRIu64 " %016" PRIx64, s.datBytes, s.datValue);
    line += part;
  }
  if (s.hasDbt) {
    std::snprintf(part, sizeof part, " DBT %" PRIu64 " %016" PRIx64, s.dbtBytes, s.dbtValue);
    line += part;
  }
  return line + "\r\n";
}

DataStamp findDataStamp(std::string_view text) {
  DataStamp s;
  size_t start = 0;
  std::string_view line = lastLine(text, &start);
  // The blank is part of the test, so a longer word that begins with #SUM does not match.
  if (line.size() < kKey.size() + 1 || line.substr(0, kKey.size() + 1) != "#SUM ") return s;
  size_t before = 0;
  if (lastLine(text.substr(0, start), &before).substr(0, 4) != "#END") return s;
  std::istringstream in{std::string(line.substr(kKey.size()))};
  std::string kind;
  uint64_t bytes = 0, value = 0;
  // The byte count is decimal and the value hexadecimal, so the stream must be set back to decimal
  // before the next pair. Unknown kinds are passed over; a malformed number ends the loop and
  // keeps the pairs read so far.
  while (in >> kind >> bytes >> std::hex >> value >> std::dec) {
    if (kind == "DAT") s.hasDat = true, s.datBytes = bytes, s.datValue = value;
    if (kind == "DBT") s.hasDbt = true, s.dbtBytes = bytes, s.dbtValue = value;
  }
  return s;
}

}  // namespace merak
