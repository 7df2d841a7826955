/*
 * Checks the message boxes, the questions and the status line. A box is drawn inside a
 * ScriptedRun, so its frame, text and colour can be read while it waits; the exit code then
 * carries the answer or the result of a check made inside the run. Waiting times are measured on
 * the platform clock, which the tests move on with advance.
 */
#include "ui/messages.h"

#include "platform/clock.h"
#include "platform/scripted_run.h"
#include "toolkit_fixture.h"
#include "ui/keys.h"

namespace merak {
namespace {

using MessagesTest = testing::ToolkitTest;
using plat::ScriptedRun;

TEST_F(MessagesTest, ErrorBoxIsPlacedByTheTextLengthAndIgnoresKeysTypedBefore) {
  std::string before;
  ScriptedRun run([&] {
    paintPattern();
    // The copy must be taken inside the run before the box is drawn, because the run does not
    // return to the test until the box is waiting.
    before = screenText();
    plat::keyboard().press(plat::keyForChar('x'));  // typed ahead: must not close the box
    errorBox("Chyba zapisu na disk", 0x4F);          // 20 characters: columns 28..53
    return 7;
  });
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(cell(28, 15).ch, 0xD5);
  EXPECT_EQ(cell(53, 19).ch, 0xD9);
  // Each row of the text takes 81 characters, 80 cells and a separator, so this index is column 27
  // of row 15, just left of the frame.
  EXPECT_EQ(cell(27, 15).ch, static_cast<uint8_t>(before[(15 - 1) * 81 + 26]));
  EXPECT_EQ(row(17).substr(28, 22), "  Chyba zapisu na disk");
  EXPECT_EQ(attrAt(35, 17), "4F");
  EXPECT_NE(row(19).find(" Stisknete klavesu "), std::string::npos);
  run.type("q");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 7);
  // Closing the box must bring back the pattern it covered.
  EXPECT_EQ(screenText(), before);
}

TEST_F(MessagesTest, ABoxForAVeryLongTextStaysOnTheScreen) {
  for (int length : {74, 75, 77, 120}) {
    std::string text(static_cast<size_t>(length), 'x');
    // The last character is marked so that a cut at the end can be seen.
    text.back() = 'E';
    ScriptedRun run([&] {
      errorBox(text, 0x4F);
      return 0;
    });
    EXPECT_EQ(cell(80, 15).ch, 0xB8) << length;
    EXPECT_EQ(cell(80, 17).ch, 0xB3) << length;
    EXPECT_EQ(cell(1, 17).ch, 0xB3) << length;
    // the text fits up to 76 characters, longer ones are cut at the frame
    EXPECT_EQ(row(17).find('E') != std::string::npos, length <= 76) << length;
    run.type("{Enter}");
    EXPECT_TRUE(run.ended());
  }
}

TEST_F(MessagesTest, TimedBoxClosesAfterItsTimeOrAtAKey) {
  {
    ScriptedRun run([] {
      timedBox("Hotovo", 0x1F, 3);
      return int(keyPressed());
    });
    EXPECT_NE(row(17).find("Hotovo"), std::string::npos);
    EXPECT_EQ(attrAt(40, 17), "1F");
    // After 2500 of the 3000 ms the box must still be open; the next 1000 ms take it past its end.
    run.advance(2500);
    EXPECT_FALSE(run.ended());
    run.advance(1000);
    EXPECT_TRUE(run.ended());
  }
  {
    uint64_t t0 = 0;
    ScriptedRun run([&] {
      t0 = plat::clock().now();
      timedBox("Hotovo", 0x1F, 30);
      // Less than one second of the 30 may have passed, which shows that the key ended the wait
      // and not the time.
      return int(plat::clock().now() - t0 < plat::msToPit(1000));
    });
    run.type("a");
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.exitCode(), 1);  // the key closed it at once, and was consumed
  }
}

TEST_F(MessagesTest, NegativeTimedBoxWaitsItsTimeWhateverIsTyped) {
  ScriptedRun run([] {
    uint64_t t0 = plat::clock().now();
    plat::keyboard().press(plat::keyForChar('a'));
    timedBox("Cekej", 0x1F, -2);
    uint64_t took = plat::clock().now() - t0;
    // The box must last its two seconds, with 200 ms of slack, and leave no key behind, neither
    // the a queued before it nor the b typed during it.
    return int(took >= plat::msToPit(2000) && took < plat::msToPit(2200) && !keyPressed());
  });
  EXPECT_EQ(row(19).find("Stisknete"), std::string::npos);
  run.type("b");  // neither key shortens the wait
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.exitCode(), 1);
}

