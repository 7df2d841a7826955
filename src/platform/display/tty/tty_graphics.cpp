#include "platform/display/tty/tty_graphics.h"

#include "platform/display/tty/tty_text_cells.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace plat {
namespace {

void appendNumber(std::string& out, long n) { out += std::to_string(n); }

std::string base64(const unsigned char* data, size_t n) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kDigits[v & 63] : '=';
  }
  return out;
}

// The source pixel range [first, last) under target step i of n over a length of `size`.
std::pair<int, int> sourceSpan(int i, int n, int size) {
  int a = static_cast<int>(static_cast<long long>(i) * size / n);
  int b = static_cast<int>(static_cast<long long>(i + 1) * size / n);
  return {a, std::max(b, a + 1)};
}

// Where framebuffer pixels fall among the cells of the character art.
struct CellGrid {
  int fbWidth, fbHeight, dotsWidth, dotsHeight, dotCols, dotRows, x0, cols, rows;
  int col(int px) const {
    return x0 + static_cast<int>(static_cast<long long>(px) * dotsWidth / fbWidth) / dotCols;
  }
  int row(int py) const {
    return static_cast<int>(static_cast<long long>(py) * dotsHeight / fbHeight) / dotRows;
  }
};

struct PlacedCell {
  int col, row;
  TermCell cell;
};
// A glyph cell shown as a character: its pixels are no longer dots.
struct ErasedCell {
  int x, y, width, height;
  uint8_t colour;
};
struct TextPlacement {
  std::vector<PlacedCell> cells;
  // blanks beside the words, shown over dots: a label never runs into the drawing
  std::vector<PlacedCell> margins;
  std::vector<ErasedCell> erased;
};

// A word of a found text: cells [first, first + count) of it, none blank.
struct Word {
  const FoundText* text;
  int first, count;
  int desired;  // the column it would start at
};

// Words are a few columns apart at most: the terminal cells are wider than the font's, so a
// text needs more cells than its pixels cover. Each word starts where its pixels do while there
// is room; where there is none, words close up to one blank between them, held inside the
// columns [0, cols). False when they do not fit in one row.
bool packWords(const std::vector<Word>& words, size_t first, size_t last, int cols,
               std::vector<int>& start) {
  int end = -1;
  for (size_t k = first; k < last; ++k) {
    start[k] = std::max(words[k].desired, k == first ? 0 : end + 1);
    end = start[k] + words[k].count;
  }
  if (end > cols) {
    int limit = cols;
    for (size_t k = last; k-- > first;) {
      start[k] = std::min(start[k], limit - words[k].count);
      limit = start[k] - 1;
    }
  }
  return start[first] >= 0;
}

// The texts on one pixel row, laid out in cells: word k starts at column start[k] of the line's
// row piece(k), a line wider than the terminal wrapped at its blanks onto the rows below.
struct TextLine {
  std::vector<Word> words;
  std::vector<int> start;
  std::vector<size_t> pieceStart;  // the first word of each row, then words.size()
  int row = 0;                      // the cell row its pixels fall into
  int order = 0;                    // lines of a lower order choose their rows first
  int fromEdge = 0;                 // pixels to the nearer of the top and bottom edges
  bool upFirst = false;             // a moved line looks above before below
  int piece(size_t k) const {
    return static_cast<int>(std::upper_bound(pieceStart.begin(), pieceStart.end(), k) -
                            pieceStart.begin()) - 1;
  }
  int rowsNeeded() const { return static_cast<int>(pieceStart.size()) - 1; }
};

// The words of one text, a word wider than the terminal in pieces of its width.
void addWords(const FoundText& t, const CellGrid& grid, std::vector<Word>& words) {
  const int n = static_cast<int>(t.cells.size());
  for (int k = 0; k < n;) {
    if (t.cells[static_cast<size_t>(k)].ch == U' ') {
      ++k;
      continue;
    }
    int e = k;
    while (e < n && t.cells[static_cast<size_t>(e)].ch != U' ') ++e;
    for (int p = k; p < e; p += grid.cols) {
      int count = std::min(grid.cols, e - p);
      int x = t.x + p * t.cellWidth;
      int c0 = grid.col(x), c1 = grid.col(x + count * t.cellWidth - 1);
      words.push_back({&t, p, count, c0 - std::max(0, count - (c1 - c0 + 1)) / 2});
    }
    k = e;
  }
}

