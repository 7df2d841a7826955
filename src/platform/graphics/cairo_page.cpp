#include "platform/graphics/cairo_page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/drawing_record.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"

namespace plat {

namespace {

void setColour(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Consecutive primitives of one colour and clip go into one path, filled or stroked once.
class PathBatch {
 public:
  explicit PathBatch(cairo_t* cr) : cr_(cr) {}
  ~PathBatch() { flush(); }

  void begin(bool stroke, uint32_t rgb, const DrawOp* clip) {
    ClipKey key = clip ? ClipKey{clip->clipX1, clip->clipY1, clip->clipX2, clip->clipY2} : ClipKey{};
    if (open_ && stroke == stroke_ && rgb == rgb_ && key == clip_) return;
    flush();
    open_ = true;
    stroke_ = stroke;
    rgb_ = rgb;
    if (!(key == clip_)) {
      cairo_reset_clip(cr_);
      if (clip) {
        cairo_rectangle(cr_, key.x1, key.y1, key.x2 - key.x1 + 1, key.y2 - key.y1 + 1);
        cairo_clip(cr_);
      }
      clip_ = key;
    }
  }
  // Ends the batch and any clip it set.
  void unclip() {
    flush();
    if (!(clip_ == ClipKey{})) {
      cairo_reset_clip(cr_);
      clip_ = ClipKey{};
    }
  }
  void flush() {
    if (!open_) return;
    setColour(cr_, rgb_);
    if (stroke_)
      cairo_stroke(cr_);
    else
      cairo_fill(cr_);
    open_ = false;
  }

 private:
  struct ClipKey {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // none
    bool operator==(const ClipKey&) const = default;
  };
  cairo_t* cr_;
  bool open_ = false, stroke_ = false;
  uint32_t rgb_ = 0;
  ClipKey clip_;
};

// Pixel i of a line, as the framebuffer's line walks it: the minor axis rounded to the nearest.
void pixelAt(const DrawOp& op, int i, int& x, int& y) {
  const int dx = op.x1 - op.x0, dy = op.y1 - op.y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t da = std::max(std::abs(xMajor ? dx : dy), 1), db = std::abs(xMajor ? dy : dx);
  const int sa = (xMajor ? dx : dy) >= 0 ? 1 : -1, sb = (xMajor ? dy : dx) >= 0 ? 1 : -1;
  const int minor = sb * static_cast<int>((2 * i * db + da) / (2 * da));
  x = op.x0 + (xMajor ? sa * i : minor);
  y = op.y0 + (xMajor ? minor : sa * i);
}

// Runs of set pattern bits, one bit per step of the major axis, as on the screen.
template <typename Dash>
void forEachDash(const DrawOp& op, int steps, Dash dash) {
  for (int i = 0; i <= steps;) {
    if (!(op.pattern & (0x8000 >> (i & 15)))) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 <= steps && (op.pattern & (0x8000 >> ((j + 1) & 15)))) ++j;
    dash(i, j);
    i = j + 1;
  }
}

// A line as a path: straight ones (and every dash of them) as the rectangles of their pixels, a
// solid slanted one as a stroke between pixel centres, a patterned slanted one pixel by pixel.
// Returns whether the path is to be stroked (else filled).
bool addLinePath(cairo_t* cr, const DrawOp& op) {
  const int steps = std::max(std::abs(op.x1 - op.x0), std::abs(op.y1 - op.y0));
  const bool straight = op.x0 == op.x1 || op.y0 == op.y1;
  if (!straight && op.pattern == 0xFFFF) {
    cairo_move_to(cr, op.x0 + 0.5, op.y0 + 0.5);
    cairo_line_to(cr, op.x1 + 0.5, op.y1 + 0.5);
    return true;
  }
  forEachDash(op, steps, [&](int i, int j) {
    if (!straight) {
      for (int k = i; k <= j; ++k) {
        int x, y;
        pixelAt(op, k, x, y);
        cairo_rectangle(cr, x, y, 1, 1);
      }
      return;
    }
    int ax, ay, bx, by;
    pixelAt(op, i, ax, ay);
    pixelAt(op, j, bx, by);
    cairo_rectangle(cr, std::min(ax, bx), std::min(ay, by), std::abs(bx - ax) + 1, std::abs(by - ay) + 1);
  });
  return false;
}

void drawPatternFill(cairo_t* cr, const DrawOp& op, const Framebuffer& fb) {
  const double x = op.x0, y = op.y0, w = op.x1 - op.x0 + 1, h = op.y1 - op.y0 + 1;
  setColour(cr, fb.palette[op.background & 15]);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) data[r * stride + c] = (op.fillRows[r] & (0x80 >> c)) ? 255 : 0;
  cairo_surface_mark_dirty(mask);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  setColour(cr, fb.palette[op.colour & 15]);
  cairo_mask(cr, pattern);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(mask);
}

// Pixel runs that share no pixel may be painted in any order: each colour's runs are filled as
// one path, so a zoomed page shows no seams between the runs of a character or of a text line.
class RunGroup {
 public:
  RunGroup(cairo_t* cr, const Framebuffer& fb)
      : cr_(cr), fb_(fb), taken_(static_cast<size_t>(fb.width) * fb.height, 0) {}
  ~RunGroup() { flush(); }

