// The graph views' remembered state back to what the program starts with.
#pragma once

namespace merak {

// Axis scale, font, text colours, screen tools, editor and channel view, the hardcopy printer.
void resetGraphsState();

}  // namespace merak