// A text longer than this is a sentence about the graph, not a label at its place.
constexpr int kLabelCells = 20;

// The menu line and the status line hold the screen's keys: they choose their rows first,
// then the labels of the axes and the curves, which belong where they are drawn, then the
// sentences, which can be read anywhere. Keys and sentences are moved away from the nearer
// edge, those nearest it first, so that lines moved keep their order; a label is moved down
// first, so that the numbers of an axis down the side are not pushed up one after the other.
int lineOrder(const std::vector<FoundText>& texts, size_t first, size_t last, int fbHeight) {
  const FoundText& t = texts[first];
  if (t.y <= 2 || t.y + t.cellHeight >= fbHeight - 2) return 0;
  for (size_t i = first; i < last; ++i)
    if (static_cast<int>(texts[i].cells.size()) > kLabelCells) return 2;
  return 1;
}

std::vector<TextLine> textLines(const std::vector<FoundText>& texts, const CellGrid& grid) {
  std::vector<TextLine> lines;
  for (size_t i = 0; i < texts.size();) {
    size_t j = i;
    TextLine line;
    for (; j < texts.size() && texts[j].y == texts[i].y; ++j) addWords(texts[j], grid, line.words);
    line.row = std::clamp(grid.row(texts[i].y + texts[i].cellHeight / 2), 0, grid.rows - 1);
    line.order = lineOrder(texts, i, j, grid.fbHeight);
    int below = grid.fbHeight - texts[i].y - texts[i].cellHeight;
    line.fromEdge = line.order == 1 ? texts[i].y : std::min(texts[i].y, below);
    line.upFirst = line.order != 1 && below < texts[i].y;
    i = j;
    line.start.resize(line.words.size());
    for (size_t k = 0; k < line.words.size();) {
      size_t e = k + 1;
      int width = line.words[k].count;
      while (e < line.words.size() && width + 1 + line.words[e].count <= grid.cols)
        width += 1 + line.words[e++].count;
      packWords(line.words, k, e, grid.cols, line.start);  // fits: at most cols wide
      line.pieceStart.push_back(k);
      k = e;
    }
    line.pieceStart.push_back(line.words.size());
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
    return a.order != b.order ? a.order < b.order : a.fromEdge < b.fromEdge;
  });
  return lines;
}

