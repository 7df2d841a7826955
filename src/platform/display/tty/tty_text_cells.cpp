#include "platform/display/tty/tty_text_cells.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/graphics/glyph_face.h"

namespace plat {
namespace {

// A cell's pixels as bits, row by row from the top, the leftmost pixel of a row lowest:
// 6 x 10 and 8 x 8 both fit 64 bits.
struct Face {
  int width = 0, height = 0;
  uint64_t full = 0;
  std::unordered_map<uint64_t, char32_t> glyphs;
  // the values that row i of some glyph has, one bit a value: most windows fail a row early
  std::array<std::array<uint64_t, 4>, 10> rowValues{};
  bool rowCanBe(int i, unsigned v) const { return (rowValues[i][v >> 6] >> (v & 63)) & 1; }
};

// Blank and solid cells, shades, boxes and block pieces are the drawing's business: a grid
// line or a filled bar must stay where it is, not turn into line characters.
bool drawingCode(unsigned code) {
  return code == 0x00 || code == 0x20 || code == 0xFF || (code >= 0xB0 && code <= 0xDF);
}

uint64_t bitsOf(const uint8_t* rows, int width, int height) {
  uint64_t p = 0;
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j)
      if (rows[i] & (0x80 >> j)) p |= uint64_t{1} << (i * width + j);
  return p;
}

void addGlyph(Face& f, uint64_t bits, char32_t ch) {
  if (bits == 0 || bits == f.full) return;
  f.glyphs.emplace(bits, ch);  // the first code page to claim a shape keeps it
  for (int i = 0; i < f.height; ++i) {
    unsigned v = static_cast<unsigned>(bits >> (i * f.width)) & ((1u << f.width) - 1);
    f.rowValues[i][v >> 6] |= uint64_t{1} << (v & 63);
  }
}

Face makeFace(int width, int height) {
  Face f;
  f.width = width;
  f.height = height;
  int n = width * height;
  f.full = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  return f;
}

const std::vector<Face>& faces() {
  static const std::vector<Face> all = [] {
    std::vector<Face> v;
    Face cell = makeFace(6, 10);
    const CellFace& kam = cellFace(CodePage::kamenicky);
    const CellFace& pc = cellFace(CodePage::cp437);
    // the graph font's own arrangement first
    for (unsigned c = 0; c < 256; ++c)
      if (!drawingCode(c))
        addGlyph(cell, bitsOf(&kam[c * 10], 6, 10),
                 c >= 0x80 && c < 0xB0 ? kamenickyToUnicode(static_cast<uint8_t>(c))
                                       : cp437ToUnicode(static_cast<uint8_t>(c)));
    for (unsigned c = 0x80; c < 0xB0; ++c)
      addGlyph(cell, bitsOf(&pc[c * 10], 6, 10), cp437ToUnicode(static_cast<uint8_t>(c)));
    v.push_back(std::move(cell));
    Face small = makeFace(8, 8);
    const SmallCellFace& eight = eightByEightFace();
    for (unsigned c = 0; c < 256; ++c)
      if (!drawingCode(c)) addGlyph(small, bitsOf(&eight[c * 8], 8, 8), cp437ToUnicode(static_cast<uint8_t>(c)));
    v.push_back(std::move(small));
    return v;
  }();
  return all;
}

bool letterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // accented Latin letters (without the multiplication and division signs) and Greek
  return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x391 && c <= 0x3C9) ||
         c == 0xB5;
}

// Each colour's pixels as one bit vector per row, with a spare word so that any cell's row can
// be read across a word boundary.
class ColourPlanes {
 public:
  explicit ColourPlanes(const Framebuffer& fb) : words_((fb.width + 63) / 64 + 1), height_(fb.height) {
    bits_.assign(static_cast<size_t>(16) * height_ * words_, 0);
    for (int y = 0; y < fb.height; ++y) {
      const uint8_t* row = &fb.pixels[static_cast<size_t>(y) * fb.width];
      for (int x = 0; x < fb.width; ++x)
        word(row[x] & 0x0F, y, x >> 6) |= uint64_t{1} << (x & 63);
    }
  }
  // `width` bits of colour c from (x, y) rightwards
  uint64_t read(int c, int y, int x, int width) const {
    const uint64_t* w = &bits_[(static_cast<size_t>(c) * height_ + y) * words_ + (x >> 6)];
    int s = x & 63;
    uint64_t v = s ? (w[0] >> s) | (w[1] << (64 - s)) : w[0];
    return v & ((uint64_t{1} << width) - 1);
  }

