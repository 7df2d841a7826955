/*
 * Paints text pixel by pixel from the cells of graphFont, along two paths. drawGraphText obeys the
 * current viewport, direction, justification and colours. The menu, status and positioned texts
 * take colour bytes instead and meet in drawCells, which works on the whole screen and puts the
 * caller's graphics state back afterwards. Texts are translated before their length is used, so
 * placement and padding fit the translated words.
 */
#include "graphs/graph_text.h"

#include <string>

#include "graphs/graph_font.h"
#include "platform/language.h"

namespace merak {

uint8_t graphTextColour = 0x0F;
bool graphTextInverse = false;
bool graphTextOpaque = true;

void initGraphText() {
  graphTextColour = 0x0F;
  graphTextInverse = false;
  graphTextOpaque = true;
}

void saveGraphState(GraphState& s) {
  s.x = plat::getX();
  s.y = plat::getY();
  plat::getViewSettings(s.view);
  plat::getLineSettings(s.line);
  plat::getFillSettings(s.fill);
  plat::getFillPattern(s.fillPattern);
  s.bkColour = plat::getBkColor();
  s.colour = plat::getColor();
  s.writeMode = plat::getWriteMode();
  plat::getTextSettings(s.text);
}

void restoreGraphState(const GraphState& s) {
  plat::setViewPort(s.view.x1, s.view.y1, s.view.x2, s.view.y2, s.view.clip);
  plat::moveTo(s.x, s.y);  // after the viewport, which homes the pen
  plat::setLineStyle(s.line.lineStyle, s.line.upattern, s.line.thickness);
  plat::setFillPattern(s.fillPattern, s.fill.color);
  // The pattern bytes go in first and a predefined style then replaces them as the current fill.
  // For userFill the pattern set above is already the right one.
  if (s.fill.pattern != plat::userFill) plat::setFillStyle(s.fill.pattern, s.fill.color);
  plat::setBkColor(s.bkColour);
  plat::setColor(s.colour);
  plat::setWriteMode(s.writeMode);
  plat::setTextStyle(s.text.font, s.text.direction, s.text.charSize);
  plat::setTextJustify(s.text.horiz, s.text.vert);
}

void setViewportClip(bool clip) {
  plat::ViewPortType v;
  plat::getViewSettings(v);
  // This also homes the pen, so a caller that draws from the pen position must move it again.
  plat::setViewPort(v.x1, v.y1, v.x2, v.y2, clip);
}

void drawGraphText(int x, int y, std::string_view czech) {
  const std::string translated = plat::tr(czech);
  const std::string_view text = translated;
  const int w = graphFont.width, h = graphFont.height;
  const int n = static_cast<int>(text.size());
  plat::TextSettingsType t;
  plat::getTextSettings(t);
  int fg = plat::getColor(), bg = plat::getBkColor();
  if (graphTextInverse) std::swap(fg, bg);
  bool vertical = t.direction == plat::vertDir;
  if (vertical) {
    x -= (t.horiz * h - 1) / 2;
    y += (n * t.vert * w - 1) / 2;
  } else {
    // Justification values 0, 1 and 2 shift by nothing, half and the full length. Four characters
    // of width 6 move left by 0, 11 or 23 pixels, the division cutting -1 / 2 to 0. Vertically the
    // shift is 0, 4 or 9; with 9 the rows y - 9 + i below start exactly at the given y.
    x -= (n * t.horiz * w - 1) / 2;
    y += (t.vert * h - 1) / 2;
  }
  // Unsigned, so that codes from 128 up index the upper half of the font instead of turning
  // negative.
  for (unsigned char c : text) {
    const uint8_t* g = graphFont.glyph(c);
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 6; ++j) {
        bool on = g[i] & (0x80 >> j);
        if (!on && !graphTextOpaque) continue;
        int colour = on ? fg : bg;
        // Vertical text is the cell turned a quarter to the left: columns run up the screen, rows
        // run to the right, and the next character stands w pixels higher.
        if (vertical)
          plat::putPixel(x + i + 1, y - j, colour);
        else
          plat::putPixel(x + j, y - 9 + i, colour);
      }
    if (vertical)
      y -= w;
    else
      x += w;
  }
}

namespace {

// Draws cell by cell on the whole screen, each character in the colour byte colourOf(k) gives.
template <typename ColourOf>
void drawCells(int x, int y, std::string_view text, uint8_t colour, ColourOf colourOf) {
  GraphState saved;
  saveGraphState(saved);
  uint8_t previous = graphTextColour;
  graphTextColour = colour;
  // The full-screen viewport makes x and y screen coordinates. It must come before moveTo because
  // it homes the pen, and the pen carries the cell position through the loop.
  plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
  plat::moveTo(x, y);
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t* g = graphFont.glyph(static_cast<uint8_t>(text[k]));
    uint8_t c = colourOf(k);
    int cx = plat::getX(), cy = plat::getY();
    // The low nibble colours the set pixels, the high nibble the rest: 0x1F draws colour 15 on
    // colour 1.
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 6; ++j) plat::putPixel(cx + j, cy + i, (g[i] & (0x80 >> j)) ? c & 0x0F : c >> 4);
    plat::moveRel(graphFont.width, 0);
  }
  restoreGraphState(saved);
  graphTextColour = previous;
}

}  // namespace

void drawGraphTextAt(int x, int y, std::string_view czech, uint8_t colour) {
  const std::string translated = plat::tr(czech);
  const std::string_view text = translated;
  drawCells(x, y, text, colour, [&](size_t) { return colour; });
}

void drawGraphMenuLine(int x, int y, std::string_view czech, uint8_t normal, uint8_t selected,
                       uint8_t hot, int selectedItem) {
  const std::string translated = plat::tr(czech);
  const std::string_view text = translated;
  std::string colours(text.size(), '\0');
  int item = 1;
  for (size_t k = 0; k < text.size(); ++k) {
    char ch = text[k];
    // In "Ab  Cd" the first space starts item 2 and the second changes nothing. A leading space
    // does not count either.
    if (ch == ' ' && k > 0 && text[k - 1] != ' ') ++item;
    uint8_t c = normal;
    if (ch >= 'A' && ch <= 'Z') c = hot;
    // The order of these tests decides: the selected colour overrides hot capitals, and spaces
    // stay normal even inside the selected item. Passing selected equal to normal switches the
    // highlight off.
    if (selected != normal && item == selectedItem) c = selected;
    if (ch == ' ') c = normal;
    colours[k] = static_cast<char>(c);
  }
  drawCells(x, y, text, normal, [&](size_t k) { return static_cast<uint8_t>(colours[k]); });
}

void drawGraphStatusLine(std::string_view czech, uint8_t colour) {
  const std::string translated = plat::tr(czech);
  const std::string_view text = translated;
  // With 639 as the highest column this is 108 characters, 648 pixels; the viewport clips what
  // passes the edge. Longer text is cut to the same length.
  size_t n = static_cast<size_t>(plat::getMaxX() / 6 + 2);
  std::string line(text.substr(0, std::min(text.size(), n)));
  line.resize(n, ' ');
  drawGraphTextAt(0, plat::getMaxY() - 9, line, colour);
}

}  // namespace merak
