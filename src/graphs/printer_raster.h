// The PCL picture data, apart from any device: the colour-to-ink mapping of the colour
// ink-jet, plane rows and their run-length compression (method 2).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace merak {

// Longest screen row a PCL row takes, and the plane row it makes.
constexpr int kPclRowPixels = 1024;
constexpr int kPclPlaneBytes = kPclRowPixels / 8;

// Ink index (0 black .. 6 yellow, 7 none) of screen colour p on background b, both 0..15.
extern const std::array<std::array<uint8_t, 16>, 16> kInkIndex;
// Plane bits (K 8, C 4, M 2, Y 1) of each ink index.
extern const std::array<uint8_t, 8> kInkCode;

// The four-plane code of colour `colour` (taken mod 16) on `background`; 0 when they are equal.
uint8_t colourInkCode(int colour, int background);

// Fills `plane` with the bits of the pixels whose code has `mask` (bit 7 of byte 0 is the first
// pixel) and returns the byte count to send: 1 + the index of the last non-zero byte, at least 1.
// `codes` holds at most kPclRowPixels codes; `plane` has room for (size + 7) / 8 bytes.
int buildPlaneRow(std::span<const uint8_t> codes, uint8_t mask, std::span<uint8_t> plane);

// PCL method 2 of data[0..count-1] into `out` (cleared first). Returns true when the
// compressed form is shorter and should be sent; false when the data go as they are (fewer
// than two bytes, or the coding reached the input's length).
bool compressPlaneRow(std::span<const uint8_t> data, std::vector<uint8_t>& out);

}  // namespace merak