 private:
  uint64_t& word(int c, int y, int w) { return bits_[(static_cast<size_t>(c) * height_ + y) * words_ + w]; }
  int words_, height_;
  std::vector<uint64_t> bits_;
};

// ORs n consecutive entries (a stride apart) of v into the first, by doubling: after it, v[i]
// covers v[i], v[i + stride], ... v[i + (n - 1) stride] of before (entries near the end cover
// what there is).
void orRuns(std::vector<uint16_t>& v, int n, size_t stride) {
  std::vector<uint16_t> single = v;
  int covered = 1;
  // v covers `covered` entries; grow by doubling while that fits, then by the single ones
  while (covered * 2 <= n) {
    size_t step = stride * static_cast<size_t>(covered);
    for (size_t i = 0; i + step < v.size(); ++i) v[i] |= v[i + step];
    covered *= 2;
  }
  for (; covered < n; ++covered) {
    size_t step = stride * static_cast<size_t>(covered);
    for (size_t i = 0; i + step < single.size(); ++i) v[i] |= single[i + step];
  }
}

// The colours under the w x h window at each top-left corner, one bit a colour; only corners
// whose window lies inside the framebuffer are meaningful.
std::vector<uint16_t> windowColours(const Framebuffer& fb, int w, int h) {
  std::vector<uint16_t> m(fb.pixels.size());
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint16_t>(1u << (fb.pixels[i] & 0x0F));
  orRuns(m, w, 1);
  orRuns(m, h, static_cast<size_t>(fb.width));
  return m;
}

struct Match {
  int x, y;
  char32_t ch;
  uint8_t fg, bg;
};

struct Chain {
  FoundText text;
  int glyphs = 0;
};

constexpr int kMaxBlanksInText = 4;

}  // namespace

char32_t kamenickyToUnicode(uint8_t byte) {
  static constexpr char32_t kUpper[48] = {
      U'Č', U'ü', U'é', U'ď', U'ä', U'Ď', U'Ť', U'č', U'ě', U'Ě', U'Ĺ', U'Í', U'ľ', U'ĺ', U'Ä', U'Á',
      U'É', U'ž', U'Ž', U'ô', U'ö', U'Ó', U'ů', U'Ú', U'ý', U'Ö', U'Ü', U'Š', U'Ľ', U'Ý', U'Ř', U'ť',
      U'á', U'í', U'ó', U'ú', U'ň', U'Ň', U'Ů', U'Ô', U'š', U'ř', U'ŕ', U'Ŕ', U'¼', U'§', U'«', U'»'};
  if (byte >= 0x80 && byte < 0xB0) return kUpper[byte - 0x80];
  return cp437ToUnicode(byte);
}

