/*
 * Keeps the list of primitives that make up the screen, in drawing order, and trims it as drawing
 * goes on: neighbouring pixels grow into runs, a repeated XOR primitive removes its twin, and a
 * fill drops what it covers. New primitives enter through push(), which gives up the whole list
 * once it is full; from then until clear() nothing is recorded.
 */
#include "platform/graphics/drawing_record.h"

#include <algorithm>

namespace plat {

namespace {

// How far back an XOR primitive looks for its twin: a cursor is taken away soon after.
constexpr std::size_t kXorLookBack = 4096;

struct Box {
  int x1, y1, x2, y2;
};

// A line counts only by the part of its bounding box inside its clip. When nothing is left, x1 >
// x2 or y1 > y2, and addLine then records nothing.
Box boxOf(const DrawOp& op) {
  if (op.kind == DrawOp::Kind::line)
    return {std::max<int>(std::min(op.x0, op.x1), op.clipX1), std::max<int>(std::min(op.y0, op.y1), op.clipY1),
            std::min<int>(std::max(op.x0, op.x1), op.clipX2), std::min<int>(std::max(op.y0, op.y1), op.clipY2)};
  if (op.kind == DrawOp::Kind::run) return {op.x0, op.y0, op.x1, op.y0};
  return {op.x0, op.y0, op.x1, op.y1};
}

int16_t s16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

void DrawingRecord::clear() {
  ops_.clear();
  complete_ = true;
}

void DrawingRecord::push(const DrawOp& op) {
  if (!complete_) return;
  if (ops_.size() >= kMaxOps) {
    complete_ = false;
    ops_.clear();
    return;
  }
  ops_.push_back(op);
}

bool DrawingRecord::cancelXor(const DrawOp& op) {
  const std::size_t stop = ops_.size() > kXorLookBack ? ops_.size() - kXorLookBack : 0;
  // Searches from the newest back, so the latest twin goes; the erase keeps the order of the rest.
  for (std::size_t i = ops_.size(); i > stop; --i)
    if (ops_[i - 1] == op) {
      ops_.erase(ops_.begin() + static_cast<std::ptrdiff_t>(i - 1));
      return true;
    }
  return false;
}

void DrawingRecord::addLine(int x0, int y0, int x1, int y1, uint16_t pattern, int colour, bool xorMode, int clipX1,
                            int clipY1, int clipX2, int clipY2) {
  DrawOp op;
  op.kind = DrawOp::Kind::line;
  op.xorMode = xorMode;
  op.colour = static_cast<uint8_t>(colour);
  op.pattern = pattern;
  op.x0 = s16(x0), op.y0 = s16(y0), op.x1 = s16(x1), op.y1 = s16(y1);
  op.clipX1 = s16(clipX1), op.clipY1 = s16(clipY1), op.clipX2 = s16(clipX2), op.clipY2 = s16(clipY2);
  const Box b = boxOf(op);
  if (b.x1 > b.x2 || b.y1 > b.y2) return;
  if (xorMode && cancelXor(op)) return;
  push(op);
}

void DrawingRecord::addPixel(int x, int y, int colour, bool xorMode) {
  if (!xorMode && complete_ && !ops_.empty()) {
    DrawOp& last = ops_.back();
    // Pixels 5, 6 and 7 of one row in one colour become a single run 5..7. XOR pixels stay single,
    // so that each can find its equal in cancelXor().
    if (last.kind == DrawOp::Kind::run && !last.xorMode && last.y0 == y && last.x1 + 1 == x && last.colour == colour) {
      last.x1 = s16(x);
      return;
    }
  }
  DrawOp op;
  op.kind = DrawOp::Kind::run;
  op.xorMode = xorMode;
  op.colour = static_cast<uint8_t>(colour);
  op.x0 = op.x1 = s16(x);
  op.y0 = op.y1 = s16(y);
  if (xorMode && cancelXor(op)) return;
  push(op);
}

void DrawingRecord::addFill(int x1, int y1, int x2, int y2, const std::array<uint8_t, 8>& rows, int colour,
                            int background) {
  // Everything the rectangle covers is gone from the screen.
  std::erase_if(ops_, [&](const DrawOp& op) {
    const Box b = boxOf(op);
    return b.x1 >= x1 && b.x2 <= x2 && b.y1 >= y1 && b.y2 <= y2;
  });
  DrawOp op;
  op.kind = DrawOp::Kind::fill;
  op.colour = static_cast<uint8_t>(colour);
  op.background = static_cast<uint8_t>(background);
  op.x0 = s16(x1), op.y0 = s16(y1), op.x1 = s16(x2), op.y1 = s16(y2);
  op.fillRows = rows;
  push(op);
}

}  // namespace plat
