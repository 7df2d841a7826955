/*
 * Formats integers and reals as text of a wanted width, and holds small helpers for padding,
 * aligning and splitting strings. Real digits come from snprintf through fixedDigits and sciParts.
 * fixedText and autoText pick fixed or exponent form from decimalExponent, fall back to sciText
 * when the rounded text is too wide, and end in asterisks when that does not fit either. The
 * trimmed, compact and padded variants only rework the text these two return.
 */
#include "ui/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace merak {

namespace {

constexpr int kMaxRealText = 48;
constexpr int kMaxDigits = 250;
// Bounds the text in sciParts: sign, digit, point, 40 decimals and an exponent such as e+308 come
// to 48 characters, which its buffer holds.
constexpr int kMaxDecimals = 40;

std::string stars(int width) { return std::string(static_cast<size_t>(std::max(width, 0)), '*'); }

// Never cuts: a text longer than width comes back whole, and fixedOrSci relies on that to detect
// overflow.
std::string padLeftTo(std::string text, int width) {
  if (width > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

bool allZeroDigits(const std::string& text, size_t from, size_t to) {
  for (size_t i = from; i < to && i < text.size(); ++i)
    if (text[i] >= '1' && text[i] <= '9') return false;
  return true;
}

// Mantissa digits and decimal exponent of x rounded to `decimals` decimals, as printf rounds.
struct SciParts {
  bool negative = false;
  std::string mantissa;  // "d.ddd" (or "d." with no decimals)
  int exponent = 0;
};

SciParts sciParts(double x, int decimals) {
  char buf[96];
  // The # flag keeps the point even without decimals, so the mantissa has the form "d." at least.
  // x must be finite, as inf or nan would offer no exponent to split off.
  std::snprintf(buf, sizeof buf, "%#.*e", std::clamp(decimals, 0, kMaxDecimals), x);
  std::string s(buf);
  SciParts p;
  size_t start = 0;
  if (s[0] == '-') {
    p.negative = true;
    start = 1;
  }
  const size_t e = s.find('e');
  p.mantissa = s.substr(start, e - start);
  p.exponent = std::atoi(s.c_str() + e + 1);
  if (allZeroDigits(p.mantissa, 0, p.mantissa.size())) {
    p.negative = false;
    p.exponent = 0;
  }
  return p;
}

// minDigits is a minimum, not a limit: with 2, exponent 5 gives E+05 and -120 gives E-120.
std::string exponentText(int exponent, int minDigits) {
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

std::string composeSci(const SciParts& p, int exponentDigits) {
  // A positive number gets a blank in place of the sign, so both signs take the same width.
  return std::string(1, p.negative ? '-' : ' ') + p.mantissa + exponentText(p.exponent, exponentDigits);
}

// The fixed text as printf rounds it, without a sign on an all-zero result.
std::string fixedDigits(double x, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  char buf[80];
  // snprintf returns the full length even when the buffer is too small. 1e300 with 2 decimals
  // needs 304 characters and is printed again into a string of that size plus the terminator.
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string s;
  if (n < static_cast<int>(sizeof buf)) {
    s.assign(buf, static_cast<size_t>(n));
  } else {
    s.assign(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", decimals, x);
    s.resize(static_cast<size_t>(n));
  }
  // Rounding can leave a sign on nothing: -0.004 with 2 decimals prints as -0.00 and becomes 0.00.
  if (s[0] == '-' && allZeroDigits(s, 1, s.size())) s.erase(0, 1);
  return s;
}

bool isFixedForm(const std::string& text) {
  return text.find('.') != std::string::npos && text.find('E') == std::string::npos;
}

// Number of trailing characters numText removes: zeros after the point, and the point itself
// when nothing is left behind it.
size_t trailingZeroCount(const std::string& text) {
  // Integers, exponent forms and asterisks are left alone, so 100 keeps its zeros, while "12.500"
  // gives 2 and "3.000" gives 4 with the point.
  if (!isFixedForm(text)) return 0;
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '0') --end;
  if (end > 0 && text[end - 1] == '.') --end;
  return text.size() - end;
}

std::string fixedOrSci(double x, int width, int decimals) {
  std::string t = padLeftTo(fixedDigits(x, decimals), width);
  // Rounding can add a digit the exponent did not foresee. For -9.9999999 in width 8, autoText
  // asks for 5 decimals, the result -10.00000 has 9 characters, and sciText returns -1.0E+01.
  if (static_cast<int>(t.size()) > width) return sciText(x, width);
  return t;
}

}  // namespace

// --- Integers -------------------------------------------------------------------------------

std::string intText(int64_t value, int width) {
  return padLeftTo(std::to_string(value), std::clamp(width, 0, kMaxDigits));
}

std::string decDigits(int64_t value, int digits) {
  // Negating as unsigned also covers the smallest int64_t, whose magnitude has no signed
  // counterpart. The sign is not printed and excess leading digits drop off: -1234 in 3 digits
  // gives 234.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string s(static_cast<size_t>(std::clamp(digits, 1, kMaxDigits)), '0');
  for (size_t i = s.size(); i-- > 0 && magnitude != 0; magnitude /= 10) s[i] = static_cast<char>('0' + magnitude % 10);
  return s;
}

std::string baseDigits(uint32_t value, int digits, int base) {
  static constexpr char kDigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const uint32_t b = static_cast<uint32_t>(std::clamp(base, 2, 36));
  std::string s(static_cast<size_t>(std::clamp(digits, 1, kMaxDigits)), '0');
  // Fills from the right and stops at the left edge, so 0x1234 in 2 hex digits gives 34.
  for (size_t i = s.size(); i-- > 0 && value != 0; value /= b) s[i] = kDigitChars[value % b];
  return s;
}

std::string hexDigits(uint16_t value, int digits) { return baseDigits(value, digits, 16); }
std::string binDigits(uint16_t value, int digits) { return baseDigits(value, digits, 2); }

// --- Reals ----------------------------------------------------------------------------------

int decimalExponent(double x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  // The exponent of the exact binary value, which a logarithm misses near powers of ten. Its
  // seventeen leading digits decide it unless they rounded up to a power of ten (the double
  // nearest 1e-14 lies just below it); then only the full expansion, which printf gives
  // exactly with enough digits (a double has at most 767 significant ones), decides.
  const SciParts p = sciParts(x, 16);
  if (p.mantissa != "1.0000000000000000") return p.exponent;
  char exact[800];
  std::snprintf(exact, sizeof exact, "%.770e", std::fabs(x));
  return std::atoi(std::strchr(exact, 'e') + 1);
}

std::string standardSciText(double x, int width) {
  width = std::min(width, kMaxRealText);
  if (!std::isfinite(x)) return stars(std::max(width, 1));
  // Sign, digit, point, E, exponent sign and four exponent digits take 9 characters, and the rest
  // are decimals: width 17 leaves 8. Below 9 the text is wider than asked.
  return padLeftTo(composeSci(sciParts(x, width - 9), 4), width);
}

std::string plainFixedText(double x, int width, int decimals) {
  width = std::clamp(width, 0, kMaxRealText);
  if (!std::isfinite(x)) return stars(std::max(width, 1));
  // Stays in fixed form even when too wide: 12345.678 with 2 decimals in width 6 returns the 8
  // characters 12345.68.
  return padLeftTo(fixedDigits(x, decimals), width);
}

std::string sciText(double x, int width) {
  width = std::min(width, kMaxRealText);
  // The shortest form, such as " 1.E+00", already takes 7 characters.
  if (width <= 6 || !std::isfinite(x)) return stars(width);
  // width - 7 decimals leave room for a sign and two exponent digits; a third exponent digit
  // costs one decimal.
  for (int decimals = width - 7; decimals >= 0; --decimals) {
    const SciParts p = sciParts(x, decimals);
    std::string t = composeSci(p, 2);
    if (static_cast<int>(t.size()) <= width) return padLeftTo(std::move(t), width);
  }
  return stars(width);
}

std::string fixedText(double x, int width, int decimals) {
  width = std::min(width, kMaxRealText);
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (!std::isfinite(x)) return stars(std::max(width, 1));
  // Sign, exponent + 1 digits, point and decimals must fit. In width 8 with 2 decimals the
  // exponent may reach 3: 1234.5 stays fixed, 12345 becomes " 1.2E+04".
  if (decimalExponent(x) < width - decimals - 2) return fixedOrSci(x, width, decimals);
  return sciText(x, width);
}

std::string autoText(double x, int width) {
  width = std::min(width, kMaxRealText);
  if (!std::isfinite(x)) return stars(std::max(width, 1));
  const int e = decimalExponent(x);
  // Very small numbers would lose their digits in fixed form. In width 9 the limit is -6, so 2e-6
  // stays fixed and 2e-7 goes to sciText.
  if (e > width - 2 || e < -(2 * width / 3)) return sciText(x, width);
  // At e = width - 2 the room for decimals is -1: the integer alone still fits.
  const int decimals = std::max(0, e < 0 ? width - 3 : width - e - 3);
  return fixedOrSci(x, width, decimals);
}

std::string numText(double x, int width) {
  std::string t = trimLeft(autoText(x, width));
  t.resize(t.size() - trailingZeroCount(t));
  return t;
}

std::string numTextPadded(double x, int width) {
  std::string t = autoText(x, width);
  const size_t n = trailingZeroCount(t);
  t.resize(t.size() - n);
  // The removed zeros return as blanks in front, so the length is unchanged: 2.5 in width 8 goes
  // from " 2.50000" to "     2.5".
  t.insert(0, n, ' ');
  return t;
}

std::string autoTextTrimmed(double x, int width) { return trimLeft(autoText(x, width)); }

std::string fixedTextTrimmed(double x, int width, int decimals) {
  return trimLeft(fixedText(x, width, decimals));
}

std::string fixedTextCompact(double x, int width, int decimals) {
  std::string t = fixedTextTrimmed(x, width, decimals);
  t.resize(t.size() - trailingZeroCount(t));
  return t;
}

double roundToDigits(double x, int digits) {
  if (!std::isfinite(x)) return x;
  digits = std::clamp(digits, 1, kMaxRealText - 8);
  // Width digits + 8 leaves digits - 1 decimals after the leading digit. 1234.5 to 3 digits prints
  // as " 1.23E+0003" and reads back as 1230.
  const std::string t = standardSciText(x, digits + 8);
  return std::strtod(t.c_str(), nullptr);
}

std::string realTextUnlimited(double x, int width, int decimals) {
  width = std::min(width, kMaxDigits);
  // Negative decimals select the exponent form; without a width, 23 characters give 15 significant
  // digits.
  if (decimals < 0) return standardSciText(x, width <= 0 ? 23 : std::min(width, kMaxRealText));
  if (!std::isfinite(x)) return stars(std::max(width, 1));
  std::string t = fixedDigits(x, decimals);
  if (static_cast<int>(t.size()) > kMaxRealText) t = trimLeft(standardSciText(x, 17));
  return padLeftTo(std::move(t), width);
}

std::string realText(double x, int width, int decimals) {
  return realTextUnlimited(x, std::min(width, 40), decimals);
}

std::string bracketValue(double x) { return " [" + numText(x, 11) + "]"; }

// --- Text helpers ---------------------------------------------------------------------------

std::string padRight(std::string_view text, int n) {
  std::string s(text.substr(0, static_cast<size_t>(std::max(n, 0))));
  s.resize(static_cast<size_t>(std::max(n, 0)), ' ');
  return s;
}

std::string alignText(std::string_view text, int width, int mode) {
  const size_t first = text.find_first_not_of(' ');
  std::string_view t = first == std::string_view::npos ? std::string_view{} : text.substr(first);
  // For an all-blank text find_last_not_of returns npos, and adding 1 wraps to 0, so t stays
  // empty.
  t = t.substr(0, t.find_last_not_of(' ') + 1);
  const size_t w = static_cast<size_t>(std::max(width, 0));
  t = t.substr(0, w);
  size_t left = 0;
  // Mode 1 centres with the odd blank on the right, so "abc" in 6 becomes " abc  "; 0 aligns left
  // and other modes align right. The cut to w above keeps the subtraction from wrapping.
  if (mode == 1) left = (w - t.size()) / 2;
  else if (mode != 0) left = w - t.size();
  std::string s(w, ' ');
  s.replace(left, t.size(), t);
  return s;
}

std::string repeatText(std::string_view text, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

std::string listItem(std::string_view list, int n, std::string_view separators) {
  size_t pos = 0;
  for (int item = 1;; ++item) {
    // A run of separators counts as one, so item 2 of "a,,b" with a comma is b. An n below 1 or
    // past the last item ends here with an empty string.
    pos = list.find_first_not_of(separators, pos);
    if (pos == std::string_view::npos) return {};
    const size_t end = std::min(list.find_first_of(separators, pos), list.size());
    if (item == n) return std::string(list.substr(pos, end - pos));
    pos = end;
  }
}

std::string trimLeft(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string{} : std::string(text.substr(first));
}

}  // namespace merak
