/*
 * Turns the raw byte stream of a terminal into BIOS key events. Bytes collect in buffer_ through
 * feed, and take decodes them from the front, one key or sequence at a time, erasing what was
 * used. Each decode method returns the number of bytes it used up, or 0 when the sequence is still
 * incomplete and must wait for the next feed. The terminal's answers to queries arrive in the same
 * stream and are put aside in deviceAttributes and graphicsReplies instead of becoming keys. Named
 * keys and modified characters become a KeyPress first and are then looked up, while plain
 * characters are turned into events directly.
 */
#include "platform/display/tty/tty_keys.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/key_translation.h"

namespace plat {
namespace {

constexpr char kEsc = 0x1B;
// Longer than any key sequence: such a run is noise, not a key.
constexpr size_t kMaxSequence = 40;
// An unterminated string answer longer than this is given up, so that a lost terminator cannot
// hold back the keys behind it for ever.
constexpr size_t kMaxReply = 4096;

// A press for which biosKeyFor has no key is dropped silently; the bytes that made it still count
// as used.
void emit(std::vector<KeyEvent>& out, const KeyPress& p) {
  if (auto k = biosKeyFor(p)) out.push_back(*k);
}

// Meta counts as Alt. A parameter of 6 gives bits 5, which is shift and ctrl; 1, 0 or a negative
// value means no modifier.
KeyPress withModifiers(PhysicalKey key, int xtermModifier, bool alt) {
  // xterm's modifier parameter is 1 + (shift 1, alt 2, ctrl 4, meta 8)
  int bits = xtermModifier > 1 ? xtermModifier - 1 : 0;
  KeyPress p;
  p.key = key;
  p.shift = bits & 1;
  p.alt = alt || (bits & 2) || (bits & 8);
  p.ctrl = bits & 4;
  return p;
}

// Relies on f1 to f12 being consecutive in PhysicalKey.
PhysicalKey functionKey(int n) {  // n = 1..12
  return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::f1) + n - 1);
}

// The key of ESC [ n ~ (xterm, tmux, the Linux console, rxvt).
struct TildeKey {
  PhysicalKey key = PhysicalKey::none;
  bool shift = false;  // rxvt and the Linux console send shifted F3..F10 as keys of their own
};

// The numbers have gaps at 16, 22, 27 and 30, so the amount subtracted changes from group to
// group: 15 is F5 but 17 is F6, and 25 is shifted F3 but 28 is shifted F5.
TildeKey tildeKey(int n) {
  switch (n) {
    case 1: case 7: return {PhysicalKey::home};
    case 2: return {PhysicalKey::ins};
    case 3: return {PhysicalKey::del};
    case 4: case 8: return {PhysicalKey::end};
    case 5: return {PhysicalKey::pgUp};
    case 6: return {PhysicalKey::pgDn};
    case 11: case 12: case 13: case 14: case 15: return {functionKey(n - 10)};
    case 17: case 18: case 19: case 20: case 21: return {functionKey(n - 11)};
    case 23: return {PhysicalKey::f11};
    case 24: return {PhysicalKey::f12};
    case 25: case 26: return {functionKey(n - 22), true};
    case 28: case 29: return {functionKey(n - 23), true};
    case 31: case 32: case 33: case 34: return {functionKey(n - 24), true};
    default: return {};
  }
}

PhysicalKey letterKey(char final) {
  switch (final) {
    case 'A': return PhysicalKey::up;
    case 'B': return PhysicalKey::down;
    case 'C': return PhysicalKey::right;
    case 'D': return PhysicalKey::left;
    case 'H': return PhysicalKey::home;
    case 'F': return PhysicalKey::end;
    case 'P': return PhysicalKey::f1;
    case 'Q': return PhysicalKey::f2;
    case 'R': return PhysicalKey::f3;
    case 'S': return PhysicalKey::f4;
    default: return PhysicalKey::none;
  }
}

// A Unicode code point of a key (modifyOtherKeys, CSI u) as a press.
void emitCodePoint(std::vector<KeyEvent>& out, long code, int xtermModifier, bool alt) {
  KeyPress p = withModifiers(PhysicalKey::none, xtermModifier, alt);
  switch (code) {
    case 9: p.key = PhysicalKey::tab; break;
    case 13: p.key = PhysicalKey::enter; break;
    case 27: p.key = PhysicalKey::esc; break;
    case 8: case 127: p.key = PhysicalKey::backspace; break;
    case 32: p.key = PhysicalKey::space; break;
    default:
      if (code > 32 && code < 127) {
        char c = static_cast<char>(code);
        // With Ctrl or Alt the character needs the lookup in emit; without them it is an event at
        // once.
        if (p.ctrl || p.alt) {
          p.key = PhysicalKey::character;
          p.ch = c;
          break;
        }
        out.push_back(keyForChar(c));
        return;
      }
      if (code >= 128 && !p.ctrl && !p.alt) {
        int b = unicodeToCp437(static_cast<char32_t>(code));
        // A character that code page 437 lacks gives no key.
        if (b > 0) out.push_back({static_cast<uint8_t>(b), 0});
      }
      return;
  }
  emit(out, p);
}

