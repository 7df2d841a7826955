// What the screen shows: the text screen or the graphics framebuffer of the current mode.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace plat {

enum class Adapter : uint8_t { cga, ega, vga, herc };
enum class VideoMode : uint8_t { text, graphics };

// An indexed picture of the graphics mode: one byte (colour 0..15) per pixel and the 16 RGB
// colours of the palette.
struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::array<uint32_t, 16> palette{};  // 0xRRGGBB
  // The shape of one pixel on the monitor (width / height), 1.0 for square pixels.
  double pixelAspect = 1.0;

  void resize(int w, int h);
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Video {
  VideoMode mode = VideoMode::text;
  Framebuffer framebuffer;
  // The adapter the graphics library detects (the backend's own, or one emulated on request).
  Adapter adapter = Adapter::vga;

  void touch() { version.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<uint64_t> version{0};
};

Video& video();

// The 16 colours of the text attributes and the default graphics palette.
extern const std::array<uint32_t, 16> kStandardPalette;

}  // namespace plat
