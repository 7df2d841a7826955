/*
 * Builds the 256 glyphs once, on first use, and serves them from a static table. The console fonts
 * are read into one map keyed by Unicode character, then each CP437 code is translated and looked
 * up there. Codes without an entry get a drawn substitute, so a system with no fonts still yields
 * a full table.
 */
#include "platform/text_font.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"

namespace plat {
namespace {

using GlyphMap = std::unordered_map<char32_t, Glyph>;

// A file that cannot be opened gives an empty vector, which loadPsf ignores. gzread also passes
// uncompressed files through unchanged.
std::vector<uint8_t> readGz(const std::string& path) {
  std::vector<uint8_t> data;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return data;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  return data;
}

// Little-endian: bytes 72 B5 4A 86 give 0x864AB572. The top byte is cast first because shifting it
// as an int could overflow.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Reads a PSF1 or PSF2 font of 8 x 16 glyphs with a Unicode table into map (existing entries
// are kept, so earlier fonts win).
void loadPsf(const std::string& path, GlyphMap& map) {
  std::vector<uint8_t> d = readGz(path);
  if (d.size() < 4) return;
  auto add = [&](char32_t u, const uint8_t* bitmap) {
    if (map.count(u)) return;
    Glyph g;
    std::memcpy(g.data(), bitmap, kGlyphHeight);
    map.emplace(u, g);
  };
  if (d[0] == 0x36 && d[1] == 0x04) {
    int mode = d[2], height = d[3];
    size_t count = (mode & 1) ? 512 : 256;
    // The table follows the bitmaps: with 256 glyphs of 16 bytes it starts at 4 + 4096 = 4100.
    if (height != kGlyphHeight || !(mode & 2) || d.size() < 4 + count * height) return;
    size_t p = 4 + count * height;
    for (size_t glyph = 0; glyph < count && p + 1 < d.size(); ++glyph) {
      while (p + 1 < d.size()) {
        uint16_t v = d[p] | d[p + 1] << 8;
        p += 2;
        // 0xFFFF closes the list of characters for this glyph.
        if (v == 0xFFFF) break;
        if (v != 0xFFFE) add(v, &d[4 + glyph * height]);
      }
    }
  } else if (d.size() >= 32 && le32(&d[0]) == 0x864AB572) {
    uint32_t header = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]),
             bytes = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
    if (width != kGlyphWidth || height != kGlyphHeight || !(flags & 1)) return;
    size_t p = header + size_t(count) * bytes;
    for (uint32_t glyph = 0; glyph < count && p < d.size(); ++glyph) {
      const uint8_t* bitmap = &d[header + size_t(glyph) * bytes];
      while (p < d.size() && d[p] != 0xFF) {
        if (d[p] == 0xFE) {  // sequences: skip to the next separator
          while (p < d.size() && d[p] != 0xFF) ++p;
          break;
        }
        // one UTF-8 character
        char32_t u = d[p];
        int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        // Keeps the payload bits of the lead byte. For E2 96 BA, extra is 2 and the mask 0x0F
        // leaves 2; the two following bytes then make 0x25BA.
        if (extra) u &= (0x3F >> extra);
        ++p;
        for (int i = 0; i < extra && p < d.size(); ++i, ++p) u = (u << 6) | (d[p] & 0x3F);
        add(u, bitmap);
      }
      ++p;
    }
  }
}

Glyph hollowBox() {
  Glyph g{};
  for (int y = 3; y < 13; ++y) g[y] = (y == 3 || y == 12) ? 0x7E : 0x42;
  return g;
}

// Solid triangles for the two arrow heads the console fonts lack.
Glyph triangle(bool pointsRight) {
  Glyph g{};
  for (int y = 0; y < 7; ++y) {
    // Row widths run 1, 3, 5, 7, 5, 3, 1. At width 7 the right-pointing row is 0xFE, flush left,
    // and the other is 0x7F, flush right.
    int w = (y <= 3 ? y : 6 - y) * 2 + 1;
    g[4 + y] = pointsRight ? static_cast<uint8_t>(0xFF << (8 - w)) : static_cast<uint8_t>((1 << w) - 1);
  }
  return g;
}

struct FontSet {
  std::array<Glyph, 256> glyphs{};
  int found = 0;
};

const FontSet& fontSet() {
  static const FontSet set = [] {
    GlyphMap map;
    // Order matters: the first font to supply a character keeps it.
    for (const char* dir : {"/usr/share/consolefonts/", "/usr/share/kbd/consolefonts/"}) {
      for (const char* name : {"default8x16.psf.gz", "Uni2-VGA16.psf.gz", "FullGreek-VGA16.psf.gz",
                               "Lat15-VGA16.psf.gz"})
        loadPsf(std::string(dir) + name, map);
    }
    FontSet s;
    for (int code = 0; code < 256; ++code) {
      char32_t u = cp437ToUnicode(static_cast<uint8_t>(code));
      // These codes are blank whatever the fonts hold, and count as found.
      if (code == 0 || code == 0x20 || code == 0xFF) {
        s.glyphs[code] = Glyph{};  // blanks
        ++s.found;
        continue;
      }
      auto it = map.find(u);
      if (it != map.end()) {
        s.glyphs[code] = it->second;
        ++s.found;
      } else if (code == 0x10 || code == 0x11) {
        s.glyphs[code] = triangle(code == 0x10);
        ++s.found;
      } else {
        // Not counted in found, so the total shows how many codes fell back to the box.
        s.glyphs[code] = hollowBox();
      }
    }
    return s;
  }();
  return set;
}

}  // namespace

const Glyph& textGlyph(uint8_t code) { return fontSet().glyphs[code]; }
int textGlyphsFound() { return fontSet().found; }

}  // namespace plat