TEST_F(MessagesTest, QuestionReturnsTheFirstUpperCasedKeyOfItsSet) {
  struct Case {
    const char* keys;
    uint8_t answer;
  };
  // Keys outside the set are dropped and the question goes on waiting, so xb answers B. Esc counts
  // here only because the set contains it.
  const Case cases[] = {{"xb", 'B'}, {"{Down}q", 'Q'}, {"{Esc}", 27}, {"zzQ", 'Q'}};
  for (const Case& c : cases) {
    ScriptedRun run([] { return int(question("Vyber", "BQ\x1b", 0x4F)); });
    EXPECT_NE(row(17).find("  Vyber"), std::string::npos);
    EXPECT_EQ(row(19).find("Stisknete"), std::string::npos);  // no bottom text
    run.type(c.keys);
    ASSERT_TRUE(run.ended()) << c.keys;
    EXPECT_EQ(run.exitCode(), c.answer) << c.keys;
  }
}

TEST_F(MessagesTest, YesNoQuestionsTakeYLikeA) {
  // Enter gives no default answer. Esc comes back as 27, distinct from N, so callers can tell a
  // cancel from a no.
  const std::pair<const char*, uint8_t> cases[] = {
      {"y", 'A'}, {"Y", 'A'}, {"a", 'A'}, {"n", 'N'}, {"{Esc}", 27}, {"x{Enter}n", 'N'}};
  for (auto [keys, answer] : cases) {
    ScriptedRun run([] { return int(askYesNo("Opravdu? [a/n]")); });
    run.type(keys);
    ASSERT_TRUE(run.ended()) << keys;
    EXPECT_EQ(run.exitCode(), answer) << keys;
  }
}

TEST_F(MessagesTest, ConfirmAsksByKindAndNothingForNoData) {
  struct Case {
    int count, kind;
    const char* keys;
    bool asks, yes;
    const char* text;
  };
  // A count of zero or less, or an unknown kind such as 7, returns yes without a box, so the
  // caller simply carries on. For kinds 0 to 2 both n and Esc mean no.
  const Case cases[] = {
      {0, 1, "", false, true, ""},
      {-5, 2, "", false, true, ""},
      {3, 7, "", false, true, ""},
      {1, 0, "y", true, true, "Opravdu provest? [a/n]"},
      {1, 1, "a", true, true, "Hodnoty v AD kanalech budou vymazany! Opravdu provest? [a/n]"},
      {9, 2, "n", true, false, "Vsechna data budou vymazana! Opravdu provest? [a/n]"},
      {9, 2, "{Esc}", true, false, "Vsechna data budou vymazana! Opravdu provest? [a/n]"},
  };
  for (const Case& c : cases) {
    ScriptedRun run([&] { return int(confirm(c.count, c.kind)); });
    // Without a question the run ends at once, before any key is typed.
    EXPECT_EQ(run.ended(), !c.asks) << c.kind;
    if (c.asks) {
      EXPECT_NE(row(17).find(c.text), std::string::npos) << row(17);
      run.type(c.keys);
    }
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.exitCode(), int(c.yes)) << c.count << " " << c.kind;
  }
}

TEST_F(MessagesTest, StatusLineIsAlwaysEightyColumnsEndingWithEscKonec) {
  const std::string longText(100, 'L');
  // The text area takes 70 columns, a leading blank and up to 69 characters, and the Esc note the
  // last ten. Vyber is therefore padded with 64 blanks, and the 100 characters are cut to 69.
  const std::pair<std::string, std::string> cases[] = {
      {"Vyber", " Vyber" + std::string(64, ' ') + " Esc=konec"},
      {longText, " " + std::string(69, 'L') + " Esc=konec"},
      {"", std::string(70, ' ') + " Esc=konec"},
  };
  for (const auto& [text, shown] : cases) {
    statusLine(text, 0x70);
    EXPECT_EQ(row(25), shown);
    // Two hex digits per column make 160 in all, so the whole line has the colour, blanks
    // included.
    EXPECT_EQ(plat::textScreen().rowAttributes(25), [] {
      std::string s;
      for (int i = 0; i < 80; ++i) s += "70";
      return s;
    }());
  }
}

}  // namespace
}  // namespace merak
