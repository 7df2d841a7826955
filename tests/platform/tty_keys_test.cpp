// The terminal's bytes to BIOS keys: the sequences of xterm, tmux, rxvt and the Linux console.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/display/tty/tty_keys.h"

namespace {

using plat::KeyEvent;
using plat::TtyKeyDecoder;

std::vector<KeyEvent> decodeAll(const std::string& bytes) {
  TtyKeyDecoder d;
  d.feed(bytes);
  return d.take(true);
}

std::string show(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& k : keys) s += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + ")";
  return s;
}

std::string escaped(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1b) s += "ESC";
    else if (c < 0x20 || c >= 0x7f) s += "\\x" + std::to_string(c);
    else s += static_cast<char>(c);
  }
  return s;
}

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<KeyEvent> keys;
};

KeyEvent ext(uint8_t scan) { return {0, scan}; }

const Case kCases[] = {
    // xterm, normal and application cursor mode, with modifiers
    {"xterm", "\x1b[A", {ext(72)}},
    {"xterm", "\x1bOB", {ext(80)}},
    {"xterm", "\x1b[D", {ext(75)}},
    {"xterm", "\x1b[C", {ext(77)}},
    {"xterm", "\x1b[H", {ext(71)}},
    {"xterm", "\x1b[F", {ext(79)}},
    {"xterm", "\x1bOH", {ext(71)}},
    {"xterm", "\x1b[2~", {ext(82)}},
    {"xterm", "\x1b[3~", {ext(83)}},
    {"xterm", "\x1b[5~", {ext(73)}},
    {"xterm", "\x1b[6~", {ext(81)}},
    {"xterm", "\x1bOP", {ext(59)}},
    {"xterm", "\x1bOQ", {ext(60)}},
    {"xterm", "\x1bOR", {ext(61)}},
    {"xterm", "\x1bOS", {ext(62)}},
    {"xterm", "\x1b[15~", {ext(63)}},
    {"xterm", "\x1b[17~", {ext(64)}},
    {"xterm", "\x1b[20~", {ext(67)}},
    {"xterm", "\x1b[21~", {ext(68)}},
    {"xterm", "\x1b[1;2P", {ext(84)}},     // Shift-F1
    {"xterm", "\x1b[15;5~", {ext(98)}},    // Ctrl-F5
    {"xterm", "\x1b[21;3~", {ext(113)}},   // Alt-F10
    {"xterm", "\x1b[1;5A", {ext(141)}},    // Ctrl-Up
    {"xterm", "\x1b[1;3B", {ext(160)}},    // Alt-Down
    {"xterm", "\x1b[1;5D", {ext(115)}},    // Ctrl-Left
    {"xterm", "\x1b[1;2C", {ext(77)}},     // Shift-Right
    {"xterm", "\x1b[5;5~", {ext(132)}},    // Ctrl-PgUp
    {"xterm", "\x1b[Z", {ext(15)}},        // Shift-Tab
    {"xterm", "\x1b[27;5;97~", {{1, 30}}}, // modifyOtherKeys: Ctrl-A
    {"xterm", "\x1b[27;3;49~", {ext(120)}},
    {"kitty", "\x1b[97;3u", {ext(30)}},    // Alt-A
    {"kitty", "\x1b[27u", {{27, 1}}},
    // tmux and screen
    {"tmux", "\x1b[1~", {ext(71)}},
    {"tmux", "\x1b[4~", {ext(79)}},
    {"tmux", "\x1bOA", {ext(72)}},
    {"tmux", "\x1b[1;5C", {ext(116)}},
    // the Linux console
    {"linux", "\x1b[[A", {ext(59)}},
    {"linux", "\x1b[[B", {ext(60)}},
    {"linux", "\x1b[[E", {ext(63)}},
    {"linux", "\x1b[17~", {ext(64)}},
    {"linux", "\x1b[25~", {ext(86)}},      // Shift-F3
    {"linux", "\x1b[34~", {ext(93)}},      // Shift-F10
    // rxvt
    {"rxvt", "\x1b[7~", {ext(71)}},
    {"rxvt", "\x1b[8~", {ext(79)}},
    {"rxvt", "\x1b[11~", {ext(59)}},
    {"rxvt", "\x1bOd", {ext(115)}},        // Ctrl-Left
    {"rxvt", "\x1b[2^", {ext(146)}},       // Ctrl-Ins
    // Alt as an Esc prefix and as the meta bit
    {"alt", "\x1bx", {ext(45)}},
    {"alt", "\x1bX", {ext(45)}},
    {"alt", "\x1b" "1", {ext(120)}},
    {"alt", "\x1b" "0", {ext(129)}},
    {"alt", "\x1b\x1b[A", {ext(152)}},     // Alt-Up of the older terminals
    {"alt", "\x1b\r", {ext(28)}},
    {"alt", "\x1b\x7f", {ext(14)}},
    {"meta", "\xf8", {ext(45)}},           // 0x80 | 'x'
    {"meta", "\xb1", {ext(120)}},          // 0x80 | '1'
    // control keys reach the program
    {"ctrl", "\x13", {{19, 31}}},
    {"ctrl", "\x11", {{17, 16}}},
    {"ctrl", "\x03", {{3, 46}}},
    {"ctrl", "\x1a", {{26, 44}}},
    {"ctrl", "\x19", {{25, 21}}},
    {"ctrl", "\x08", {{8, 14}}},           // ^H is Backspace
    {"ctrl", "\x7f", {{8, 14}}},
    {"ctrl", "\r", {{13, 28}}},
    {"ctrl", "\n", {{10, 28}}},            // Ctrl-Enter
    {"ctrl", "\t", {{9, 15}}},
    {"ctrl", "\x1b", {{27, 1}}},
    {"ctrl", "\x1b\x1b", {{27, 1}, {27, 1}}},
    // text
    {"text", "a", {{'a', 30}}},
    {"text", "A", {{'A', 30}}},
    {"text", "!", {{'!', 2}}},
    {"text", " ", {{' ', 57}}},
    {"text", "\xc3\xad", {{0xA1, 0}}},     // i acute
    {"text", "\xc2\xb1", {{0xF1, 0}}},     // plus-minus
    {"text", "\x1b[A\x1b[Bq", {ext(72), ext(80), {'q', 16}}},
    // unknown sequences vanish without taking the next key with them
    {"noise", "\x1b[99~x", {{'x', 45}}},
    {"noise", "\x1b[1;\x01", {{1, 30}}},
};

