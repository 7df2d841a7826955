/*
 * Builds bitmap faces in 6 x 10 cells, one for each code page, and derives an 8 x 8 face from the
 * CP437 one. Drawings written as text are parsed into row bytes, accented letters are composed
 * from base letters already in the face, and the line, shade and block characters are computed
 * last from the cell size. Row r of a glyph is the byte at code * height + r, with bit 7 as the
 * leftmost pixel. The order matters: a base must be in place before a letter is composed from it.
 * Finished faces are kept for the whole run and shared by reference.
 */
#include "platform/graphics/glyph_face.h"

#include <cstring>

namespace plat {
namespace {

// One glyph: its rows from row 1 down, '/' between rows, '#' a set pixel. Seven rows are the
// face; an eighth and ninth are descenders.
struct Drawing {
  // The glyph's place in the face; when two tables used for one page give the same code, the one
  // put later wins.
  uint8_t code;
  // Five columns to a row. Seven rows fill rows 1..7 of the cell, an eighth lands in row 8, and
  // rows the string doesn't reach stay blank.
  const char* rows;
};

// Shared by both code pages and put first, because the accented letters take their bases from
// here. Redrawing a base letter changes each letter composed from it too, and may change which row
// compose() drops to make room for a mark.
constexpr Drawing kDrawings[] = {
    // symbols of the control codes
    {0x01, ".###./#...#/##.##/#...#/#.#.#/#...#/.###."},
    {0x02, ".###./#####/#.#.#/#####/#...#/##.##/.###."},
    {0x03, "...../.#.#./#####/#####/.###./..#../....."},
    {0x04, "...../..#../.###./#####/.###./..#../....."},
    {0x05, "..#../.###./..#../#.#.#/#####/..#../.###."},
    {0x06, "..#../.###./#####/#####/..#../.###./....."},
    {0x07, "...../...../.###./.###./.###./...../....."},
    {0x08, "#####/#####/#...#/#...#/#...#/#####/#####"},
    {0x09, "...../.###./#...#/#...#/#...#/.###./....."},
    {0x0A, "#####/#...#/.###./.###./.###./#...#/#####"},
    {0x0B, "..###/...##/..#.#/.##../#..#./#..#./.##.."},
    {0x0C, ".###./#...#/#...#/.###./..#../#####/..#.."},
    {0x0D, "..###/..#.#/..#../..#../.##../###../##..."},
    {0x0E, ".####/.#..#/.####/.#..#/.#.##/##.##/##..."},
    {0x0F, "..#../#.#.#/.###./##.##/.###./#.#.#/..#.."},
    {0x10, "#..../##.../###../####./###../##.../#...."},
    {0x11, "....#/...##/..###/.####/..###/...##/....#"},
    {0x12, "..#../.###./#.#.#/..#../#.#.#/.###./..#.."},
    {0x13, ".#.#./.#.#./.#.#./.#.#./.#.#./...../.#.#."},
    {0x14, ".####/#.#.#/#.#.#/.##.#/..#.#/..#.#/..#.#"},
    {0x15, ".###./#..../.##../#..#./.##../...#./###.."},
    {0x16, "...../...../...../...../#####/#####/....."},
    {0x17, "..#../.###./#.#.#/..#../#.#.#/.###./..#../#####"},
    {0x18, "..#../.###./#.#.#/..#../..#../..#../..#.."},
    {0x19, "..#../..#../..#../..#../#.#.#/.###./..#.."},
    {0x1A, "...../..#../...#./#####/...#./..#../....."},
    {0x1B, "...../..#../.#.../#####/.#.../..#../....."},
    {0x1C, "...../...../#..../#..../#..../#####/....."},
    {0x1D, "...../.#.#./#...#/#####/#...#/.#.#./....."},
    {0x1E, "...../..#../..#../.###./.###./#####/....."},
    {0x1F, "...../#####/.###./.###./..#../..#../....."},
    // ASCII
    {' ', "...../...../...../...../...../...../....."},
    {'!', "..#../..#../..#../..#../..#../...../..#.."},
    {'"', ".#.#./.#.#./.#.#./...../...../...../....."},
    {'#', ".#.#./.#.#./#####/.#.#./#####/.#.#./.#.#."},
    {'$', "..#../.####/#.#../.###./..#.#/####./..#.."},
    {'%', "##.../##..#/...#./..#../.#.../#..##/...##"},
    {'&', ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#"},
    {'\'', "..#../..#../.#.../...../...../...../....."},
    {'(', "...#./..#../.#.../.#.../.#.../..#../...#."},
    {')', ".#.../..#../...#./...#./...#./..#../.#..."},
    {'*', "...../..#../#.#.#/.###./#.#.#/..#../....."},
    {'+', "...../..#../..#../#####/..#../..#../....."},
    {',', "...../...../...../...../...../..##./..#../.#..."},
    {'-', "...../...../...../#####/...../...../....."},
    {'.', "...../...../...../...../...../.##../.##.."},
    {'/', "...../....#/...#./..#../.#.../#..../....."},
    {'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."},
    {'1', "..#../.##../..#../..#../..#../..#../.###."},
    {'2', ".###./#...#/....#/...#./..#../.#.../#####"},
    {'3', "#####/...#./..#../...#./....#/#...#/.###."},
    {'4', "...#./..##./.#.#./#..#./#####/...#./...#."},
    {'5', "#####/#..../####./....#/....#/#...#/.###."},
    {'6', "..##./.#.../#..../####./#...#/#...#/.###."},
    {'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    {'8', ".###./#...#/#...#/.###./#...#/#...#/.###."},
    {'9', ".###./#...#/#...#/.####/....#/...#./.##.."},
    {':', "...../.##../.##../...../.##../.##../....."},
    {';', "...../.##../.##../...../.##../..#../.#..."},
    {'<', "...#./..#../.#.../#..../.#.../..#../...#."},
    {'=', "...../...../#####/...../#####/...../....."},
    {'>', ".#.../..#../...#./....#/...#./..#../.#..."},
    {'?', ".###./#...#/....#/...#./..#../...../..#.."},
    {'@', ".###./#...#/....#/.##.#/#.#.#/#.#.#/.###."},
    {'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"},
    {'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {'C', ".###./#...#/#..../#..../#..../#...#/.###."},
    {'D', "###../#..#./#...#/#...#/#...#/#..#./###.."},
    {'E', "#####/#..../#..../####./#..../#..../#####"},
    {'F', "#####/#..../#..../####./#..../#..../#...."},
    {'G', ".###./#...#/#..../#.###/#...#/#...#/.####"},
    {'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {'I', ".###./..#../..#../..#../..#../..#../.###."},
    {'J', "..###/...#./...#./...#./...#./#..#./.##.."},
    {'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"},
    {'L', "#..../#..../#..../#..../#..../#..../#####"},
    {'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"},
    {'N', "#...#/#...#/##..#/#.#.#/#..##/#...#/#...#"},
    {'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."},
    {'P', "####./#...#/#...#/####./#..../#..../#...."},
    {'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"},
    {'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {'S', ".####/#..../#..../.###./....#/....#/####."},
    {'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."},
    {'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    {'W', "#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#."},
    {'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."},
    {'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {'[', ".###./.#.../.#.../.#.../.#.../.#.../.###."},
    {'\\', "...../#..../.#.../..#../...#./....#/....."},
    {']', ".###./...#./...#./...#./...#./...#./.###."},
    {'^', "..#../.#.#./#...#/...../...../...../....."},
    {'_', "...../...../...../...../...../...../...../#####"},
    {'`', ".#.../..#../...#./...../...../...../....."},
    {'a', "...../...../.###./....#/.####/#...#/.####"},
    {'b', "#..../#..../#.##./##..#/#...#/#...#/####."},
    {'c', "...../...../.###./#..../#..../#...#/.###."},
    {'d', "....#/....#/.##.#/#..##/#...#/#...#/.####"},
    {'e', "...../...../.###./#...#/#####/#..../.###."},
    {'f', "..##./.#..#/.#.../###../.#.../.#.../.#..."},
    {'g', "...../...../.####/#...#/#...#/.####/....#/.###."},
    {'h', "#..../#..../#.##./##..#/#...#/#...#/#...#"},
    {'i', "..#../...../.##../..#../..#../..#../.###."},
    {'j', "...#./...../..##./...#./...#./...#./#..#./.##.."},
    {'k', "#..../#..../#..#./#.#../##.../#.#../#..#."},
    {'l', ".##../..#../..#../..#../..#../..#../.###."},
    {'m', "...../...../##.#./#.#.#/#.#.#/#...#/#...#"},
    {'n', "...../...../#.##./##..#/#...#/#...#/#...#"},
    {'o', "...../...../.###./#...#/#...#/#...#/.###."},
    {'p', "...../...../####./#...#/#...#/####./#..../#...."},
    {'q', "...../...../.####/#...#/#...#/.####/....#/....#"},
    {'r', "...../...../#.##./##..#/#..../#..../#...."},
    {'s', "...../...../.####/#..../.###./....#/####."},
    {'t', ".#.../.#.../###../.#.../.#.../.#..#/..##."},
    {'u', "...../...../#...#/#...#/#...#/#..##/.##.#"},
    {'v', "...../...../#...#/#...#/#...#/.#.#./..#.."},
    {'w', "...../...../#...#/#...#/#.#.#/#.#.#/.#.#."},
    {'x', "...../...../#...#/.#.#./..#../.#.#./#...#"},
    {'y', "...../...../#...#/#...#/#...#/.####/....#/.###."},
    {'z', "...../...../#####/...#./..#../.#.../#####"},
    {'{', "...#./..#../..#../.#.../..#../..#../...#."},
    {'|', "..#../..#../..#../..#../..#../..#../..#.."},
    {'}', ".#.../..#../..#../...#./..#../..#../.#..."},
    {'~', "...../...../.#.../#.#.#/...#./...../....."},
    {0x7F, "...../..#../.#.#./#...#/#...#/#####/....."},
    // PC character set, upper part
    {0xE0, "...../...../.##.#/#..#./#..#./#..#./.##.#"},
    {0xE1, ".##../#..#./#..#./###../#..#./#..#./###../#...."},
    {0xE2, "#####/#...#/#..../#..../#..../#..../#...."},
    {0xE3, "...../#####/.#.#./.#.#./.#.#./.#.#./.#..#"},
    {0xE4, "#####/#..../.#.../..#../.#.../#..../#####"},
    {0xE5, "...../...../.####/#..#./#..#./#..#./.##.."},
    {0xE6, "...../...../#..#./#..#./#..#./###../#..../#...."},
    {0xE7, "...../...../.####/#.#../..#../..#../..##."},
    {0xE8, "..#../.###./#.#.#/#.#.#/#.#.#/.###./..#.."},
    {0xE9, ".###./#...#/#...#/#####/#...#/#...#/.###."},
    {0xEA, ".###./#...#/#...#/#...#/.#.#./.#.#./##.##"},
    {0xEB, "..##./.#.../..#../.###./#...#/#...#/.###."},
    {0xEC, "...../...../.#.#./#.#.#/#.#.#/.#.#./....."},
    {0xED, "....#/...#./.###./#.#.#/#.#.#/.###./.#.../#...."},
    {0xEE, "..###/.#.../#..../#####/#..../.#.../..###"},
    {0xEF, ".###./#...#/#...#/#...#/#...#/#...#/#...#"},
    {0xF0, "...../#####/...../#####/...../#####/....."},
    {0xF1, "..#../..#../#####/..#../..#../...../#####"},
    {0xF2, ".#.../..#../...#./..#../.#.../...../#####"},
    {0xF3, "...#./..#../.#.../..#../...#./...../#####"},
    {0xF4, "...../...##/..#../..#../..#../..#../..#../..#.."},
    {0xF5, "..#../..#../..#../..#../..#../..#../##.../....."},
    {0xF6, "...../..#../...../#####/...../..#../....."},
    {0xF7, "...../.#..#/#.##./...../.#..#/#.##./....."},
    {0xF8, ".##../#..#./#..#./.##../...../...../....."},
    {0xF9, "...../...../...../.##../.##../...../....."},
    {0xFA, "...../...../...../..#../...../...../....."},
    {0xFB, "..###/..#../..#../..#../#.#../.##../..#.."},
    {0xFC, "#.##./##..#/#...#/#...#/...../...../....."},
    {0xFD, ".##../#..#./..#../.#.../####./...../....."},
    {0xFE, "...../.###./.###./.###./.###./...../....."},
    {0xFF, "...../...../...../...../...../...../....."},
    // signs of the 0x80..0xAF area that are no accented letters
    {0xAC, "#..../#..#./#.#../.#.#./#.##./..###/...#."},
    {0xAE, "...../..#.#/.#.#./#.#../.#.#./..#.#/....."},
    {0xAF, "...../#.#../.#.#./..#.#/.#.#./#.#../....."},
};

// CP437-only signs of the upper part.
constexpr Drawing kCp437Signs[] = {
    {0x91, "...../...../##.#./..#.#/#####/#.#../##.##"},
    {0x92, ".####/#.#../#.#../#.###/###../#.#../#.###"},
    {0x9B, "..#../.###./#.#../#.#../#.#.#/.###./..#.."},
    {0x9C, "..##./.#..#/.#.../###../.#.../.#..#/#.##."},
    {0x9D, "#...#/.#.#./#####/..#../#####/..#../..#.."},
    {0x9E, "##.../#.#../##.#./#.###/#..#./#..#./#...#"},
    {0x9F, "...##/..#../..#../.###./..#../..#../##..."},
    {0xA6, ".###./#..#./.####/...../#####/...../....."},
    {0xA7, ".##../#..#./.##../...../####./...../....."},
    {0xA8, "..#../...../..#../.#.../#..../#...#/.###."},
    {0xA9, "...../...../...../#####/#..../#..../....."},
    {0xAA, "...../...../...../#####/....#/....#/....."},
    {0xAB, "#..../#..#./#.#../.#.##/#...#/...#./..###"},
    {0xAD, "..#../...../..#../..#../..#../..#../..#.."},
};
// Both pages have a sign at 0xAD but draw it differently, so it stands in the two page tables and
// not in kDrawings.
constexpr Drawing kKamenickySigns[] = {
    {0xAD, ".###./#..../.##../#..#./.##../...#./###.."},
};

// Cedilla and apostrophe are placed by compose() itself, below and beside the letter; the others
// go above it as the rows that markOf() gives.
enum class Accent : uint8_t { acute, caron, ring, umlaut, circumflex, grave, tilde, cedilla, apostrophe };

struct Composed {
  uint8_t code;
  // Must have its drawing in the face before the composing starts; the tables here use only plain
  // ASCII letters. A blank base would give the mark alone.
  char base;
  Accent accent;
};

// Fills 0x80..0xAB without a gap; 0xAD comes from kKamenickySigns, and 0xAC, 0xAE and 0xAF from
// kDrawings.
constexpr Composed kKamenickyLetters[] = {
    {0x80, 'C', Accent::caron},   {0x81, 'u', Accent::umlaut},     {0x82, 'e', Accent::acute},
    {0x83, 'd', Accent::apostrophe}, {0x84, 'a', Accent::umlaut},  {0x85, 'D', Accent::caron},
    {0x86, 'T', Accent::caron},   {0x87, 'c', Accent::caron},      {0x88, 'e', Accent::caron},
    {0x89, 'E', Accent::caron},   {0x8A, 'L', Accent::acute},      {0x8B, 'I', Accent::acute},
    {0x8C, 'l', Accent::apostrophe}, {0x8D, 'l', Accent::acute},   {0x8E, 'A', Accent::umlaut},
    {0x8F, 'A', Accent::acute},   {0x90, 'E', Accent::acute},      {0x91, 'z', Accent::caron},
    {0x92, 'Z', Accent::caron},   {0x93, 'o', Accent::circumflex}, {0x94, 'o', Accent::umlaut},
    {0x95, 'O', Accent::acute},   {0x96, 'u', Accent::ring},       {0x97, 'U', Accent::acute},
    {0x98, 'y', Accent::acute},   {0x99, 'O', Accent::umlaut},     {0x9A, 'U', Accent::umlaut},
    {0x9B, 'S', Accent::caron},   {0x9C, 'L', Accent::apostrophe}, {0x9D, 'Y', Accent::acute},
    {0x9E, 'R', Accent::caron},   {0x9F, 't', Accent::apostrophe}, {0xA0, 'a', Accent::acute},
    {0xA1, 'i', Accent::acute},   {0xA2, 'o', Accent::acute},      {0xA3, 'u', Accent::acute},
    {0xA4, 'n', Accent::caron},   {0xA5, 'N', Accent::caron},      {0xA6, 'U', Accent::ring},
    {0xA7, 'O', Accent::circumflex}, {0xA8, 's', Accent::caron},   {0xA9, 'r', Accent::caron},
    {0xAA, 'r', Accent::acute},   {0xAB, 'R', Accent::acute},
};

// The codes skipped here between 0x80 and 0xAD, such as 0x91, 0x92 and 0x9B..0x9F, are signs and
// come from kCp437Signs or, for 0xAC, from kDrawings.
constexpr Composed kCp437Letters[] = {
    {0x80, 'C', Accent::cedilla},    {0x81, 'u', Accent::umlaut},     {0x82, 'e', Accent::acute},
    {0x83, 'a', Accent::circumflex}, {0x84, 'a', Accent::umlaut},     {0x85, 'a', Accent::grave},
    {0x86, 'a', Accent::ring},       {0x87, 'c', Accent::cedilla},    {0x88, 'e', Accent::circumflex},
    {0x89, 'e', Accent::umlaut},     {0x8A, 'e', Accent::grave},      {0x8B, 'i', Accent::umlaut},
    {0x8C, 'i', Accent::circumflex}, {0x8D, 'i', Accent::grave},      {0x8E, 'A', Accent::umlaut},
    {0x8F, 'A', Accent::ring},       {0x90, 'E', Accent::acute},      {0x93, 'o', Accent::circumflex},
    {0x94, 'o', Accent::umlaut},     {0x95, 'o', Accent::grave},      {0x96, 'u', Accent::circumflex},
    {0x97, 'u', Accent::grave},      {0x98, 'y', Accent::umlaut},     {0x99, 'O', Accent::umlaut},
    {0x9A, 'U', Accent::umlaut},     {0xA0, 'a', Accent::acute},      {0xA1, 'i', Accent::acute},
    {0xA2, 'o', Accent::acute},      {0xA3, 'u', Accent::acute},      {0xA4, 'n', Accent::tilde},
    {0xA5, 'N', Accent::tilde},
};

// Two rows of five columns: the mark above a letter.
struct Mark {
  const char* upper;
  const char* lower;
};
// On a tall letter the two rows go to rows 0 and 1 of the cell, on a low one to rows 1 and 2. The
// default is blank because compose() has returned before asking for a cedilla or an apostrophe.
Mark markOf(Accent a) {
  switch (a) {
    case Accent::acute: return {"...#.", "..#.."};
    case Accent::caron: return {".#.#.", "..#.."};
    case Accent::ring: return {"..#..", ".#.#."};
    // The blank lower row keeps the dots apart from the top of the letter.
    case Accent::umlaut: return {".#.#.", "....."};
    case Accent::circumflex: return {"..#..", ".#.#."};
    case Accent::grave: return {".#...", "..#.."};
    case Accent::tilde: return {".##.#", "#..#."};
    default: return {".....", "....."};
  }
}

// Column j becomes bit 7 - j, so ".###." gives 0x40 + 0x20 + 0x10 = 0x70. Reading ends at the
// separator, at the end of the string or after six columns, so the two low bits stay clear and
// buildEightByEight() can shift a row right by one without losing a pixel.
uint8_t rowBits(const char* row) {
  uint8_t bits = 0;
  for (int j = 0; j < 6 && row[j] && row[j] != '/'; ++j)
    if (row[j] == '#') bits |= static_cast<uint8_t>(0x80 >> j);
  return bits;
}

using Cell = std::array<uint8_t, 10>;

// Starts at row 1, as row 0 is kept free for the marks of tall letters. Rows beyond row 9 would be
// ignored, never written past the cell.
Cell parse(const char* rows) {
  Cell c{};
  int r = 1;
  for (const char* p = rows; *p && r < 10; ++r) {
    c[r] = rowBits(p);
    while (*p && *p != '/') ++p;
    // Steps over a separator only; at the end of the string the pointer stays on the terminating
    // zero, which ends the outer loop.
    if (*p == '/') ++p;
  }
  return c;
}

// Letters that reach above the x height get their mark over a shortened letter.
bool isTall(const Cell& c) { return c[1] != 0 || c[2] != 0; }

// Works on a copy of the letter and picks one of four ways: a cedilla or an apostrophe is added
// with the letter left in place, a dotted letter loses its dot to the mark, a tall letter is
// squeezed by one row to make room, and a low letter has its mark put into the empty rows above
// it.
Cell compose(const Cell& letter, Accent accent) {
  Cell out = letter;
  if (accent == Accent::cedilla) {
    // Added with OR, so that a descender already in rows 8 and 9 would keep its pixels.
    out[8] |= rowBits("..#..");
    out[9] |= rowBits(".#...");
    return out;
  }
  if (accent == Accent::apostrophe) {
    // Beside the stem: one column right of the rightmost pixel of the top row.
    int right = 0;
    for (int j = 0; j < 5; ++j)
      if (letter[1] & (0x80 >> j)) right = j;
    // Leaves one empty column where the cell allows it: 'l' ends in column 2 of its top row and
    // gets the mark in column 4. 'd' ends in column 4, so its mark is held at column 5, the last
    // of the cell.
    int col = right + 2 > 5 ? 5 : right + 2;
    out[1] |= static_cast<uint8_t>(0x80 >> col);
    out[2] |= static_cast<uint8_t>(0x80 >> col);
    return out;
  }
  Mark m = markOf(accent);
  // The dot fills row 1, row 2 is empty and the body starts in row 3. Without this test isTall()
  // would take the dot for part of a tall letter and squeeze it.
  bool dotted = letter[1] != 0 && letter[2] == 0 && letter[3] != 0;  // i, j: the dot goes
  if (dotted) {
    out[1] = 0;
  } else if (isTall(letter)) {
    // Squeeze rows 1..7 into 2..7 by dropping one of the first two equal neighbouring rows.
    int drop = 3;
    // Losing one of two equal rows alters the shape least. 'A' has #...# in rows 2 and 3, so row 2
    // goes; 'Z' has no equal neighbours and loses row 3, the default, which leaves its rows 1, 2,
    // 4, 5, 6 and 7.
    for (int r = 1; r < 7; ++r)
      if (letter[r] == letter[r + 1]) {
        drop = r;
        break;
      }
    out = Cell{};
    int to = 7;
    // Filled from the bottom up, so the baseline stays in row 7. Six of the seven rows are kept,
    // which makes row 2 the new top and leaves rows 0 and 1 for the mark.
    for (int r = 7; r >= 1; --r)
      if (r != drop) out[to--] = letter[r];
    // Descender rows take no part in the squeeze and stay where they were.
    for (int r = 8; r < 10; ++r) out[r] = letter[r];
    out[0] = rowBits(m.upper);
    out[1] = rowBits(m.lower);
    if (accent == Accent::umlaut) out[1] = 0;
    return out;
  }
  // Repeating the upper row below closes the ring, which needs three rows here: 0, 1 and 2. The
  // body of a low letter starts in row 3, so nothing of it is overwritten.
  if (accent == Accent::ring) {
    out[0] = rowBits(m.upper);
    out[1] = rowBits(m.lower);
    out[2] = rowBits(m.upper);
  } else {
    out[1] = rowBits(m.upper);
    out[2] = rowBits(m.lower);
  }
  return out;
}

// Line-drawing characters: for each of 0xB3..0xDA the arms up, down, left, right (0 none,
// 1 single, 2 double).
constexpr uint8_t kArms[][4] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

// Draws the line-drawing characters, shades and blocks for a cell of w x h.
template <size_t N>
void drawBlockCharacters(std::array<uint8_t, N>& face, int w, int h) {
  // A row is one byte, so x has to stay below 8; the loops below keep x under w and y under h.
  // Pixels are only added, never cleared.
  auto set = [&](int code, int x, int y) {
    face[static_cast<size_t>(code) * h + y] |= static_cast<uint8_t>(0x80 >> x);
  };
  // Rounded down: a 6 x 10 cell has its centre at column 2, row 4, and an 8 x 8 cell at column 3,
  // row 3. A single line runs through the centre, a double one through the two neighbours on
  // either side of it.
  int cx = (w - 1) / 2, cy = (h - 1) / 2;
  // Since set() only adds pixels, old contents have to go first: the 8 x 8 face arrives here with
  // shifted copies of the 6 x 10 characters in this range.
  for (int code = 0xB0; code <= 0xDF; ++code)
    for (int y = 0; y < h; ++y) face[static_cast<size_t>(code) * h + y] = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // One pixel in four: columns 0 and 4 in even rows, column 2 (and 6 in a wide cell) in odd
      // ones. 0xB1 is a checkerboard of every other pixel, and 0xB2 is the exact inverse of 0xB0.
      if ((x + 2 * y) % 4 == 0) set(0xB0, x, y);
      if ((x + y) % 2 == 0) set(0xB1, x, y);
      if ((x + 2 * y) % 4 != 0) set(0xB2, x, y);
      set(0xDB, x, y);
      // The lower and upper halves split at the same row, and the left and right halves at the
      // same column, so each pair fills the cell without overlap.
      if (y >= h / 2) set(0xDC, x, y);
      if (x < w / 2) set(0xDD, x, y);
      if (x >= w / 2) set(0xDE, x, y);
      if (y < h / 2) set(0xDF, x, y);
    }
  for (int code = 0xB3; code <= 0xDA; ++code) {
    // kArms has one entry for each code from 0xB3 to 0xDA, in code order; widening the loop needs
    // more entries in the table.
    const uint8_t* a = kArms[code - 0xB3];
    // One double arm is enough to make its axis double, as the arms across it then have two lines
    // to meet.
    bool doubleV = a[0] == 2 || a[1] == 2, doubleH = a[2] == 2 || a[3] == 2;
    // Vertical arms reach past the centre to the far line of a double horizontal, and back.
    int vReach = doubleH ? 1 : 0, hReach = doubleV ? 1 : 0;
    // A kind of 0 draws nothing, so the calls below need no test for a missing arm.
    auto vertical = [&](int kind, int from, int to) {
      for (int y = from; y <= to; ++y) {
        if (kind == 1) set(code, cx, y);
        if (kind == 2) {
          set(code, cx - 1, y);
          set(code, cx + 1, y);
        }
      }
    };
    auto horizontal = [&](int kind, int from, int to) {
      for (int x = from; x <= to; ++x) {
        if (kind == 1) set(code, x, cy);
        if (kind == 2) {
          set(code, x, cy - 1);
          set(code, x, cy + 1);
        }
      }
    };
    // In a 6 x 10 cell, 0xC9 has the arms 0, 2, 0, 2: columns 1 and 3 run from row 3 down to row
    // 9, and rows 3 and 5 from column 1 to column 5, so the outer corner closes at column 1, row
    // 3. Arms run to the edge of the cell, which lets them join those of the next cell.
    vertical(a[0], 0, cy + vReach);
    vertical(a[1], cy - vReach, h - 1);
    horizontal(a[2], 0, cx + hReach);
    horizontal(a[3], cx - hReach, w - 1);
  }
}

// The face starts zeroed, so a code that no table lists, such as 0x00, stays blank.
CellFace buildCellFace(CodePage page) {
  CellFace face{};
  auto put = [&](uint8_t code, const Cell& c) { std::memcpy(&face[code * 10u], c.data(), 10); };
  for (const Drawing& d : kDrawings) put(d.code, parse(d.rows));
  if (page == CodePage::cp437) {
    for (const Drawing& d : kCp437Signs) put(d.code, parse(d.rows));
    for (const Composed& c : kCp437Letters) {
      Cell base{};
      // The base is read back from the face, not parsed again. Composed codes start at 0x80, so no
      // composed letter can replace an ASCII base that a later one needs.
      std::memcpy(base.data(), &face[static_cast<uint8_t>(c.base) * 10u], 10);
      put(c.code, compose(base, c.accent));
    }
  } else {
    for (const Drawing& d : kKamenickySigns) put(d.code, parse(d.rows));
    for (const Composed& c : kKamenickyLetters) {
      Cell base{};
      std::memcpy(base.data(), &face[static_cast<uint8_t>(c.base) * 10u], 10);
      put(c.code, compose(base, c.accent));
    }
  }
  // Six columns for five-column glyphs: letters mostly leave the last one empty as a gap, while
  // lines and blocks use it to connect.
  drawBlockCharacters(face, 6, 10);
  return face;
}

// Takes its glyphs from the finished CP437 face, marks included, so a changed drawing shows up in
// both sizes.
SmallCellFace buildEightByEight() {
  const CellFace& cells = cellFace(CodePage::cp437);
  SmallCellFace face{};
  for (int code = 0; code < 256; ++code) {
    const uint8_t* src = &cells[code * 10u];
    // Rows 1..8 of the cell; a glyph with a mark in row 0 moves up by one row instead.
    int first = src[0] ? 0 : 1;
    // The shift moves the five glyph columns to 1..5, with an empty column on the left. Row 9 is
    // never copied, so a cedilla keeps its row 8 and loses the tail below it; a glyph that starts
    // at row 0 loses row 8 as well.
    for (int r = 0; r < 8; ++r) face[code * 8u + r] = static_cast<uint8_t>(src[first + r] >> 1);
  }
  // Has to follow the copying: lines and blocks must reach the edges of the 8 x 8 cell, so they
  // are drawn anew and not taken from the smaller width.
  drawBlockCharacters(face, 8, 8);
  return face;
}

}  // namespace

// The first call builds both faces, whichever page it asks for; later calls only choose between
// them. The reference stays valid for the rest of the run.
const CellFace& cellFace(CodePage page) {
  static const CellFace cp437 = buildCellFace(CodePage::cp437);
  static const CellFace kamenicky = buildCellFace(CodePage::kamenicky);
  return page == CodePage::cp437 ? cp437 : kamenicky;
}

// The first call also builds the cell faces if nothing has used them yet, because the small face
// is made from the CP437 one.
const SmallCellFace& eightByEightFace() {
  static const SmallCellFace face = buildEightByEight();
  return face;
}

}  // namespace plat
