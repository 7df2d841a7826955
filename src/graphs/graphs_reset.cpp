/*
 * Calls the reset function of each graph module in turn, so that a new run does not inherit
 * settings from the last one.
 */
#include "graphs/graphs_reset.h"

#include "graphs/axis_scale.h"
#include "graphs/channel_view.h"
#include "graphs/graph_editor.h"
#include "graphs/graph_font.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "graphs/hardcopy.h"

namespace merak {

void resetGraphsState() {
  initAxisScale();
  initGraphFont();
  initGraphText();
  initGraphScreenTools();
  initGraphEditor();
  initChannelView();
  resetHardcopy();
}

}  // namespace merak
