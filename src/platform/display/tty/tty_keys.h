// Bytes typed in a terminal to BIOS keys: escape sequences of xterm, tmux/screen, rxvt and the
// Linux console, Alt as an Esc prefix or as the meta bit, control characters, UTF-8 text.
// Answers the terminal sends to our queries (device attributes, kitty graphics) are taken out
// of the stream and kept for the display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace plat {

class TtyKeyDecoder {
 public:
  void feed(std::string_view bytes);

  // The keys complete so far. With nothingMore (no further byte is readable), what is left
  // of an unfinished sequence is taken as typed: a lone Esc is the Esc key at once.
  std::vector<KeyEvent> take(bool nothingMore);

  // Bytes of an unfinished sequence are held.
  bool pending() const { return !buffer_.empty(); }
  // Only a lone Esc is held (it needs no grace time: nothing more readable means Esc).
  bool pendingLoneEsc() const { return buffer_ == "\x1b"; }

  // Parameters of the primary device attributes answers ("?62;4;22" of ESC [ ? 62;4;22 c).
  std::vector<std::string> deviceAttributes;
  // Bodies of the kitty graphics answers ("i=31;OK" of ESC _ G i=31;OK ESC \).
  std::vector<std::string> graphicsReplies;

 private:
  // Decodes one key or reply at the start of buffer_; returns the bytes used, 0 when the
  // sequence is unfinished and more may come.
  size_t decodeOne(bool nothingMore, std::vector<KeyEvent>& out);
  size_t decodeEscape(bool nothingMore, std::vector<KeyEvent>& out);
  size_t decodeCsi(size_t start, bool alt, bool nothingMore, std::vector<KeyEvent>& out);
  size_t decodeSs3(size_t start, bool alt, bool nothingMore, std::vector<KeyEvent>& out);
  size_t decodeString(size_t start, bool nothingMore);
  size_t decodeText(bool alt, size_t start, bool nothingMore, std::vector<KeyEvent>& out);

  std::string buffer_;
};

}  // namespace plat
