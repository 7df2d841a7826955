/*
 * Runs a table of key presses, given as physical key or character plus modifiers, through
 * biosKeyFor and compares the resulting character and scan code. A press without a BIOS code is
 * expected to give an empty result.
 */
#include "platform/key_translation.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

struct Case {
  KeyPress press;
  int ch, scan;  // -1: no key
};

// Named keys carry character 0; chr below passes the unshifted character with the shift flag, and
// the translation has to derive 'A' or '!' from it.
KeyPress key(PhysicalKey k, bool shift = false, bool ctrl = false, bool alt = false) {
  return {k, 0, shift, ctrl, alt};
}
KeyPress chr(char c, bool shift = false, bool ctrl = false, bool alt = false) {
  return {PhysicalKey::character, c, shift, ctrl, alt};
}

TEST(KeyTranslation, BiosCodesOfEveryKeyTheProgramUses) {
  // Alt clears the character and keeps a letter's scan code, but digits get a range of their own:
  // 1 is 120, 9 is 128 and 0 follows as 129. Ctrl turns a letter into its place in the alphabet,
  // so s gives 19, with the scan code unchanged.
  const Case cases[] = {
      {key(PhysicalKey::home), 0, 71},      {key(PhysicalKey::up), 0, 72},
      {key(PhysicalKey::pgUp), 0, 73},      {key(PhysicalKey::left), 0, 75},
      {key(PhysicalKey::right), 0, 77},     {key(PhysicalKey::end), 0, 79},
      {key(PhysicalKey::down), 0, 80},      {key(PhysicalKey::pgDn), 0, 81},
      {key(PhysicalKey::ins), 0, 82},       {key(PhysicalKey::del), 0, 83},
      {key(PhysicalKey::f1), 0, 59},        {key(PhysicalKey::f10), 0, 68},
      {key(PhysicalKey::f2, true), 0, 85},  {key(PhysicalKey::f3, false, true), 0, 96},
      {key(PhysicalKey::f4, false, false, true), 0, 107},
      {key(PhysicalKey::tab, true), 0, 15}, {key(PhysicalKey::tab), 9, 15},
      {key(PhysicalKey::enter), 13, 28},    {key(PhysicalKey::esc), 27, 1},
      {key(PhysicalKey::backspace), 8, 14}, {key(PhysicalKey::space), 32, 57},
      {key(PhysicalKey::left, false, true), 0, 115},
      {key(PhysicalKey::right, false, true), 0, 116},
      {key(PhysicalKey::pgDn, false, true), 0, 118},
      {chr('a'), 'a', 30},                  {chr('a', true), 'A', 30},
      {chr('1', true), '!', 2},             {chr('-'), '-', 12},
      {chr('q', false, false, true), 0, 16}, {chr('m', false, false, true), 0, 50},
      {chr('1', false, false, true), 0, 120}, {chr('9', false, false, true), 0, 128},
      {chr('0', false, false, true), 0, 129},
      {chr('s', false, true), 19, 31},      {chr('q', false, true), 17, 16},
      {chr('c', false, true), 3, 46},       {chr('z', false, true), 26, 44},
      {chr('h', false, true), 8, 35},       {chr('y', false, true), 25, 21},
      {key(PhysicalKey::tab, false, false, true), -1, -1},
  };
  for (const Case& c : cases) {
    auto got = biosKeyFor(c.press);
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.press.key)) + " ch '" +
                 std::string(1, c.press.ch) + "' shift " + std::to_string(c.press.shift) +
                 " ctrl " + std::to_string(c.press.ctrl) + " alt " + std::to_string(c.press.alt));
    // Such a case ends here, since reading the empty result below would be undefined.
    if (c.ch < 0) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->ch, c.ch);
    EXPECT_EQ(got->scan, c.scan);
  }
}

}  // namespace
}  // namespace plat
