/*
 * Checks the field editor at three levels: LineEditor fed key by key without a screen, the checks
 * that turn typed text into numbers, and whole fields drawn on the text screen. In the screen
 * tests a ScriptedRun holds the field while it waits for keys, the test types into it, and the
 * cells are read back between keystrokes. Order matters there: a picture of the field being edited
 * has to be read before the key that ends it, and a value counts as stored only once Enter has
 * been accepted. Refused input opens an error box, which takes one key of its own before the field
 * is edited again.
 */
#include "ui/field_editor.h"

#include <string>

#include "platform/scripted_run.h"
#include "toolkit_fixture.h"
#include "ui/keys.h"

namespace merak {
namespace {

using plat::ScriptedRun;

// Reads exactly width cells starting at column, trailing blanks included, so expected strings must
// be padded: fieldAt(5, 3, 10) covers columns 5 to 14.
std::string fieldAt(int column, int row, int width) {
  std::string out;
  for (int x = column; x < column + width; ++x) out += static_cast<char>(plat::textScreen().get(x, row).ch);
  return out;
}

// ---- The line editor's rules ----------------------------------------------------------------

TEST(LineEditor, KeySequences) {
  // Each key code becomes a one-character string so that sequences can be joined with +. Y holds
  // code 25, which is Ctrl-Y.
  const std::string R(1, key::right), L(1, key::left), H(1, key::home), E(1, key::end), D(1, key::del),
      B(1, key::backspace), I(1, key::ins), Y(1, 25);
  // A maxLength of 0 makes the field width the limit, and an empty allowed set accepts letters and
  // blanks too. In the full field, Right puts the cursor at 1, x turns abc into axbc, and the cut
  // to three characters leaves axb with the cursor at 2. A start text longer than the limit raises
  // it to its own length: ten characters lose j, take y, and refuse z.
  const struct {
    const char* name;
    std::string text;
    int width;
    size_t maxLength;
    std::string allowed;
    std::string keys;
    std::string expected;
    size_t cursor;
  } cases[] = {
      {"first key replaces", "12", 5, 0, kRealChars, "5", "5", 1},
      {"moving first inserts", "12", 5, 0, kRealChars, R + "5", "152", 2},
      {"End then type appends", "12", 5, 0, kRealChars, E + "5", "125", 3},
      {"full field drops its last character", "abc", 3, 0, "", R + "x", "axb", 2},
      {"nothing goes behind a full field", "abc", 3, 0, "", E + "x", "abc", 3},
      {"Ins keeps the old value", "12", 5, 0, kRealChars, I + "5", "512", 1},
      {"Ins is a blank where blanks are allowed", "12", 5, 0, "", I, " 12", 1},
      {"refused character", "12", 5, 0, kRealChars, "x", "12", 0},
      {"Del", "abc", 5, 0, "", D, "bc", 0},
      {"Backspace at the start", "abc", 5, 0, "", B, "abc", 0},
      {"Backspace at the end", "abc", 5, 0, "", E + B, "ab", 2},
      {"127 deletes like Backspace", "abc", 5, 0, "", E + "\x7f", "ab", 2},
      {"^Y cuts the rest", "abcd", 5, 0, "", R + Y, "a", 1},
      {"Left and Right stay in the text", "ab", 5, 0, "", L + R + R + R + L, "ab", 1},
      {"Home", "ab", 5, 0, "", E + H + "x", "xab", 1},
      {"longer limit than the field", "", 4, 10, "", "abcdefgh", "abcdefgh", 8},
      {"limit reached", "", 4, 6, "", "abcdefgh", "abcdef", 6},
      {"a longer text is never cut", "abcdefghij", 4, 0, "", E + B + "yz", "abcdefghiy", 10},
  };
  for (const auto& c : cases) {
    // Every case needs a fresh editor, because the first key is special: a character typed
    // straight away replaces the text, while one typed after a cursor key is inserted.
    LineEditor ed(c.text, c.width, c.allowed, c.maxLength);
    for (char k : c.keys) ed.apply(static_cast<uint8_t>(k));
    EXPECT_EQ(ed.text(), c.expected) << c.name;
    EXPECT_EQ(ed.cursor(), c.cursor) << c.name;
  }
}

TEST(LineEditor, LongTextScrollsInsideTheField) {
  // With eight characters the cursor stands at 8 and needs a column of its own, so the four
  // columns show positions 5 to 8: f, g, h and a blank.
  LineEditor ed("", 4, "", 10);
  for (char k : std::string("abcdefgh")) ed.apply(static_cast<uint8_t>(k));
  EXPECT_EQ(ed.visibleText(), "fgh ");
  EXPECT_EQ(ed.cursorColumn(), 3);
  ed.apply(key::home);
  EXPECT_EQ(ed.visibleText(), "abcd");
  EXPECT_EQ(ed.cursorColumn(), 0);
  ed.apply(key::end);
  // Three deletions leave abcde with the cursor at 5. The window follows it back to start at
  // position 2, which gives c, d, e and the blank for the cursor.
  ed.apply(key::backspace);
  ed.apply(key::backspace);
  ed.apply(key::backspace);
  EXPECT_EQ(ed.visibleText(), "cde ");
  EXPECT_EQ(ed.cursorColumn(), 3);

  // A field that cannot scroll keeps its text in place, the cursor just behind it.
  LineEditor full("abcd", 4, "", 0);
  full.apply(key::end);
  EXPECT_EQ(full.visibleText(), "abcd");
  EXPECT_EQ(full.cursorColumn(), 4);
}

// ---- Checks of the typed fields ---------------------------------------------------------------

TEST(FieldChecks, RealTexts) {
  // A refusal repeats the typed text, then an arrow and the reason. 1e999 does not fit a double
  // and counts as malformed, not as too large, while 500.0000001 shows that the upper limit has no
  // tolerance.
  const struct {
    const char* text;
    const char* error;  // empty: accepted
    double value;
  } cases[] = {
      {"1e3", "1e3 -> vetsi nez povolene [500]", 0},
      {"", " -> chybne zadane cislo", 0},
      {"-5", "-5 -> mensi nez povolene [0]", 0},
      {"1e", "1e -> chybne zadane cislo", 0},
      {"--1", "--1 -> chybne zadane cislo", 0},
      {"1.5.2", "1.5.2 -> chybne zadane cislo", 0},
      {"1e999", "1e999 -> chybne zadane cislo", 0},
      {"500.0000001", "500.0000001 -> vetsi nez povolene [500]", 0},
      {"inf", "inf -> chybne zadane cislo", 0},
      {"500", "", 500},
      {"5.", "", 5},
      {".5", "", 0.5},
      {"+2.5E-1", "", 0.25},
      {"0", "", 0},
  };
  for (const auto& c : cases) {
    // Starting from -1, which lies outside 0 to 500, reveals whether a refused text changed the
    // output.
    double v = -1;
    EXPECT_EQ(checkRealText(c.text, 0, 500, v), c.error) << c.text;
    // Dereferencing error gives its first character, which is zero for the empty string, so
    // accepted rows compare with value and refused ones with the untouched -1.
    EXPECT_EQ(v, *c.error ? -1 : c.value) << c.text;
  }
}

TEST(FieldChecks, IntegerHexAndBinaryTexts) {
  // Eleven nines overflow int32_t yet must be reported as above the limit, not as malformed.
  // Twenty nines do not fit 64 bits either and are malformed.
  const struct {
    const char* text;
    const char* error;
    int32_t value;
  } integers[] = {
      {"12", "", 12},
      {"+7", "", 7},
      {"1.5", "1.5 -> chybne zadane cislo", 0},
      {"-3", "-3 -> mensi nez povolene [0]", 0},
      {"99999999999", "99999999999 -> vetsi nez povolene [1000]", 0},
      {"99999999999999999999", "99999999999999999999 -> chybne zadane cislo", 0},
      {"-", "- -> chybne zadane cislo", 0},
  };
  for (const auto& c : integers) {
    int32_t v = -1;
    EXPECT_EQ(checkIntegerText(c.text, 0, 1000, v), c.error) << c.text;
    EXPECT_EQ(v, *c.error ? -1 : c.value) << c.text;
  }

  // These messages name no limit in brackets, unlike the decimal ones. Leading zeros do not count
  // towards the size, so a long binary text ending in 11 is simply 3, and the lower limit of 2 is
  // what refuses 1.
  const struct {
    bool binary;
    const char* text;
    const char* error;
    uint16_t value;
  } words[] = {
      {false, "ff", "", 255},
      {false, "FfFf", "", 0xFFFF},
      {false, "10000", "10000 -> vetsi nez povolene", 0},
      {false, "g", "g -> chybne zadane cislo", 0},
      {false, "", " -> chybne zadane cislo", 0},
      {false, "1", "1 -> mensi nez povolene", 0},
      {true, "101", "", 5},
      {true, "0000000000000000011", "", 3},
      {true, "2", "2 -> chybne zadane cislo", 0},
      {true, "11111111111111111", "11111111111111111 -> vetsi nez povolene", 0},
  };
  for (const auto& c : words) {
    // No accepted row yields 7, so finding it afterwards proves that a refused text left the
    // output alone.
    uint16_t v = 7;
    const std::string error = c.binary ? checkBinaryText(c.text, 2, 0xFFFF, v) : checkHexText(c.text, 2, 0xFFFF, v);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(v, *c.error ? 7 : c.value) << c.text;
  }
}

TEST(CycleValue, NavigationKeysWrapRoundTheRange) {
  // Tab and Shift-Tab move by step and wrap by the number of values, max - min + 1. From 5 in 1 to
  // 6, Tab gives 8, less 6 is 2; from 1, Shift-Tab gives -2, plus 6 is 4. Enter steps forward by
  // one like Right and Down, and other keys leave the value as it is.
  const struct {
    uint8_t key;
    int32_t value, min, max, step, expected;
  } cases[] = {
      {key::home, 3, 1, 6, 3, 1},     {key::end, 3, 1, 6, 3, 6},     {key::right, 6, 1, 6, 3, 1},
      {key::enter, 2, 1, 6, 3, 3},    {key::down, 6, 1, 6, 3, 1},    {key::up, 1, 1, 6, 3, 6},
      {key::left, 1, 1, 6, 3, 6},     {key::tab, 1, 1, 6, 3, 4},     {key::tab, 4, 1, 6, 3, 1},
      {key::tab, 5, 1, 6, 3, 2},      {key::shiftTab, 1, 1, 6, 3, 4}, {key::shiftTab, 6, 1, 6, 3, 3},
      {'x', 3, 1, 6, 3, 3},           {key::esc, 3, 1, 12, 1, 3},
      // ranges that do not start at 1 still reach every value
      {key::up, 0, 0, 5, 1, 5},       {key::tab, 4, 0, 5, 3, 1},     {key::down, 5, 0, 5, 1, 0},
  };
  for (const auto& c : cases) {
    int32_t v = c.value;
    cycleValue(c.key, v, c.min, c.max, c.step);
    EXPECT_EQ(v, c.expected) << int(c.key) << " from " << c.value;
  }
}

// ---- Fields on the screen -----------------------------------------------------------------------

using FieldTest = testing::ToolkitTest;

// A callable that edits one real number from 0 to 500 in ten columns at column 5, row 3. The tests
// pass it through std::ref, so the run works on their own object and they can read value and
// lastKey afterwards.
struct RealField {
  double value = 12;
  uint8_t lastKey = 0;
  int operator()() {
    editReal(value, 0, 500, 10, 5, 3, kDialogExitKeys, lastKey);
    return 0;
  }
};

TEST_F(FieldTest, TypingReplacesTheShownValue) {
  RealField f;
  ScriptedRun run(std::ref(f));
  // The run has already reached the field's first wait for a key, so the initial picture can be
  // checked before anything is typed.
  EXPECT_EQ(fieldAt(5, 3, 10), "12        ");
  EXPECT_TRUE(plat::textScreen().cursorVisible());
  run.type("5{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(f.value, 5);
  EXPECT_EQ(f.lastKey, key::enter);
  EXPECT_EQ(fieldAt(5, 3, 10), "5         ");
}

TEST_F(FieldTest, MovingTheCursorFirstInserts) {
  RealField f;
  ScriptedRun run(std::ref(f));
  run.type("{Right}5");
  EXPECT_EQ(fieldAt(5, 3, 10), "152       ");
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(f.value, 152);
}

TEST_F(FieldTest, AValueAboveTheLimitShowsOneBoxAndKeepsTheOldValue) {
  RealField f;
  ScriptedRun run(std::ref(f));
  run.type("1e3{Enter}");
  ASSERT_FALSE(run.ended());
  EXPECT_NE(row(17).find("  1e3 -> vetsi nez povolene [500]"), std::string::npos);
  EXPECT_EQ(attrAt(30, 17), "4F");
  run.type("{Enter}");  // closes the box; the field is edited again with the refused text
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(row(17).find("vetsi"), std::string::npos);
  EXPECT_EQ(fieldAt(5, 3, 10), "1e3       ");
  run.type("{Esc}");  // nothing typed in this round: leaves
  ASSERT_TRUE(run.ended());
  // The refused 1e3 lived only in the edited text and never reached value, so leaving draws 12
  // again.
  EXPECT_EQ(f.value, 12);
  EXPECT_EQ(f.lastKey, key::esc);
  EXPECT_EQ(fieldAt(5, 3, 10), "12        ");
}

TEST_F(FieldTest, AnEmptyFieldIsAnError) {
  RealField f;
  ScriptedRun run(std::ref(f));
  // Ctrl-Y at the start of the text cuts all of it.
  run.type("{Ctrl-Y}{Enter}");
  ASSERT_FALSE(run.ended());
  // The refused text is empty, so the box's two leading blanks meet the blank before the arrow,
  // making three.
  EXPECT_NE(row(17).find("   -> chybne zadane cislo"), std::string::npos);
  // The first Enter only closes the box; the 7 then goes into the field and the second Enter
  // stores it.
  run.type("{Enter}7{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(f.value, 7);
}

TEST_F(FieldTest, FirstEscUndoesTheTypingSecondLeaves) {
  RealField f;
  ScriptedRun run(std::ref(f));
  run.type("34{Esc}");
  ASSERT_FALSE(run.ended());
  // Esc has put the old text back and the field still waits. With nothing typed since, the next
  // Esc leaves.
  EXPECT_EQ(fieldAt(5, 3, 10), "12        ");
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(f.value, 12);
  EXPECT_EQ(f.lastKey, key::esc);
}

TEST_F(FieldTest, LeavingWithoutEnterStoresNothing) {
  RealField f;
  ScriptedRun run(std::ref(f));
  run.type("34{Tab}");
  ASSERT_TRUE(run.ended());
  // lastKey tells which key ended the field even when nothing was stored.
  EXPECT_EQ(f.lastKey, key::tab);
  EXPECT_EQ(f.value, 12);
  EXPECT_EQ(fieldAt(5, 3, 10), "12        ");
}

TEST_F(FieldTest, EnterOnAnUntouchedFieldKeepsTheExactValue) {
  RealField f;
  f.value = 0.000012345678;  // shown rounded in ten columns
  ScriptedRun run(std::ref(f));
  EXPECT_EQ(fieldAt(5, 3, 10), "0.0000123 ");
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  // Reading the shown 0.0000123 back would lose digits, so Enter without typing must not parse the
  // text. The exact comparison is intended.
  EXPECT_EQ(f.value, 0.000012345678);
}

TEST_F(FieldTest, HexadecimalBinaryAndIntegerFields) {
  uint16_t hex = 0, bin = 0;
  int16_t small = 3;
  uint8_t k1 = 0, k2 = 0, k3 = 0;
  // The three fields follow each other in one run: when one ends, the next starts waiting, so
  // results can be checked between the typed pieces.
  ScriptedRun run([&] {
    editHex(hex, 0, 0xFFFF, 4, 1, 1, kDialogExitKeys, k1);
    editBinary(bin, 0, 0xFFFF, 8, 1, 2, kDialogExitKeys, k2);
    editInteger(small, -10, 10, 4, 1, 3, kDialogExitKeys, k3);
    return 0;
  });
  EXPECT_EQ(fieldAt(1, 1, 4), "0000");
  run.type("ff{Enter}");
  EXPECT_EQ(hex, 255);
  EXPECT_EQ(fieldAt(1, 1, 4), "00FF");
  EXPECT_EQ(fieldAt(1, 2, 8), "00000000");
  run.type("101{Up}");  // leaving upwards stores nothing
  EXPECT_EQ(k2, key::up);
  EXPECT_EQ(bin, 0);
  run.type("11{Enter}");
  ASSERT_FALSE(run.ended());
  EXPECT_NE(row(17).find("11 -> vetsi nez povolene [10]"), std::string::npos);
  // Enter closes the box, Ctrl-Y clears the refused 11, and only then is -9 typed.
  run.type("{Enter}{Ctrl-Y}-9{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(small, -9);
}

TEST_F(FieldTest, ALongPathScrollsAndIsKeptWhole) {
  std::string path = "/home/user/data/measurement01.cfg";
  uint8_t k = 0;
  const std::string exits = "\r\x1b";
  ScriptedRun run([&] {
    // The limit of 255 is far above the 12 columns, which lets the path grow and scroll.
    editLine(path, 12, 1, 2, "", exits, k, 255);
    return 0;
  });
  run.type("{End}x");
  // Eleven characters and the blank under the cursor fill the twelve columns.
  EXPECT_EQ(fieldAt(1, 2, 12), "ment01.cfgx ");
  EXPECT_EQ(plat::textScreen().cursorX(), 12);
  run.type("{Tab}{Enter}");  // Tab is not an exit key here
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(k, key::enter);
  EXPECT_EQ(path, "/home/user/data/measurement01.cfgx");
  // After the edit the field shows the start of the path again, not the part last scrolled to.
  EXPECT_EQ(fieldAt(1, 2, 12), "/home/user/d");
}

TEST_F(FieldTest, RangeHintOnTheStatusLine) {
  rangeHint(0, 500);
  EXPECT_EQ(row(25).substr(0, 28), " Lze zadat hodnotu 0 az 500 ");
  EXPECT_EQ(row(25).substr(70), " Esc=konec");
  EXPECT_EQ(attrAt(2, 25), "70");
  // The large limit switches to exponent form, which keeps the hint short.
  rangeHint(-0.5, 1e15);
  EXPECT_EQ(row(25).substr(0, 40), " Lze zadat hodnotu -0.5 az 1.00000E+15  ");
}

}  // namespace
}  // namespace merak
