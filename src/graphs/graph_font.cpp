/*
 * Holds the one font that graph text is drawn with, filled at start-up and refilled by
 * initGraphFont.
 */
#include "graphs/graph_font.h"

#include "platform/graphics/glyph_face.h"

namespace merak {
namespace {

GraphFont builtInFont() {
  GraphFont f;
  f.glyphs = plat::cellFace(plat::CodePage::kamenicky);
  return f;
}

}  // namespace

GraphFont graphFont = builtInFont();

void initGraphFont() { graphFont = builtInFont(); }

}  // namespace merak