// One byte typed without a sequence: a control character or ASCII.
void emitByte(std::vector<KeyEvent>& out, uint8_t b, bool alt) {
  KeyPress p;
  p.alt = alt;
  switch (b) {
    case 0x7F: case 0x08: p.key = PhysicalKey::backspace; break;
    case 0x0D: p.key = PhysicalKey::enter; break;
    case 0x0A:  // Ctrl+Enter, with ICRNL off
      p.key = PhysicalKey::enter;
      p.ctrl = true;
      break;
    case 0x09: p.key = PhysicalKey::tab; break;
    case 0x1B: p.key = PhysicalKey::esc; break;
    case 0x20: p.key = PhysicalKey::space; break;
    default:
      // Ctrl+letter arrives as the letter's place in the alphabet: 0x03 gives 'a' + 3 - 1 = 'c'.
      // The cases above come first, so 0x08, 0x09, 0x0A and 0x0D are never taken as Ctrl+H, I, J
      // and M.
      if (b >= 1 && b <= 26) {
        p.key = PhysicalKey::character;
        p.ch = static_cast<char>('a' + b - 1);
        p.ctrl = !alt;  // Ctrl+Alt+letter is reported as Alt+letter, as the BIOS does
        break;
      }
      if (b > 0x20 && b < 0x7F) {
        if (!alt) {
          out.push_back(keyForChar(static_cast<char>(b)));
          return;
        }
        p.key = PhysicalKey::character;
        p.ch = static_cast<char>(b);
        break;
      }
      return;  // NUL and ^\ ^] ^^ ^_ have no key here
  }
  emit(out, p);
}

struct Csi {
  char marker = 0;  // '?', '>', '<' or '=' before the parameters
  std::vector<long> params;
  std::string raw;  // the parameter bytes as sent
  char final = 0;
  // A parameter that is absent or left empty is stored as -1 or not at all, and both give the
  // fallback.
  long param(size_t i, long fallback) const {
    return i < params.size() && params[i] >= 0 ? params[i] : fallback;
  }
};

// Splits the bytes between ESC [ and the final one: "97:65;5" gives the parameters 97 and 5, and
// an empty body gives a single -1.
Csi parseCsiParams(std::string_view body, char final) {
  Csi c;
  c.final = final;
  c.raw = std::string(body);
  size_t i = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') c.marker = body[i++];
  long value = -1;
  bool sub = false;
  for (; i < body.size(); ++i) {
    char ch = body[i];
    if (ch >= '0' && ch <= '9') {
      // Digits are ignored once the value reaches 100000, which keeps it below a million and free
      // of overflow however many are sent.
      if (!sub && value < 100000) value = (value < 0 ? 0 : value * 10) + (ch - '0');
    } else if (ch == ';') {
      c.params.push_back(value);
      value = -1;
      sub = false;
    } else if (ch == ':') {
      sub = true;  // sub-parameters (kitty's alternate keys) are not needed
    }
  }
  c.params.push_back(value);
  return c;
}

}  // namespace

void TtyKeyDecoder::feed(std::string_view bytes) { buffer_.append(bytes); }

// With nothingMore false an incomplete sequence stays in buffer_ for a later call. With it true
// the rest is settled as it stands, so a lone ESC becomes the Esc key.
std::vector<KeyEvent> TtyKeyDecoder::take(bool nothingMore) {
  std::vector<KeyEvent> out;
  while (!buffer_.empty()) {
    size_t used = decodeOne(nothingMore, out);
    if (used == 0) break;
    buffer_.erase(0, used);
  }
  return out;
}

// When nothingMore is set the result must not be 0, or take would stop with bytes left that
// nothing will complete.
size_t TtyKeyDecoder::decodeOne(bool nothingMore, std::vector<KeyEvent>& out) {
  if (buffer_[0] == kEsc) return decodeEscape(nothingMore, out);
  return decodeText(false, 0, nothingMore, out);
}