std::vector<FoundText> findFramebufferText(const Framebuffer& fb,
                                           const std::array<uint8_t, 16>& shownAs) {
  std::vector<FoundText> found;
  if (fb.width <= 0 || fb.height <= 0 ||
      fb.pixels.size() != static_cast<size_t>(fb.width) * fb.height)
    return found;
  ColourPlanes planes(fb);
  std::vector<Chain> chains;
  for (const Face& face : faces()) {
    const int fw = face.width, fh = face.height;
    const unsigned rowMask = (1u << fw) - 1;
    if (fb.width < fw || fb.height < fh) continue;
    std::vector<uint16_t> colours = windowColours(fb, fw, fh);
    auto coloursAt = [&](int x, int y) { return colours[static_cast<size_t>(y) * fb.width + x]; };
    std::vector<Match> matches;
    std::unordered_map<int64_t, size_t> at;
    for (int y = 0; y + fh <= fb.height; ++y)
      for (int x = 0; x + fw <= fb.width; ++x) {
        uint16_t m = coloursAt(x, y);
        uint16_t rest = m & (m - 1);  // exactly two colours
        if (!rest || (rest & (rest - 1))) continue;
        int a = std::countr_zero(m), b = std::countr_zero(rest);
        if (shownAs[a] == shownAs[b]) continue;
        // a's pixels as the ink, or as the paper
        bool aInk = true, bInk = true;
        uint64_t p = 0;
        for (int i = 0; i < fh && (aInk || bInk); ++i) {
          unsigned v = static_cast<unsigned>(planes.read(a, y + i, x, fw));
          aInk = aInk && face.rowCanBe(i, v);
          bInk = bInk && face.rowCanBe(i, ~v & rowMask);
          p |= uint64_t{v} << (i * fw);
        }
        auto none = face.glyphs.end();
        auto on = aInk ? face.glyphs.find(p) : none;
        auto off = bInk ? face.glyphs.find(~p & face.full) : none;
        if (on == none && off == none) continue;
        // a shape whose negative is a glyph too: the sparser colour is the ink
        aInk = on != none && (off == none || std::popcount(p) * 2 <= fw * fh);
        Match mt{x, y, aInk ? on->second : off->second, static_cast<uint8_t>(aInk ? a : b),
                 static_cast<uint8_t>(aInk ? b : a)};
        at.emplace(static_cast<int64_t>(y) * fb.width + x, matches.size());
        matches.push_back(mt);
      }
    // matches are in the order of y and x: one not yet taken begins its chain
    std::vector<bool> taken(matches.size(), false);
    auto matchAt = [&](int x, int y) -> long {
      if (x + fw > fb.width) return -1;
      auto it = at.find(static_cast<int64_t>(y) * fb.width + x);
      return it == at.end() ? -1 : static_cast<long>(it->second);
    };
    for (size_t i = 0; i < matches.size(); ++i) {
      if (taken[i]) continue;
      taken[i] = true;
      Chain c;
      c.text.x = matches[i].x;
      c.text.y = matches[i].y;
      c.text.cellWidth = fw;
      c.text.cellHeight = fh;
      c.text.cells.push_back({matches[i].ch, matches[i].fg, matches[i].bg});
      c.glyphs = 1;
      bool letters = letterOrDigit(matches[i].ch);
      int cx = matches[i].x, y = matches[i].y;
      uint8_t bg = matches[i].bg;
      for (;;) {
        long next = -1;
        int blanks = 0;
        for (; blanks <= kMaxBlanksInText; ++blanks) {
          int nx = cx + (blanks + 1) * fw;
          if (nx + fw > fb.width) break;
          next = matchAt(nx, y);
          if (next >= 0 && !taken[static_cast<size_t>(next)]) break;
          next = -1;
          if (coloursAt(nx, y) != (1u << bg)) break;
        }
        if (next < 0) break;
        for (int k = 0; k < blanks; ++k) c.text.cells.push_back({U' ', bg, bg});
        const Match& m = matches[static_cast<size_t>(next)];
        taken[static_cast<size_t>(next)] = true;
        c.text.cells.push_back({m.ch, m.fg, m.bg});
        ++c.glyphs;
        letters = letters || letterOrDigit(m.ch);
        cx = m.x;
        bg = m.bg;
      }
      if (letters) chains.push_back(std::move(c));
    }
  }
  // where shapes overlap, the longer text is the real one (a window across two glyphs can
  // look like a third)
  std::stable_sort(chains.begin(), chains.end(),
                   [](const Chain& a, const Chain& b) { return a.glyphs > b.glyphs; });
  std::vector<uint8_t> owner(fb.pixels.size(), 0);
  for (Chain& c : chains) {
    const FoundText& t = c.text;
    int w = t.cellWidth * static_cast<int>(t.cells.size());
    bool free = true;
    for (int y = t.y; free && y < t.y + t.cellHeight; ++y)
      for (int x = t.x; x < t.x + w; ++x)
        if (owner[static_cast<size_t>(y) * fb.width + x]) {
          free = false;
          break;
        }
    if (!free) continue;
    for (int y = t.y; y < t.y + t.cellHeight; ++y)
      std::fill_n(&owner[static_cast<size_t>(y) * fb.width + t.x], w, 1);
    found.push_back(std::move(c.text));
  }
  std::sort(found.begin(), found.end(), [](const FoundText& a, const FoundText& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  return found;
}

}  // namespace plat