  // False when the run shares a pixel with one of the group (flush, then add it again).
  bool add(const DrawOp& op, uint32_t rgb) {
    const int x1 = std::max<int>(op.x0, 0), x2 = std::min<int>(op.x1, fb_.width - 1);
    if (op.y0 < 0 || op.y0 >= fb_.height || x1 > x2) return true;
    const size_t row = static_cast<size_t>(op.y0) * fb_.width;
    for (int x = x1; x <= x2; ++x)
      if (taken_[row + x]) return false;
    for (int x = x1; x <= x2; ++x) taken_[row + x] = 1;
    touched_.push_back({row + x1, row + x2});
    auto it = std::find_if(colours_.begin(), colours_.end(), [&](const auto& c) { return c.first == rgb; });
    if (it == colours_.end()) {
      colours_.push_back({rgb, {}});
      it = colours_.end() - 1;
    }
    it->second.push_back({x1, op.y0, x2 - x1 + 1});
    return true;
  }
  void flush() {
    for (const auto& [rgb, runs] : colours_) {
      for (const Run& r : runs) cairo_rectangle(cr_, r.x, r.y, r.width, 1);
      setColour(cr_, rgb);
      cairo_fill(cr_);
    }
    colours_.clear();
    for (const auto& [from, to] : touched_) std::fill(taken_.begin() + from, taken_.begin() + to + 1, 0);
    touched_.clear();
  }

 private:
  struct Run {
    int x, y, width;
  };
  cairo_t* cr_;
  const Framebuffer& fb_;
  std::vector<uint8_t> taken_;
  std::vector<std::pair<size_t, size_t>> touched_;
  std::vector<std::pair<uint32_t, std::vector<Run>>> colours_;
};

// A drawing that outgrew its record: the framebuffer's pixels, each one a square.
void drawPixels(cairo_t* cr, const Framebuffer& fb) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, fb.width, fb.height);
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      reinterpret_cast<uint32_t*>(data + y * stride)[x] = fb.palette[fb.at(x, y) & 15];
  cairo_surface_mark_dirty(image);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_destroy(image);
}

// Replays the record in screen pixels (user space: one unit per pixel).
void drawScreen(cairo_t* cr) {
  const Framebuffer& fb = video().framebuffer;
  const DrawingRecord& record = screenDrawing();
  if (!record.complete()) {
    drawPixels(cr, fb);
    return;
  }
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  // An XOR primitive still on the screen shows over the background it was drawn on.
  int background = getBkColor();
  PathBatch batch(cr);
  RunGroup runs(cr, fb);
  for (const DrawOp& op : record.ops()) {
    const int colourIndex = (op.xorMode ? (op.colour ^ background) : op.colour) & 15;
    const uint32_t rgb = fb.palette[colourIndex];
    if (op.kind == DrawOp::Kind::run) {
      batch.unclip();  // runs are clipped already
      if (!runs.add(op, rgb)) {
        runs.flush();
        runs.add(op, rgb);
      }
      continue;
    }
    runs.flush();
    switch (op.kind) {
      case DrawOp::Kind::line: {
        const bool slanted = op.x0 != op.x1 && op.y0 != op.y1 && op.pattern == 0xFFFF;
        batch.begin(slanted, rgb, &op);
        addLinePath(cr, op);
        break;
      }
      case DrawOp::Kind::run: break;
      case DrawOp::Kind::fill: {
        const bool solid = std::all_of(op.fillRows.begin(), op.fillRows.end(), [](uint8_t r) { return r == 0xFF; });
        const bool empty = std::all_of(op.fillRows.begin(), op.fillRows.end(), [](uint8_t r) { return r == 0; });
        if (op.x0 == 0 && op.y0 == 0 && op.x1 == fb.width - 1 && op.y1 == fb.height - 1) background = op.background;
        if (solid || empty) {
          batch.begin(false, fb.palette[(solid ? op.colour : op.background) & 15], nullptr);
          cairo_rectangle(cr, op.x0, op.y0, op.x1 - op.x0 + 1, op.y1 - op.y0 + 1);
        } else {
          batch.begin(false, rgb, nullptr);
          batch.flush();
          drawPatternFill(cr, op, fb);
        }
        break;
      }
    }
  }
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool renderVectorPage(VectorPage kind, std::string* bytes) {
  bytes->clear();
  const Framebuffer& fb = video().framebuffer;
  if (fb.width <= 0 || fb.height <= 0) return false;
  cairo_surface_t* surface = kind == VectorPage::pdf
                                 ? cairo_pdf_surface_create_for_stream(appendBytes, bytes, kPageWidthPt, kPageHeightPt)
                                 : cairo_svg_surface_create_for_stream(appendBytes, bytes, kPageWidthPt, kPageHeightPt);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPageWidthPt / fb.width, kPageHeightPt / fb.height);
  drawScreen(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok && !bytes->empty();
}

Image rasteriseScreenDrawing() {
  const Framebuffer& fb = video().framebuffer;
  Image img;
  img.width = fb.width;
  img.height = fb.height;
  img.pixelAspect = fb.pixelAspect;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, fb.width, fb.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  drawScreen(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  img.rgb.resize(static_cast<size_t>(fb.width) * fb.height);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      img.rgb[static_cast<size_t>(y) * fb.width + x] = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
  cairo_surface_destroy(surface);
  return img;
}

}  // namespace plat
