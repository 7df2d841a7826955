/*
 * Pins down, as exact strings, how numbers become text of a given width and how texts are padded,
 * aligned and split. Most tests walk a local table and stream the input value, so a failure names
 * its row. The column-bound real forms share one scheme: fixed notation while the digits fit, then
 * scientific notation, then a row of asterisks when even that is too wide. Blanks count in the
 * comparison, so a shifted sign column or pad fails here.
 */
#include "ui/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace merak {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct RealCase {
  double x;
  int width;
  const char* expected;
};

struct FixedCase {
  double x;
  int width;
  int decimals;
  const char* expected;
};

// The exponent is the largest e with 10^e not above |x|: 9.99 gives 0, 1000 gives 3, 0.099 gives
// -2. Zero, NaN and infinity also give 0, so a result of 0 does not prove that the value lies
// between 1 and 10.
TEST(NumberText, DecimalExponentIsExactAtPowersOfTen) {
  const struct {
    double x;
    int expected;
  } cases[] = {
      {0.0, 0},    {-0.0, 0},    {1.0, 0},      {9.99, 0},      {10.0, 1},     {1000.0, 3},
      {999.9999, 2}, {-1000.0, 3}, {0.1, -1},   {0.099, -2},    {0.5, -1},     {0.001, -3},
      {1e-5, -5},  {1.2e-5, -5}, {1e308, 308},  {5e-324, -324}, {kNaN, 0},     {kInf, 0},
      // The double nearest a power of ten may lie on either side of it; the exact binary value
      // decides, also where seventeen digits round up to the power.
      {1e-14, -15}, {-1e-14, -15}, {1e-13, -13}, {1e-7, -8}, {1e-300, -300}, {1e22, 22},
      {1e23, 22},  {std::nextafter(0.001, 0.0), -4}, {std::nextafter(1e-14, 1.0), -14},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalExponent(c.x), c.expected) << c.x;
}

