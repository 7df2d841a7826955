/*
 * Holds the sixteen standard colours, sizes and clears the indexed picture, and hands out the one
 * screen state, built on first use.
 */
#include "platform/video.h"

namespace plat {

const std::array<uint32_t, 16> kStandardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void Framebuffer::resize(int w, int h) {
  width = w;
  height = h;
  pixels.assign(static_cast<size_t>(w) * h, 0);
}

Video& video() {
  static Video v;
  return v;
}

}  // namespace plat