TEST(TtyKeyDecoder, SequencesOfTheTerminalsGiveTheirBiosKeys) {
  for (const Case& c : kCases)
    EXPECT_EQ(show(decodeAll(c.bytes)), show(c.keys)) << c.terminal << ": " << escaped(c.bytes);
}

TEST(TtyKeyDecoder, LoneEscWaitsOnlyWhileMoreBytesAreReadable) {
  TtyKeyDecoder d;
  d.feed("\x1b");
  EXPECT_TRUE(d.take(false).empty());
  EXPECT_TRUE(d.pendingLoneEsc());
  EXPECT_EQ(show(d.take(true)), show({{27, 1}}));
  EXPECT_FALSE(d.pending());
}

TEST(TtyKeyDecoder, SequenceCutBetweenReadsIsJoined) {
  const std::string whole[] = {"\x1b[15;5~", "\x1b[[A", "\x1b\x1b[A", "\xc3\xad", "\x1bOP"};
  for (const std::string& s : whole) {
    std::vector<KeyEvent> expected = decodeAll(s);
    for (size_t cut = 1; cut < s.size(); ++cut) {
      TtyKeyDecoder d;
      d.feed(s.substr(0, cut));
      std::vector<KeyEvent> got = d.take(false);
      EXPECT_TRUE(got.empty()) << escaped(s) << " cut at " << cut;
      EXPECT_TRUE(d.pending());
      d.feed(s.substr(cut));
      got = d.take(false);
      EXPECT_EQ(show(got), show(expected)) << escaped(s) << " cut at " << cut;
    }
  }
}

TEST(TtyKeyDecoder, TerminalAnswersAreKeptApartFromTheKeys) {
  TtyKeyDecoder d;
  d.feed("a\x1b_Gi=31;OK\x1b\\" "b\x1b[?62;4;22c" "c");
  EXPECT_EQ(show(d.take(false)), show({{'a', 30}, {'b', 48}, {'c', 46}}));
  ASSERT_EQ(d.graphicsReplies.size(), 1u);
  EXPECT_EQ(d.graphicsReplies[0], "i=31;OK");
  ASSERT_EQ(d.deviceAttributes.size(), 1u);
  EXPECT_EQ(d.deviceAttributes[0], "?62;4;22");
}

TEST(TtyKeyDecoder, AnAnswerCutShortDoesNotSwallowLaterKeys) {
  TtyKeyDecoder d;
  d.feed("\x1b_Gi=31;OK");  // its terminator never came
  EXPECT_TRUE(d.take(false).empty());
  EXPECT_TRUE(d.take(true).empty());
  d.feed("z");
  EXPECT_EQ(show(d.take(true)), show({{'z', 44}}));
}

TEST(TtyKeyDecoder, NothingIsHeldOnceNoMoreBytesCome) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> byte(0, 255), len(1, 12);
  const std::string seeds[] = {"\x1b", "\x1b[", "\x1bO", "\x1b_", "\xe1", "\x1b[1;"};
  for (int round = 0; round < 2000; ++round) {
    TtyKeyDecoder d;
    std::string s = seeds[round % 6];
    int n = len(rng);
    for (int i = 0; i < n; ++i) s += static_cast<char>(byte(rng));
    d.feed(s);
    d.take(false);
    d.take(true);
    EXPECT_FALSE(d.pending()) << escaped(s);
    // and a key typed after the noise still arrives
    d.feed("\x1b[A");
    EXPECT_EQ(show(d.take(true)), show({ext(72)})) << escaped(s);
  }
}

}  // namespace