// Sign column, digit, point, E, exponent sign and four exponent digits take nine characters, so
// the decimals are width - 9: width 17 leaves 8, width 23 leaves 14. Below 9 the text is longer
// than the width asked for.
TEST(NumberText, StandardScientificForm) {
  const RealCase cases[] = {
      {500, 17, " 5.00000000E+0002"},
      {-500, 18, "-5.000000000E+0002"},
      {0, 17, " 0.00000000E+0000"},
      {-0.0, 17, " 0.00000000E+0000"},
      {9.999999999, 17, " 1.00000000E+0001"},  // carry renormalises the mantissa
      {1e-300, 17, " 1.00000000E-0300"},
      {500, 23, " 5.00000000000000E+0002"},
      {500, 9, " 5.E+0002"},                 // no decimals, point kept
      {500, 5, " 5.E+0002"},                 // narrower widths keep the shortest form
      {2.5, 9, " 2.E+0000"},                 // exact halves round to even
      {3.5, 9, " 4.E+0000"},
      {1.125, 11, " 1.12E+0000"},
      {1.375, 11, " 1.38E+0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(standardSciText(c.x, c.width), c.expected) << c.x << " w" << c.width;
}

// With two exponent digits the frame takes seven characters, so width 10 leaves three decimals.
// 9.9996e99 rounded to three decimals carries to 1e100, whose longer exponent leaves only two.
// Unlike the standard form, this one keeps to its width and gives asterisks when it cannot.
TEST(NumberText, ScientificFormShortensTheExponent) {
  const RealCase cases[] = {
      {500, 10, " 5.000E+02"},
      {-500, 10, "-5.000E+02"},
      {1e15, 10, " 1.000E+15"},
      {0, 8, " 0.0E+00"},
      {-0.0, 8, " 0.0E+00"},
      {7, 7, " 7.E+00"},
      {1e100, 10, " 1.00E+100"},   // a third exponent digit costs a decimal, not a digit of it
      {9.9996e99, 10, " 1.00E+100"},
      {-1e-100, 9, "-1.0E-100"},
      {1e100, 7, "*******"},       // nothing left to give up
      {500, 6, "******"},
      {500, 3, "***"},
      {500, 0, ""},
      {kNaN, 7, "*******"},
      {-kInf, 9, "*********"},
  };
  for (const auto& c : cases) {
    const std::string t = sciText(c.x, c.width);
    EXPECT_EQ(t, c.expected) << c.x << " w" << c.width;
    if (c.width > 0) {
      EXPECT_EQ(static_cast<int>(t.size()), c.width) << c.x;
    }
  }
}

// Rounding works on the exact binary value, with true halves going to the even digit. A negative
// value that rounds to zero loses its minus, as -0.001 does, while -2.5 keeps it in -2.
TEST(NumberText, PlainFixedFormRounding) {
  const FixedCase cases[] = {
      {0.125, 0, 2, "0.12"},  {0.375, 0, 2, "0.38"},   {2.5, 0, 0, "2"},       {-2.5, 0, 0, "-2"},
      {1.005, 0, 2, "1.00"},  // the double lies below the half
      {-0.001, 6, 2, "  0.00"}, {-0.0, 4, 1, " 0.0"},  {3.14159, 8, 3, "   3.142"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainFixedText(c.x, c.width, c.decimals), c.expected) << c.x;
}

// Fixed notation needs an exponent below width - decimals - 2, and the rounded text must fit as
// well. 999.996 in width 7 has exponent 2, below 3, and rounds to the seven characters 1000.00;
// its negative would need eight.
TEST(NumberText, FixedTextSwitchesToScientific) {
  const FixedCase cases[] = {
      {3.14159, 10, 3, "     3.142"},
      {12345678, 10, 3, " 1.235E+07"},  // exponent 7 is not below 10 - 3 - 2
      {99999, 10, 3, " 99999.000"},
      {999.996, 7, 2, "1000.00"},
      {-999.996, 7, 2, "-1.E+03"},      // the carry and the sign would overflow the width
      {5, 6, 0, "     5"},
      {-5, 3, 0, " -5"},
      {1.5, 3, 5, "***"},
      {kNaN, 5, 1, "*****"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixedText(c.x, c.width, c.decimals), c.expected) << c.x;
  // Trimming removes the padding. The compact form also drops zeros after the point, so 100.00
  // becomes 100 with its own zeros intact, and the mantissa zeros of 1.000E+12 stay.
  EXPECT_EQ(fixedTextTrimmed(3.14159, 10, 3), "3.142");
  EXPECT_EQ(fixedTextCompact(2.5, 10, 3), "2.5");
  EXPECT_EQ(fixedTextCompact(100, 10, 2), "100");
  EXPECT_EQ(fixedTextCompact(1e12, 10, 2), "1.000E+12");
}

// From 1 upwards the decimals are width - 3 - exponent: in width 10, 1234567 gets one, while
// 12345678 gets none and no point. -99999.99 in width 8 would get one too, but rounds to
// -100000.0, nine characters, so scientific form takes over.
TEST(NumberText, AutoTextAtTheSwitchPoints) {
  const RealCase cases[] = {
      {1e15, 10, " 1.000E+15"},
      {2.5, 12, " 2.500000000"},
      {100, 12, " 100.0000000"},
      {0.000012, 12, " 0.000012000"},
      {0.000012, 6, "******"},
      {999999999, 10, " 999999999"},  // exponent width - 2: no decimals
      {1e9, 10, " 1.000E+09"},
      {12345678, 10, "  12345678"},
      {1234567, 10, " 1234567.0"},
      {2e-6, 10, " 0.0000020"},       // smallest exponent kept fixed in width 10 is -6
      {1e-6, 10, " 1.000E-06"},       // the double lies just below 1e-6: exponent -7
      {1e-7, 10, " 1.000E-07"},
      {-99999.99, 8, "-1.0E+05"},
      {-0.0, 8, " 0.00000"},
      {kNaN, 8, "********"},
  };
  for (const auto& c : cases) {
    const std::string t = autoText(c.x, c.width);
    EXPECT_EQ(t, c.expected) << c.x << " w" << c.width;
    EXPECT_EQ(static_cast<int>(t.size()), c.width) << c.x;
  }
  EXPECT_EQ(autoTextTrimmed(2.5, 12), "2.500000000");
}

// The width still decides the notation although the blanks are dropped: 123456789012 has exponent
// 11, above width - 2 = 10, and turns scientific.
TEST(NumberText, NumTextDropsTrailingZeros) {
  const RealCase cases[] = {
      {2.5, 12, "2.5"},         {100, 12, "100"},        {0.000012, 12, "0.000012"},
      {1e15, 10, "1.000E+15"},  {-0.0, 12, "0"},         {0, 12, "0"},
      {-2.5, 12, "-2.5"},       {0.1, 12, "0.1"},        {500, 11, "500"},
      {123456789012.0, 12, "1.23457E+11"},
  };
  for (const auto& c : cases) EXPECT_EQ(numText(c.x, c.width), c.expected) << c.x << " w" << c.width;
}

// Zeros are dropped before the blanks are added, so 2.5 ends at the right edge of the column
// behind nine blanks.
TEST(NumberText, NumTextPaddedKeepsTheColumn) {
  const RealCase cases[] = {
      {2.5, 12, "         2.5"},
      {100, 12, "         100"},
      {-0.25, 8, "   -0.25"},
      {1e15, 10, " 1.000E+15"},
  };
  for (const auto& c : cases) EXPECT_EQ(numTextPadded(c.x, c.width), c.expected) << c.x;
}

// Rounding may add a place, as 987.65 to 1000, and an exact half goes to the even digit, as 2.5 to
// 2.
TEST(NumberText, RoundToSignificantDigits) {
  const struct {
    double x;
    int digits;
    double expected;
  } cases[] = {
      {123456, 3, 123000}, {0.0123456, 2, 0.012}, {-987.65, 1, -1000}, {987.65, 0, 1000},
      {2.5, 1, 2},         {0.37, 1, 0.4},        {0.078125, 1, 0.08}, {32, 1, 30},
      {0, 4, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(roundToDigits(c.x, c.digits), c.expected) << c.x;
  // NaN compares unequal to itself, so a table row could not express this case.
  EXPECT_TRUE(std::isnan(roundToDigits(kNaN, 3)));
}

// Negative decimals select the standard scientific form, where width 0 gives the 23-character
// text. Otherwise the width is a minimum: 10 in width 1 keeps both digits. Padding stops at 40
// characters, 36 blanks plus 1.00, except in the unlimited variant.
TEST(NumberText, RealTextForms) {
  EXPECT_EQ(realText(500, 17, -1), " 5.00000000E+0002");
  EXPECT_EQ(realText(500, 0, -1), " 5.00000000000000E+0002");
  EXPECT_EQ(realText(10, 1, 0), "10");
  EXPECT_EQ(realText(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(realText(-0.001, 6, 2), "  0.00");
  EXPECT_EQ(realText(1, 60, 2), std::string(36, ' ') + "1.00");
  EXPECT_EQ(realTextUnlimited(1, 60, 2), std::string(56, ' ') + "1.00");
  EXPECT_EQ(realText(1e300, 10, 2), "1.00000000E+0300");
  EXPECT_EQ(bracketValue(500), " [500]");
  EXPECT_EQ(bracketValue(-0.5), " [-0.5]");
}

// The digit functions keep the lowest digits, fill with zeros on the left and, for decDigits, drop
// the sign.
TEST(NumberText, IntegerForms) {
  EXPECT_EQ(intText(42, 5), "   42");
  EXPECT_EQ(intText(-42, 2), "-42");
  EXPECT_EQ(intText(7, -3), "7");
  EXPECT_EQ(decDigits(-42, 3), "042");
  EXPECT_EQ(decDigits(123456, 3), "456");
  EXPECT_EQ(decDigits(5, 0), "5");
  EXPECT_EQ(decDigits(INT32_MIN, 10), "2147483648");
  // The magnitude 2^63 is one above INT64_MAX, so negating the value as a signed number would
  // overflow.
  EXPECT_EQ(decDigits(INT64_MIN, 19), "9223372036854775808");
  EXPECT_EQ(hexDigits(255, 4), "00FF");
  EXPECT_EQ(hexDigits(0xABCD, 2), "CD");
  EXPECT_EQ(binDigits(5, 8), "00000101");
  EXPECT_EQ(binDigits(0xFFFF, 17), "01111111111111111");
  EXPECT_EQ(baseDigits(0x59, 2, 16), "59");
  EXPECT_EQ(baseDigits(35, 2, 36), "0Z");
  // Base 1 falls back to binary: 8 + 2 = 10.
  EXPECT_EQ(baseDigits(10, 4, 1), "1010");
  // The digit count is capped at 250.
  EXPECT_EQ(hexDigits(1, 300).size(), 250u);
}

// Modes 0, 1 and 2 align left, centre and right after the outer blanks are stripped. When centring
// leaves an odd blank it goes to the right: abc in width 6 gets one before and two after.
TEST(NumberText, TextHelpers) {
  EXPECT_EQ(padRight("abc", 5), "abc  ");
  EXPECT_EQ(padRight("abcdef", 3), "abc");
  EXPECT_EQ(padRight("x", -1), "");
  const struct {
    const char* text;
    int width, mode;
    const char* expected;
  } aligned[] = {
      {"  ab  ", 6, 0, "ab    "}, {"  ab  ", 6, 1, "  ab  "}, {"abc", 6, 1, " abc  "},
      {"abc", 6, 2, "   abc"},    {"abcdef", 3, 1, "abc"},    {"   ", 2, 1, "  "},
  };
  for (const auto& c : aligned) EXPECT_EQ(alignText(c.text, c.width, c.mode), c.expected) << c.text;
  EXPECT_EQ(repeatText("ab", 3), "ababab");
  EXPECT_EQ(repeatText("x", 0), "");
  EXPECT_EQ(listItem("Ne Ano", 1, " "), "Ne");
  EXPECT_EQ(listItem("Ne Ano", 2, " "), "Ano");
  EXPECT_EQ(listItem("Ne Ano", 3, " "), "");
  EXPECT_EQ(listItem("Ne Ano", 0, " "), "");
  // Any character of the separator set splits, and a run of them counts as one, so no empty item
  // appears between a and b.
  EXPECT_EQ(listItem("  a,, b ", 2, " ,"), "b");
}

}  // namespace
}  // namespace merak