size_t TtyKeyDecoder::decodeEscape(bool nothingMore, std::vector<KeyEvent>& out) {
  if (buffer_.size() == 1) {
    // A single ESC may be the Esc key or the start of a sequence; only the lack of further bytes
    // tells them apart.
    if (!nothingMore) return 0;
    emitByte(out, 0x1B, false);
    return 1;
  }
  char c = buffer_[1];
  if (c == '[') return decodeCsi(2, false, nothingMore, out);
  if (c == 'O') return decodeSs3(2, false, nothingMore, out);
  if (c == '_') return decodeString(2, nothingMore);
  if (c == kEsc) {
    // ESC ESC [ A is Alt+Up in the older terminals; otherwise Esc pressed twice
    if (buffer_.size() == 2 && !nothingMore) return 0;
    if (buffer_.size() > 2 && buffer_[2] == '[') return decodeCsi(3, true, nothingMore, out);
    if (buffer_.size() > 2 && buffer_[2] == 'O') return decodeSs3(3, true, nothingMore, out);
    // Only the first ESC is used up. The second is decoded afresh, so ESC ESC x gives Esc and then
    // Alt+x.
    emitByte(out, 0x1B, false);
    return 1;
  }
  return decodeText(true, 1, nothingMore, out);
}

// start is the index just after the '[', which is 2, or 3 when a further ESC in front stands for
// Alt.
size_t TtyKeyDecoder::decodeCsi(size_t start, bool alt, bool nothingMore, std::vector<KeyEvent>& out) {
  size_t n = buffer_.size();
  if (start >= n) {
    if (!nothingMore) return 0;
    // Alt+[ has no BIOS key
    return n;
  }
  if (buffer_[start] == '[') {  // the Linux console's F1..F5: ESC [ [ A .. E
    if (start + 1 >= n) return nothingMore ? n : 0;
    char f = buffer_[start + 1];
    if (f >= 'A' && f <= 'E') emit(out, withModifiers(functionKey(f - 'A' + 1), 1, alt));
    return start + 2;
  }
  size_t i = start;
  while (i < n && i - start < kMaxSequence) {
    unsigned char ch = static_cast<unsigned char>(buffer_[i]);
    // '$' lies in the range of the intermediates, so it has to be named as a final byte; it ends a
    // sequence only after at least one parameter byte.
    bool rxvtFinal = (ch == '$' || ch == '^' || ch == '@') && i > start;
    if (rxvtFinal || (ch >= 0x40 && ch <= 0x7E)) break;
    // parameters and intermediates run from 0x20 to 0x3F; anything else breaks the sequence
    // off, and that byte starts something new
    if (ch < 0x20 || ch > 0x3F) return i;
    ++i;
  }
  if (i >= n) return nothingMore ? n : 0;
  // The overlong run is dropped without a key, and decoding resumes at the byte after it.
  if (i - start >= kMaxSequence) return i;
  Csi csi = parseCsiParams(std::string_view(buffer_).substr(start, i - start), buffer_[i]);
  size_t used = i + 1;
  // Must come before the switch, where a final 'c' without a marker is a shifted arrow. The raw
  // text keeps its marker, as in "?62;4".
  if (csi.marker == '?' && csi.final == 'c') {
    deviceAttributes.push_back(csi.raw);
    return used;
  }
  if (csi.marker) return used;  // other answers of the terminal
  // The modifier is the second parameter in all the forms below; left out, it is 1, meaning none.
  long mod = csi.param(1, 1);
  switch (csi.final) {
    case '~': case '^': case '$': case '@': {
      long code = csi.param(0, 0);
      if (csi.final == '~' && code == 27) {  // xterm modifyOtherKeys: CSI 27 ; mod ; code ~
        emitCodePoint(out, csi.param(2, 0), mod, alt);
        return used;
      }
      TildeKey t = tildeKey(static_cast<int>(code));
      if (t.key == PhysicalKey::none) return used;
      KeyPress p = withModifiers(t.key, static_cast<int>(mod), alt);
      // rxvt puts the modifier in the final byte: '$' is shift, '^' is ctrl and '@' is both, so
      // ESC [ 3 ^ is Ctrl+Del.
      p.shift = p.shift || t.shift || csi.final == '$' || csi.final == '@';
      p.ctrl = p.ctrl || csi.final == '^' || csi.final == '@';
      emit(out, p);
      return used;
    }
    case 'u':
      emitCodePoint(out, csi.param(0, 0), static_cast<int>(mod), alt);
      return used;
    case 'Z': {
      KeyPress p = withModifiers(PhysicalKey::tab, static_cast<int>(mod), alt);
      // Backtab is Shift+Tab by itself, even when no modifier is sent.
      p.shift = true;
      emit(out, p);
      return used;
    }
    case 'a': case 'b': case 'c': case 'd': {  // rxvt: shifted arrows
      KeyPress p = withModifiers(letterKey(static_cast<char>(csi.final - 'a' + 'A')), 1, alt);
      p.shift = true;
      emit(out, p);
      return used;
    }
    default: {
      PhysicalKey k = letterKey(csi.final);
      if (k != PhysicalKey::none) emit(out, withModifiers(k, static_cast<int>(mod), alt));
      return used;
    }
  }
}