// Texts shown as characters in the cells their pixels fall into. A line keeps its words
// together: where its cells are taken by a line placed before it, it goes to the nearest rows
// above or below that are free, a wrapped line at the bottom growing upwards; only a line that
// finds no free rows anywhere stays dots.
TextPlacement placeText(const std::vector<FoundText>& texts, const CellGrid& grid,
                        const std::array<uint8_t, 16>& colourOf) {
  TextPlacement out;
  const int cols = grid.cols, rows = grid.rows;
  std::vector<bool> taken(static_cast<size_t>(cols) * rows, false);
  auto isFree = [&](int row, int from, int to) {  // columns [from, to) and a blank either side
    if (row < 0 || row >= rows) return false;
    for (int c = std::max(from - 1, 0); c < std::min(to + 1, cols); ++c)
      if (taken[static_cast<size_t>(row) * cols + c]) return false;
    return true;
  };
  auto put = [&](int row, int col, TermCell cell) {
    taken[static_cast<size_t>(row) * cols + col] = true;
    out.cells.push_back({col, row, cell});
  };
  auto showWord = [&](const Word& w, int row, int col) {
    const FoundText& t = *w.text;
    for (int k = 0; k < w.count; ++k) {
      const FoundCell& c = t.cells[static_cast<size_t>(w.first + k)];
      put(row, col + k, TermCell{c.ch, colourOf[c.fg], colourOf[c.bg]});
      out.erased.push_back({t.x + (w.first + k) * t.cellWidth, t.y, t.cellWidth, t.cellHeight, c.bg});
    }
    uint8_t before = colourOf[t.cells[static_cast<size_t>(w.first)].bg];
    uint8_t after = colourOf[t.cells[static_cast<size_t>(w.first + w.count - 1)].bg];
    if (col > 0) out.margins.push_back({col - 1, row, TermCell{U' ', before, before}});
    if (col + w.count < cols) out.margins.push_back({col + w.count, row, TermCell{U' ', after, after}});
  };
  auto fitsAt = [&](const TextLine& line, int top) {
    for (size_t k = 0; k < line.words.size(); ++k)
      if (!isFree(top + line.piece(k), line.start[k], line.start[k] + line.words[k].count)) return false;
    return true;
  };
  // sentences moved off the edges keep their order: rows [above, below) lie between the last
  // ones moved up and down
  int above = rows, below = 0;
  // labels keep their order down each column: an axis pushed down by a line above it is not
  // passed by its own next number
  std::vector<int> labelBottom(static_cast<size_t>(cols), -1);
  auto belowLabels = [&](const TextLine& line, int top) {
    for (size_t k = 0; k < line.words.size(); ++k)
      for (int c = line.start[k]; c < line.start[k] + line.words[k].count; ++c)
        if (top + line.piece(k) <= labelBottom[static_cast<size_t>(c)]) return false;
    return true;
  };

  for (const TextLine& line : textLines(texts, grid)) {
    int top = -1;
    for (int d = 0; d < rows && top < 0; ++d)
      for (int r : {line.row + (line.upFirst ? -d : d), line.row + (line.upFirst ? d : -d)}) {
        bool outOfOrder = line.order == 2 ? (line.upFirst ? r + line.rowsNeeded() > above : r < below)
                                          : line.order == 1 && !belowLabels(line, r);
        if (top < 0 && !outOfOrder && fitsAt(line, r)) top = r;
      }
    if (top < 0) continue;
    if (line.order == 2 && line.upFirst) above = std::min(above, top);
    if (line.order == 2 && !line.upFirst) below = std::max(below, top + line.rowsNeeded());
    // the menu and status lines keep their rows to themselves
    if (line.order == 0)
      std::fill_n(taken.begin() + static_cast<long>(top) * cols, static_cast<long>(line.rowsNeeded()) * cols, true);
    const auto& words = line.words;
    for (size_t k = 0; k < words.size(); ++k) {
      int r = top + line.piece(k);
      showWord(words[k], r, line.start[k]);
      if (line.order == 1)
        std::fill_n(labelBottom.begin() + line.start[k], words[k].count, r);
      // the blanks between two words of one text keep its colour
      if (k + 1 < words.size() && line.piece(k + 1) == line.piece(k) && words[k + 1].text == words[k].text) {
        const FoundCell& blank = words[k].text->cells[static_cast<size_t>(words[k].first + words[k].count)];
        for (int c = line.start[k] + words[k].count; c < line.start[k + 1]; ++c)
          put(r, c, TermCell{U' ', colourOf[blank.fg], colourOf[blank.bg]});
      }
    }
  }
  return out;
}

}  // namespace

PictureSize fitFourByThree(int width, int height, double pixelAspect) {
  if (width <= 0 || height <= 0 || pixelAspect <= 0) return {};
  PictureSize s;
  if (width * pixelAspect * 3 > height * 4.0) {
    s.height = height;
    s.width = static_cast<int>(std::lround(height * 4.0 / 3.0 / pixelAspect));
  } else {
    s.width = width;
    s.height = static_cast<int>(std::lround(width * pixelAspect * 3.0 / 4.0));
  }
  s.width = std::clamp(s.width, 1, width);
  s.height = std::clamp(s.height, 1, height);
  return s;
}

