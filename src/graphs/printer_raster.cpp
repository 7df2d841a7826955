#include "graphs/printer_raster.h"

#include <algorithm>

namespace merak {
namespace {

constexpr std::array<std::array<uint8_t, 16>, 16> makeInkIndex() {
  std::array<std::array<uint8_t, 16>, 16> t{};
  for (int b = 0; b < 16; ++b)
    for (int p = 0; p < 16; ++p) {
      uint8_t ink = 0;  // black, light grey, dark grey and white all print black
      if (p >= 1 && p <= 6) ink = static_cast<uint8_t>(p);
      if (p >= 9 && p <= 14) ink = static_cast<uint8_t>(p - 8);
      t[b][p] = p == b ? 7 : ink;
    }
  return t;
}

}  // namespace

const std::array<std::array<uint8_t, 16>, 16> kInkIndex = makeInkIndex();
const std::array<uint8_t, 8> kInkCode = {8, 6, 5, 4, 3, 2, 1, 0};

uint8_t colourInkCode(int colour, int background) {
  colour &= 15;
  if (colour == background) return kInkCode[7];
  // Off the diagonal every row of the table is the same; take one whose diagonal is elsewhere
  // so that a background outside 0..15 never makes a colour print nothing.
  return kInkCode[kInkIndex[(colour + 1) & 15][colour]];
}

int buildPlaneRow(std::span<const uint8_t> codes, uint8_t mask, std::span<uint8_t> plane) {
  const size_t n = std::min<size_t>(codes.size(), kPclRowPixels);
  const size_t bytes = (n + 7) / 8;
  std::fill_n(plane.begin(), bytes, uint8_t{0});
  for (size_t i = 0; i < n; ++i)
    if (codes[i] & mask) plane[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  int count = 1;
  for (size_t i = bytes; i > 0; --i)
    if (plane[i - 1] != 0) {
      count = static_cast<int>(i);
      break;
    }
  return count;
}

bool compressPlaneRow(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  out.clear();
  const size_t c = data.size();
  if (c < 2) return false;
  // Each run is a header byte and its data: h 0..127 for h + 1 literal bytes, h -2..-127 (as
  // a signed byte) for one byte repeated 1 - h times. `head` is the current run's header.
  size_t head = 0;
  bool repeat = false;
  out.push_back(0);
  out.push_back(data[0]);
  for (size_t i = 1; i < c; ++i) {
    if (out.size() >= c) return false;  // can no longer come out shorter
    const uint8_t v = data[i];
    if (repeat) {
      const int copies = 1 - static_cast<int8_t>(out[head]);
      if (v == out[head + 1] && copies < 128) {
        out[head] = static_cast<uint8_t>(out[head] - 1);
        continue;
      }
    } else {
      const int held = out[head] + 1;
      const size_t end = out.size();
      if (held >= 2 && out[end - 1] == v && out[end - 2] == v) {
        // The literal's last two bytes and v become a run of three.
        out.resize(end - 2);
        if (held == 2)
          out.resize(head);
        else
          out[head] = static_cast<uint8_t>(held - 3);
        head = out.size();
        out.push_back(static_cast<uint8_t>(-2));
        out.push_back(v);
        repeat = true;
        continue;
      }
      if (held < 128) {
        out.push_back(v);
        out[head] = static_cast<uint8_t>(held);
        continue;
      }
    }
    head = out.size();
    out.push_back(0);
    out.push_back(v);
    repeat = false;
  }
  return out.size() < c;
}

}  // namespace merak
