// Number texts and the small text helpers every screen, protocol and file writer shares, so that a
// value looks the same wherever it appears.
//
// Widths are minimum field widths in the usual way: a text that does not fit is not cut, but the
// real forms switch to the scientific form (or a row of '*') before that happens. Real texts are at
// most 48 characters; fixed-digit forms take 1..250 digits.
//
// The standard scientific form (the one task and settings files use) of total width w is
//   sign or blank, one digit, '.', max(0, w - 9) decimals, 'E', exponent sign, four exponent digits
// e.g. 500 in 17 columns is " 5.00000000E+0002". Rounding is correct rounding of the binary value,
// exact halves to even (0.125 with 2 decimals is "0.12"). A text whose digits are all zero never
// carries a minus sign. NaN and infinities give a row of '*' as wide as the field (at least one).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace merak {

// --- Integers -------------------------------------------------------------------------------

// Decimal, right-aligned in at least `width` characters (a negative width counts as 0).
std::string intText(int64_t value, int width);
// Exactly `digits` (1..250) decimal digits of |value|, zero-filled, higher digits dropped.
std::string decDigits(int64_t value, int digits);
// Exactly `digits` (1..250) upper-case hexadecimal / binary digits, zero-filled.
std::string hexDigits(uint16_t value, int digits);
std::string binDigits(uint16_t value, int digits);
// Exactly `digits` (1..250) digits in `base` (2..36; digits 0-9 then A-Z). Base 16 prints BCD
// clock values as their decimal digits.
std::string baseDigits(uint32_t value, int digits, int base);

// --- Reals ----------------------------------------------------------------------------------

// floor(log10 |x|) of the exact value (1000 gives 3, 0.1 gives -1, 0.099 gives -2); 0 for 0 and for
// values that are not finite.
int decimalExponent(double x);

// The standard scientific form in `width` characters (see above); width is limited to 48.
std::string standardSciText(double x, int width);
// The plain fixed form with `decimals` decimals, right-aligned in at least `width` characters; no
// point when decimals is 0.
std::string plainFixedText(double x, int width, int decimals);

// Scientific form in `width` characters with a two-digit exponent ("5.000E+02"). Exponents of three
// digits take one mantissa digit instead; widths of 6 or less, and values that cannot fit at all,
// give `width` '*'.
std::string sciText(double x, int width);
// Fixed form with `decimals` decimals in `width` when decimalExponent(x) < width - decimals - 2 and
// the text fits, otherwise sciText(x, width).
std::string fixedText(double x, int width, int decimals);
// Fixed form with as many decimals as the width allows, or sciText when the value is too large or
// too small for the width.
std::string autoText(double x, int width);
// autoText without leading blanks and, in fixed form, without trailing zeros (nor a bare point):
// the form for values in messages, hints and most fields. numText(100, 12) is "100".
std::string numText(double x, int width);
// Like numText, but the removed zeros become blanks in front: same width as autoText, still
// right-aligned, so columns of values line up on their last digit.
std::string numTextPadded(double x, int width);
std::string autoTextTrimmed(double x, int width);
std::string fixedTextTrimmed(double x, int width, int decimals);
std::string fixedTextCompact(double x, int width, int decimals);
// x rounded to `digits` significant digits (fewer than 1 counts as 1), through the standard
// scientific text of digits + 8 characters, so the value is exactly what that text reads back as.
double roundToDigits(double x, int digits);
// The plain standard form: decimals >= 0 gives the fixed form in at least `width` (at most 40)
// characters; negative decimals give the standard scientific form of `width` (23 when width <= 0).
// A fixed text longer than 48 characters would be unreadable and is written scientifically instead.
std::string realText(double x, int width, int decimals);
// realText without the width limit of 40 (protocol columns the user sizes himself); the fixed text
// is still limited to 48 characters.
std::string realTextUnlimited(double x, int width, int decimals);
// " [" + numText(x, 11) + "]", the limit shown after a range error.
std::string bracketValue(double x);

// --- Text helpers ---------------------------------------------------------------------------

// Padded with blanks to n characters, or cut to n (n < 0 counts as 0).
std::string padRight(std::string_view text, int n);
// Blanks trimmed at both ends, cut to width, placed in `width` blanks: mode 0 left, 1 centred
// (left part (width - length) / 2), any other mode right.
std::string alignText(std::string_view text, int width, int mode);
std::string repeatText(std::string_view text, int n);
// The n-th item (1-based) of a list whose items are separated by runs of any of `separators`;
// empty when there is no such item. listItem("Ne Ano", 2, " ") is "Ano".
std::string listItem(std::string_view list, int n, std::string_view separators);
// Leading blanks removed.
std::string trimLeft(std::string_view text);
// Blanks removed at both ends.
std::string trimBlanks(std::string_view text);

}  // namespace merak