// Decodes ESC O and one final byte, as sent for cursor, function and keypad keys. In ESC O 5 A the
// 5 has the same meaning as the CSI modifier, giving Ctrl+Up.
size_t TtyKeyDecoder::decodeSs3(size_t start, bool alt, bool nothingMore, std::vector<KeyEvent>& out) {
  size_t n = buffer_.size();
  size_t i = start;
  int mod = 1;
  // some terminals put the modifier between: ESC O 5 A
  while (i < n && buffer_[i] >= '0' && buffer_[i] <= '9' && i - start < 3) mod = buffer_[i++] - '0';
  if (i >= n) {
    if (!nothingMore) return 0;
    if (i == start) emit(out, {PhysicalKey::character, 'o', false, false, true});  // Alt+Shift+O
    return n;
  }
  char f = buffer_[i];
  size_t used = i + 1;
  if (PhysicalKey k = letterKey(f); k != PhysicalKey::none) {
    emit(out, withModifiers(k, mod, alt));
  } else if (f >= 'a' && f <= 'd') {  // rxvt: Ctrl+arrows
    KeyPress p = withModifiers(letterKey(static_cast<char>(f - 'a' + 'A')), 1, alt);
    p.ctrl = true;
    emit(out, p);
  } else if (f == 'M') {
    emit(out, withModifiers(PhysicalKey::enter, mod, alt));
  } else if (f >= 'j' && f <= 'y') {  // the keypad in application mode
    static constexpr char kKeypad[] = "*+,-./0123456789";
    // The table follows the finals from 'j' on: 'p' is 6 places after 'j' and gives '0'.
    emitByte(out, static_cast<uint8_t>(kKeypad[f - 'j']), alt);
  } else if (f == 'X') {
    emitByte(out, '=', alt);
  }
  return used;
}

size_t TtyKeyDecoder::decodeString(size_t start, bool nothingMore) {
  size_t n = buffer_.size();
  for (size_t i = start; i < n; ++i) {
    if (buffer_[i] == '\a' || (buffer_[i] == kEsc && i + 1 < n && buffer_[i + 1] == '\\')) {
      std::string body = buffer_.substr(start, i - start);
      // Strings that do not begin with 'G' are used up and forgotten.
      if (!body.empty() && body[0] == 'G') graphicsReplies.push_back(body.substr(1));
      return buffer_[i] == '\a' ? i + 1 : i + 2;
    }
  }
  // An answer cut short stays unreadable: drop it rather than take it as keys.
  if (nothingMore || n - start > kMaxReply) return n;
  return 0;
}

size_t TtyKeyDecoder::decodeText(bool alt, size_t start, bool nothingMore, std::vector<KeyEvent>& out) {
  auto b = static_cast<uint8_t>(buffer_[start]);
  if (b < 0x80) {
    emitByte(out, b, alt);
    return start + 1;
  }
  // UTF-8 text; a byte that does not start a valid sequence carries the meta bit
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra > 0) {
    size_t n = buffer_.size();
    // The mask leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // bytes to follow. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = b & (0x3F >> extra);
    bool valid = true;
    int have = 0;
    for (int k = 1; k <= extra && start + k < n; ++k, ++have) {
      auto c = static_cast<uint8_t>(buffer_[start + k]);
      if ((c & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (valid && have < extra && !nothingMore) return 0;
    if (valid && have == extra) {
      // After ESC the whole character is used up without a key, so its later bytes are not
      // mistaken for meta keys.
      if (!alt) {
        int code = unicodeToCp437(cp);
        if (code > 0) out.push_back(code < 0x80 ? keyForChar(static_cast<char>(code))
                                                : KeyEvent{static_cast<uint8_t>(code), 0});
      }
      return start + 1 + extra;
    }
  }
  // 0xE1 without valid bytes after it becomes 0x61, Alt+a. Just the one byte is used, so what
  // follows is decoded on its own.
  emitByte(out, b & 0x7F, true);
  return start + 1;
}

}  // namespace plat