uint8_t nearestTextColour(uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    uint32_t p = kStandardPalette[i];
    long dr = static_cast<long>((rgb >> 16) & 0xFF) - static_cast<long>((p >> 16) & 0xFF);
    long dg = static_cast<long>((rgb >> 8) & 0xFF) - static_cast<long>((p >> 8) & 0xFF);
    long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(p & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

std::string sixelPicture(const Framebuffer& fb, int width, int height) {
  std::string out;
  if (fb.width <= 0 || fb.height <= 0 || width <= 0 || height <= 0) return out;
  std::vector<int> srcX(width);
  for (int x = 0; x < width; ++x) srcX[x] = static_cast<int>(static_cast<long long>(x) * fb.width / width);
  // P2 = 1: no background fill, every pixel is written by its own colour below
  out += "\x1bP0;1;0q\"1;1;";
  appendNumber(out, width);
  out += ';';
  appendNumber(out, height);
  for (int i = 0; i < 16; ++i) {
    uint32_t c = fb.palette[i];
    out += '#';
    appendNumber(out, i);
    out += ";2;";
    appendNumber(out, (((c >> 16) & 0xFF) * 100 + 127) / 255);
    out += ';';
    appendNumber(out, (((c >> 8) & 0xFF) * 100 + 127) / 255);
    out += ';';
    appendNumber(out, ((c & 0xFF) * 100 + 127) / 255);
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 6);
  std::vector<uint8_t> bits(width);
  for (int band = 0; band < height; band += 6) {
    int lines = std::min(6, height - band);
    std::array<bool, 16> used{};
    for (int k = 0; k < lines; ++k) {
      int sy = static_cast<int>(static_cast<long long>(band + k) * fb.height / height);
      for (int x = 0; x < width; ++x) {
        uint8_t c = fb.at(srcX[x], sy) & 0x0F;
        row[static_cast<size_t>(k) * width + x] = c;
        used[c] = true;
      }
    }
    bool firstColour = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      if (!firstColour) out += '$';
      firstColour = false;
      out += '#';
      appendNumber(out, c);
      for (int x = 0; x < width; ++x) {
        uint8_t b = 0;
        for (int k = 0; k < lines; ++k)
          if (row[static_cast<size_t>(k) * width + x] == c) b |= static_cast<uint8_t>(1 << k);
        bits[x] = b;
      }
      // trailing empty columns need not be sent
      int end = width;
      while (end > 0 && bits[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
        char ch = static_cast<char>(63 + bits[x]);
        if (run > 3) {
          out += '!';
          appendNumber(out, run);
          out += ch;
        } else {
          out.append(static_cast<size_t>(run), ch);
        }
        x += run;
      }
    }
    if (band + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string kittyPicture(const Framebuffer& fb, int cols, int rows) {
  std::string out;
  if (fb.width <= 0 || fb.height <= 0) return out;
  std::vector<unsigned char> rgb(static_cast<size_t>(fb.width) * fb.height * 3);
  for (size_t i = 0; i < fb.pixels.size(); ++i) {
    uint32_t c = fb.palette[fb.pixels[i] & 0x0F];
    rgb[i * 3] = static_cast<unsigned char>(c >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(c >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(c);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 6) != Z_OK)
    return out;
  std::string payload = base64(packed.data(), packedSize);
  constexpr size_t kChunk = 4096;
  for (size_t pos = 0; pos < payload.size() || pos == 0; pos += kChunk) {
    bool more = pos + kChunk < payload.size();
    out += "\x1b_G";
    if (pos == 0) {
      out += "a=T,f=24,o=z,i=1,q=2,C=1,s=";
      appendNumber(out, fb.width);
      out += ",v=";
      appendNumber(out, fb.height);
      out += ",c=";
      appendNumber(out, cols);
      out += ",r=";
      appendNumber(out, rows);
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(payload, pos, kChunk);
    out += "\x1b\\";
    if (payload.empty()) break;
  }
  return out;
}

std::string kittyRemovePicture() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

std::vector<TermCell> cellPicture(const Framebuffer& fb, int cols, int rows, double cellAspect,
                                  CellArt art) {
  std::vector<TermCell> cells(static_cast<size_t>(std::max(cols, 0)) * std::max(rows, 0));
  if (fb.width <= 0 || fb.height <= 0 || cols <= 0 || rows <= 0) return cells;
  std::array<uint8_t, 16> colourOf;
  for (int i = 0; i < 16; ++i) colourOf[i] = nearestTextColour(fb.palette[i]);
  uint8_t background = colourOf[0];
  for (TermCell& c : cells) c = TermCell{U' ', 7, background};

  int dotCols = art == CellArt::braille ? 2 : 1;
  int dotRows = art == CellArt::braille ? 4 : 2;
  // a dot is a cell's width / dotCols by its height / dotRows
  double dotAspect = cellAspect * dotRows / dotCols;
  PictureSize dots = fitFourByThree(cols * dotCols, rows * dotRows, dotAspect);
  int picCols = (dots.width + dotCols - 1) / dotCols;
  int picRows = (dots.height + dotRows - 1) / dotRows;
  int x0 = (cols - picCols) / 2;

  // text first: its glyphs leave the picture that the dots are made of
  CellGrid grid{fb.width, fb.height, dots.width, dots.height, dotCols, dotRows, x0, cols, rows};
  TextPlacement text = placeText(findFramebufferText(fb, colourOf), grid, colourOf);
  Framebuffer withoutText;
  const Framebuffer* src = &fb;
  if (!text.erased.empty()) {
    withoutText = fb;
    for (const ErasedCell& e : text.erased)
      for (int y = e.y; y < e.y + e.height; ++y)
        std::fill_n(&withoutText.pixels[static_cast<size_t>(y) * fb.width + e.x], e.width, e.colour);
    src = &withoutText;
  }

  std::vector<std::pair<int, int>> spanX(dots.width), spanY(dots.height);
  for (int i = 0; i < dots.width; ++i) spanX[i] = sourceSpan(i, dots.width, fb.width);
  for (int i = 0; i < dots.height; ++i) spanY[i] = sourceSpan(i, dots.height, fb.height);

  // colour counts under one dot
  auto countDot = [&](int dx, int dy, std::array<int, 16>& counts) {
    if (dx >= dots.width || dy >= dots.height) return;
    auto [xa, xb] = spanX[dx];
    auto [ya, yb] = spanY[dy];
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) ++counts[colourOf[src->at(x, y) & 0x0F]];
  };

  for (int cy = 0; cy < picRows; ++cy) {
    for (int cx = 0; cx < picCols; ++cx) {
      TermCell& cell = cells[static_cast<size_t>(cy) * cols + x0 + cx];
      std::array<std::array<int, 16>, 8> dotCounts{};
      std::array<int, 16> total{};
      for (int j = 0; j < dotRows; ++j)
        for (int i = 0; i < dotCols; ++i) {
          auto& counts = dotCounts[j * dotCols + i];
          countDot(cx * dotCols + i, cy * dotRows + j, counts);
          for (int c = 0; c < 16; ++c) total[c] += counts[c];
        }
      if (art == CellArt::halfBlocks) {
        // each half its most frequent colour, the picture background only where nothing else is
        auto colourOfHalf = [&](const std::array<int, 16>& counts) {
          int best = -1;
          for (int c = 0; c < 16; ++c)
            if (c != background && counts[c] > 0 && (best < 0 || counts[c] > counts[best])) best = c;
          return static_cast<uint8_t>(best < 0 ? background : best);
        };
        uint8_t top = colourOfHalf(dotCounts[0]), bottom = colourOfHalf(dotCounts[1]);
        if (top == bottom) {
          cell = TermCell{top == background ? U' ' : U'\u2588', top, background};
        } else if (bottom >= 8 && top < 8) {  // bright colours stay in the foreground
          cell = TermCell{U'\u2584', bottom, top};
        } else {
          cell = TermCell{U'\u2580', top, bottom};
        }
        continue;
      }
      int bg = background;
      for (int c = 0; c < 16; ++c)
        if (total[c] > total[bg]) bg = c;
      // grids and frames are grey, curves coloured: where they meet, the curve's colour wins
      auto rank = [](int c) { return c == 7 || c == 8 ? 0 : c == 15 ? 1 : 2; };
      int fg = -1;
      for (int c = 0; c < 16; ++c)
        if (c != bg && total[c] > 0 &&
            (fg < 0 || rank(c) > rank(fg) || (rank(c) == rank(fg) && total[c] > total[fg])))
          fg = c;
      cell.bg = static_cast<uint8_t>(bg);
      if (fg < 0) continue;
      cell.fg = static_cast<uint8_t>(fg);
      // dot numbering of the braille block: column 0 rows 0..2 = 1, 2, 4, row 3 = 0x40;
      // column 1 rows 0..2 = 8, 16, 32, row 3 = 0x80
      static constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
      uint8_t pattern = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 2; ++i) {
          const auto& counts = dotCounts[j * 2 + i];
          int sum = 0;
          for (int c = 0; c < 16; ++c) sum += counts[c];
          if (sum - counts[bg] > 0) pattern |= kDotBit[j][i];
        }
      cell.ch = pattern ? static_cast<char32_t>(0x2800 + pattern) : U' ';
    }
  }
  for (const PlacedCell& p : text.margins) {
    TermCell& c = cells[static_cast<size_t>(p.row) * cols + p.col];
    if (c.ch >= 0x2800 && c.ch <= 0x28FF) c = p.cell;
  }
  for (const PlacedCell& p : text.cells) cells[static_cast<size_t>(p.row) * cols + p.col] = p.cell;
  return cells;
}


}  // namespace plat
