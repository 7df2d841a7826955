/*
 * Maps one key press with its modifiers to the character and scan code the BIOS would report,
 * keeping no state between calls. biosKeyFor answers keys with a character of their own case by
 * case, passes letters, digits and signs to characterKey, and looks the rest up in a table. Where
 * several modifiers are held, Alt is tested before Ctrl and Ctrl before Shift.
 */
#include "platform/key_translation.h"

#include <cctype>

namespace plat {
namespace {

struct ExtendedCodes {
  PhysicalKey key;
  uint8_t plain, shifted, ctrl, alt;  // scan codes of the extended key; 0 = none
};

// The scan codes the AT BIOS reports for the navigation and function keys.
constexpr ExtendedCodes kExtended[] = {
    {PhysicalKey::up, 72, 72, 141, 152},    {PhysicalKey::down, 80, 80, 145, 160},
    {PhysicalKey::left, 75, 75, 115, 155},  {PhysicalKey::right, 77, 77, 116, 157},
    {PhysicalKey::home, 71, 71, 119, 151},  {PhysicalKey::end, 79, 79, 117, 159},
    {PhysicalKey::pgUp, 73, 73, 132, 153},  {PhysicalKey::pgDn, 81, 81, 118, 161},
    {PhysicalKey::ins, 82, 82, 146, 162},   {PhysicalKey::del, 83, 83, 147, 163},
    {PhysicalKey::f1, 59, 84, 94, 104},     {PhysicalKey::f2, 60, 85, 95, 105},
    {PhysicalKey::f3, 61, 86, 96, 106},     {PhysicalKey::f4, 62, 87, 97, 107},
    {PhysicalKey::f5, 63, 88, 98, 108},     {PhysicalKey::f6, 64, 89, 99, 109},
    {PhysicalKey::f7, 65, 90, 100, 110},    {PhysicalKey::f8, 66, 91, 101, 111},
    {PhysicalKey::f9, 67, 92, 102, 112},    {PhysicalKey::f10, 68, 93, 103, 113},
    {PhysicalKey::f11, 133, 135, 137, 139}, {PhysicalKey::f12, 134, 136, 138, 140},
};

// The two strings run in parallel, so a sign added to one needs its partner at the same index in
// the other. A character found in neither way returns unchanged.
char shifted(char c) {
  if (std::isalpha(static_cast<unsigned char>(c))) return static_cast<char>(std::toupper(c));
  static constexpr const char* kFrom = "1234567890-=[];'`\\,./";
  static constexpr const char* kTo = "!@#$%^&*()_+{}:\"~|<>?";
  for (int i = 0; kFrom[i]; ++i)
    if (kFrom[i] == c) return kTo[i];
  return c;
}

std::optional<KeyEvent> characterKey(const KeyPress& p) {
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p.ch)));
  // The scan code is taken from the unshifted character because it names the key, not the sign:
  // Shift with 1 gives '!' with scan code 2.
  KeyEvent base = keyForChar(c);
  if (p.alt) {
    // Alt with a sign other than a letter or digit yields no key at all.
    if (std::isalnum(static_cast<unsigned char>(c))) return altKey(c);
    return std::nullopt;
  }
  if (p.ctrl) {
    if (std::isalpha(static_cast<unsigned char>(c))) return ctrlKey(c);
    return std::nullopt;
  }
  char out = p.shift ? shifted(c) : c;
  return KeyEvent{static_cast<uint8_t>(out), base.scan};
}

}  // namespace

std::optional<KeyEvent> biosKeyFor(const KeyPress& p) {
  switch (p.key) {
    case PhysicalKey::none: return std::nullopt;
    case PhysicalKey::character: return characterKey(p);
    case PhysicalKey::enter:
      if (p.alt) return KeyEvent{0, 28};
      return KeyEvent{static_cast<uint8_t>(p.ctrl ? 10 : 13), scan::enter};
    case PhysicalKey::esc: return KeyEvent{static_cast<uint8_t>(p.alt ? 0 : 27), scan::esc};
    case PhysicalKey::backspace:
      if (p.alt) return KeyEvent{0, 14};
      return KeyEvent{static_cast<uint8_t>(p.ctrl ? 127 : 8), scan::backspace};
    case PhysicalKey::tab:
      if (p.alt) return std::nullopt;
      if (p.ctrl) return KeyEvent{0, 148};
      // Shift-Tab differs from Tab only in having character 0; the scan code is 15 for both.
      return p.shift ? KeyEvent{0, scan::tab} : KeyEvent{9, scan::tab};
    case PhysicalKey::space: return KeyEvent{' ', scan::space};
    default: break;
  }
  for (const ExtendedCodes& e : kExtended) {
    if (e.key != p.key) continue;
    // One modifier picks the column, so Ctrl+Shift+F1 gives 94, the same as Ctrl+F1.
    uint8_t code = p.alt ? e.alt : p.ctrl ? e.ctrl : p.shift ? e.shifted : e.plain;
    return KeyEvent{0, code};
  }
  return std::nullopt;
}

// A held shift is reported as the left one, whichever it was, and the lock bits stay clear. Shift
// with Alt gives 0x02 | 0x08 = 0x0A.
uint8_t shiftStateFor(bool shiftHeld, bool ctrl, bool alt) {
  return static_cast<uint8_t>((shiftHeld ? shift::leftShift : 0) | (ctrl ? shift::ctrl : 0) |
                              (alt ? shift::alt : 0));
}

}  // namespace plat
