// The graphics framebuffer in a terminal: as a sixel image, as a kitty graphics image, or as
// character cells (braille dots or half blocks) where the terminal shows no pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/display/tty/tty_cells.h"
#include "platform/video.h"

namespace plat {

// The picture fills a 4:3 monitor whatever the mode's pixel count: the largest 4:3 box of
// pixels inside width x height (pixels of the given aspect, width / height).
struct PictureSize {
  int width = 0, height = 0;
};
PictureSize fitFourByThree(int width, int height, double pixelAspect = 1.0);

// A DCS sixel image of the framebuffer scaled (nearest pixel) to width x height.
std::string sixelPicture(const Framebuffer& fb, int width, int height);

// A kitty graphics image (id 1, zlib-compressed RGB) shown at the cursor over cols x rows
// cells; the cursor does not move.
std::string kittyPicture(const Framebuffer& fb, int cols, int rows);
// Removes the image again.
std::string kittyRemovePicture();

enum class CellArt : uint8_t {
  braille,     // 2 x 4 dots a cell, one colour on a background
  halfBlocks,  // 1 x 2 pixels a cell, each its own colour (fonts without braille)
};

// The framebuffer as cols x rows cells (row-major), the 4:3 picture centred across and at the
// top; cellAspect is a cell's width / height on the terminal. A dot is set where any pixel
// under it differs from the cell's background, so one-pixel curves stay whole.
std::vector<TermCell> cellPicture(const Framebuffer& fb, int cols, int rows, double cellAspect,
                                  CellArt art);

// The nearest of the 16 text colours to an RGB value.
uint8_t nearestTextColour(uint32_t rgb);

}  // namespace plat
