// F1 on any screen: a window that says what the screen does and which keys it takes. Each screen
// names its topic for as long as it runs; the keyboard layer opens the window when F1 comes, and
// Esc puts back exactly what was there, so the screen reading keys never sees the F1.
#pragma once

#include <string>
#include <vector>

namespace merak {

enum class HelpTopic {
  general,
  mainMenu,
  menu,
  form,
  channelTable,
  graphEditor,
  channelView,
  spectrum,
  histogram,
  rainflow,
  oscilloscope,
  generator,
  browser,
};

// The topic of the screen running while this lives; the innermost one counts.
class HelpScope {
 public:
  explicit HelpScope(HelpTopic topic);
  ~HelpScope();
  HelpScope(const HelpScope&) = delete;
  HelpScope& operator=(const HelpScope&) = delete;
};

HelpTopic currentHelpTopic();

// The title and lines of a topic's window.
struct HelpText {
  std::string title;
  std::vector<std::string> lines;
};
HelpText helpText(HelpTopic topic);

// Shows the current topic's window (in text or graphics mode) until Esc; readKey gives the keys.
// Nothing happens while a help window is already open.
void showHelp(unsigned char (*readKey)());

// No topics, no window open (program start, tests).
void resetHelpState();

}  // namespace merak
