// What the graphics library drew since the screen was last cleared, as primitives in screen
// pixels: the second target of every drawing call beside the framebuffer, so that a page can be
// the same drawing as the screen in vectors. Whatever a bar or a clearing covers entirely is
// forgotten, and an XOR primitive drawn again on itself (a cursor taken away) cancels both.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace plat {

struct DrawOp {
  enum class Kind : uint8_t { line, run, fill };
  Kind kind = Kind::line;
  bool xorMode = false;
  uint8_t colour = 0;      // line and run colour, fill foreground
  uint8_t background = 0;  // fill: the colour of the pattern's 0 bits
  uint16_t pattern = 0xFFFF;  // line: bit 15 on the first pixel, one bit per step of the major axis
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // line ends; run x0..x1 on row y0; fill corners
  int16_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;  // lines only: the pixels they may touch
  std::array<uint8_t, 8> fillRows{};  // fill: row y & 7, bit 7 = x & 7 == 0

  bool operator==(const DrawOp&) const = default;
};

class DrawingRecord {
 public:
  // More primitives than any screen needs means a drawing that never clears; the page then
  // shows the framebuffer's pixels instead.
  static constexpr std::size_t kMaxOps = 1u << 19;

  void clear();
  void addLine(int x0, int y0, int x1, int y1, uint16_t pattern, int colour, bool xorMode, int clipX1, int clipY1,
               int clipX2, int clipY2);
  void addPixel(int x, int y, int colour, bool xorMode);
  // An opaque rectangle, already clipped (x1 <= x2, y1 <= y2).
  void addFill(int x1, int y1, int x2, int y2, const std::array<uint8_t, 8>& rows, int colour, int background);

  const std::vector<DrawOp>& ops() const { return ops_; }
  bool complete() const { return complete_; }

 private:
  bool cancelXor(const DrawOp& op);
  void push(const DrawOp& op);

  std::vector<DrawOp> ops_;
  bool complete_ = true;
};

}  // namespace plat
