/*
 * Checks the directory browser from its layout arithmetic up to the dialogs built on it. The
 * geometry tests call pure functions; the table tests fill a temporary directory and compare the
 * collected entries, files first and then subdirectories marked with a slash. The remaining tests
 * mostly run the browser under ScriptedRun, which returns control whenever the browser waits for a
 * key, so the screen can be read between keystrokes. Several also check that the current directory
 * is the starting one again after the browser closes.
 */
#include "ui/directory_browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos_path.h"
#include "platform/scripted_run.h"
#include "toolkit_fixture.h"
#include "support/temp_dir.h"

namespace merak {
namespace {

namespace fs = std::filesystem;
using plat::ScriptedRun;

class BrowserTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
  }
  // The path ends with a slash, which the helpers and the expected results rely on when they
  // append a name directly.
  std::string dir() const { return tmp_.dir(); }
  void touch(const std::string& name) const { std::ofstream(dir() + name) << "x"; }
  // Creates missing parents too, so "A/B" needs one call.
  void mkdir(const std::string& name) const { fs::create_directories(dir() + name); }
  // The entry the list shows on window row r (0-based), without the leading blank and padding.
  static std::string listRow(int r) {
    std::string s = row(4 + r).substr(31, 14);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // A blank row must be returned before substr(1), which throws on an empty string.
    return s.empty() ? s : s.substr(1);
  }
  static bool rowSelected(int r) { return attrAt(33, 4 + r) == "0F"; }

  merak_test::TempDir tmp_{merak_test::TempDir::Enter::yes};
};

// Entries count from 1 and 19 rows are shown. The first one is selected - 9, held between 1 and
// count - 18: entry 20 of 30 gives 11, while entry 30 would give 21 and is held at 12. Lists of up
// to 19 entries start at 1.
TEST(BrowserGeometry, SelectionStaysInTheMiddleAndTheLastPageIsFull) {
  struct Case {
    int selected, count, first;
  } cases[] = {{1, 30, 1},  {10, 30, 1},  {11, 30, 2}, {20, 30, 11},
               {30, 30, 12}, {5, 5, 1},   {19, 19, 1}, {20, 20, 2}, {1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.selected) + " of " + std::to_string(c.count));
    int first = browserFirstShown(c.selected, c.count);
    EXPECT_EQ(first, c.first);
    EXPECT_LE(first, c.selected);
    EXPECT_GE(first + kBrowserRows - 1, c.selected);
  }
}

TEST(BrowserGeometry, RowsAndHeadingKeepTheirWidths) {
  EXPECT_EQ(browserRowText("A.CFG"), " A.CFG        ");
  EXPECT_EQ(browserRowText("MEASURE1.CFG"), " MEASURE1.CFG ");
  // a long Linux name is cut for display only, and says so
  EXPECT_EQ(browserRowText("measurement-2024.cfg"), " measurement-~");

  // The left part takes 18 columns and the free space 15, so 47 blanks fill the 80.
  std::string h = browserHeading("/data/", "*.CFG", 1234);
  EXPECT_EQ(h.size(), 80u);
  EXPECT_EQ(h, " Dir /data/*.CFG :" + std::string(47, ' ') + "  1234 kB Free ");
  // a long directory shows its end, and the free space still fits
  std::string longDir = "/" + std::string(100, 'd') + "/end/";
  h = browserHeading(longDir, "*.*", 123456789);
  EXPECT_EQ(h.size(), 80u);
  EXPECT_NE(h.find("end/*.* :"), std::string::npos);
  EXPECT_EQ(h.substr(h.size() - 18), "123456789 kB Free ");
}

// The mask ignores case and applies to files alone: "sub" is listed without matching it. A hidden
// file is kept, but the hidden directory .git is left out. The directory dir.cfg matches the mask
// and still counts as a directory.
TEST_F(BrowserTest, TableHoldsSortedFilesThenSubdirectoriesWithTheParent) {
  for (const char* f : {"b.cfg", "A.CFG", ".hid.cfg", "x.dat"}) touch(f);
  for (const char* d : {"sub", "Alpha", ".git", "dir.cfg"}) mkdir(d);
  BrowserTable t;
  EXPECT_EQ(collectBrowserTable(dir(), "*.CFG", &t), 0);
  std::vector<std::string> want = {".hid.cfg", "A.CFG", "b.cfg", "/..", "/Alpha", "/dir.cfg", "/sub"};
  EXPECT_EQ(t.entries, want);
  EXPECT_EQ(t.fileCount, 3);
  EXPECT_EQ(t.dirCount, 4);
  // no drive letters on Linux
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(driveKind(c), 0);
}

// The limits keep the lowest names in sorted order, so f512 to f519 are dropped. The parent entry
// takes one of the 64 directory places, which leaves 63 for d00 to d62.
TEST_F(BrowserTest, TableStopsAt512FilesAnd64Directories) {
  char name[16];
  for (int i = 0; i < 520; ++i) {
    snprintf(name, sizeof name, "f%03d.dat", i);
    touch(name);
  }
  for (int i = 0; i < 70; ++i) {
    snprintf(name, sizeof name, "d%02d", i);
    mkdir(name);
  }
  BrowserTable t;
  collectBrowserTable(dir(), "*.*", &t);
  ASSERT_EQ(t.fileCount, 512);
  ASSERT_EQ(t.dirCount, 64);
  EXPECT_EQ(t.entries[511], "f511.dat");
  EXPECT_EQ(t.entries[512], "/..");
  EXPECT_EQ(t.entries.back(), "/d62");
}

// With 0 as the third argument, a mask that matches nothing gives "?" at once, so no script is
// needed to press keys. The painted pattern would reveal anything drawn on the screen.
TEST_F(BrowserTest, MaskWithoutMatchReturnsQuestionMarkWithoutOpening) {
  touch("a.txt");
  paintPattern();
  const std::string before = screenText();
  std::string result = "x";
  browseDirectory(result, "*.CFG", 0, 0x70, 0x0F);
  EXPECT_EQ(result, "?");
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(plat::currentDir(), dir());
}

TEST_F(BrowserTest, ParentEntryTwiceFromTwoLevelsDownEndsAtTheTop) {
  mkdir("A/B");
  touch("top.cfg");
  std::string result = "x";
  // The lambda writes to result by reference, so result is declared before run and outlives it.
  ScriptedRun run([&] {
    browseDirectory(result, dir() + "A/B/*.*", 1, 0x70, 0x0F);
    return 0;
  });
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(row(1).substr(0, 5 + dir().size() + 9), " Dir " + dir() + "A/B/*.* :");
  EXPECT_EQ(listRow(0), "/..");
  EXPECT_EQ(row(3).substr(30, 18).find(" 0 Files "), 4u);
  run.type("{Enter}");
  EXPECT_EQ(row(1).substr(0, 5 + dir().size() + 7), " Dir " + dir() + "A/*.* :");
  EXPECT_EQ(listRow(0), "/..");
  EXPECT_EQ(listRow(1), "/B");
  // Entering a directory selects its first entry. Files precede directories, so at the top the
  // next Enter picks top.cfg instead of climbing further.
  run.type("{Enter}");
  EXPECT_EQ(row(1).substr(0, 5 + dir().size() + 5), " Dir " + dir() + "*.* :");
  EXPECT_EQ(listRow(0), "top.cfg");
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(result, dir() + "top.cfg");
  EXPECT_EQ(plat::currentDir(), dir());
}

TEST_F(BrowserTest, SelectionScrollsInTheMiddleAndEndShowsTheLastPage) {
  char name[16];
  for (int i = 0; i < 30; ++i) {
    snprintf(name, sizeof name, "f%02d.dat", i);
    touch(name);
  }
  std::string result = "x";
  ScriptedRun run([&] {
    browseDirectory(result, "*.dat", 1, 0x70, 0x0F);
    return 0;
  });
  EXPECT_TRUE(rowSelected(0));
  EXPECT_EQ(listRow(0), "f00.dat");
  for (int i = 0; i < 14; ++i) run.type("{Down}");
  // entry 15 selected, shown on the tenth row with f05 on top
  EXPECT_EQ(listRow(0), "f05.dat");
  EXPECT_EQ(listRow(9), "f14.dat");
  EXPECT_TRUE(rowSelected(9));
  EXPECT_FALSE(rowSelected(8));
  run.type("{End}");
  // 30 files and "/..": the last 19 entries, the parent last and selected
  EXPECT_EQ(listRow(0), "f12.dat");
  EXPECT_EQ(listRow(17), "f29.dat");
  EXPECT_EQ(listRow(18), "/..");
  EXPECT_TRUE(rowSelected(18));
  // PgUp moves 18 entries, one less than the window height: from entry 31 to 13, which is f12.dat
  // and sits on the tenth row again.
  run.type("{PgUp}");
  EXPECT_EQ(listRow(9), "f12.dat");
  EXPECT_TRUE(rowSelected(9));
  // Up on the first entry stays there and does not wrap to the end.
  run.type("{Home}{Up}");
  EXPECT_TRUE(rowSelected(0));
  EXPECT_EQ(listRow(0), "f00.dat");
  run.type("{Down}{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(result, dir() + "f01.dat");
}

TEST_F(BrowserTest, EscLeavesWithAnEmptyResultAndRestoresScreenAndDirectory) {
  touch("a.dat");
  mkdir("sub");
  std::string before;
  std::string result = "x";
  ScriptedRun run([&] {
    // The pattern is painted and recorded inside the run, just before the browser opens, so the
    // later comparison covers exactly what the browser had to restore.
    paintPattern();
    before = screenText();
    browseDirectory(result, "*.*", 0, 0x70, 0x0F);
    return 0;
  });
  // The entries are a.dat, "/.." and "/sub", so two steps down reach the subdirectory.
  run.type("{Down}{Down}{Enter}");  // into sub
  EXPECT_NE(row(1).find("/sub/*.* :"), std::string::npos);
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(result, "");
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(plat::currentDir(), dir());
}

TEST_F(BrowserTest, BadDirectoryShowsTheMessageAndFallsBackToTheLastGoodOne) {
  touch("here.dat");
  std::string result = "x";
  ScriptedRun run([&] {
    browseDirectory(result, dir() + "missing/*.*", 1, 0x70, 0x0F);
    return 0;
  });
  EXPECT_NE(screenText().find(dir() + "missing/ - chybny adresar"), std::string::npos);
  // One key dismisses the message; the list then opens on the starting directory with the mask
  // kept.
  run.type("x");
  EXPECT_EQ(listRow(0), "here.dat");
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(result, dir() + "here.dat");
}

// A name without a mask that is an existing directory is entered, and the result still carries its
// full path.
TEST_F(BrowserTest, PlainDirectoryNameBrowsesInsideIt) {
  mkdir("data");
  touch("data/m.cfg");
  std::string result;
  ScriptedRun run([&] {
    browseDirectory(result, "data", 0, 0x70, 0x0F);
    return 0;
  });
  EXPECT_EQ(listRow(0), "m.cfg");
  run.type("{Enter}");
  EXPECT_EQ(result, dir() + "data/m.cfg");
}

// Each Enter on a file deletes it and reopens the list where it was, so the directory and mask
// carry over from one deletion to the next. Esc in the list returns to the mask field, and a
// second Esc leaves the dialog. The file keep.dat never matches the mask and must survive.
TEST_F(BrowserTest, DeleteDialogDeletesEachChosenFileAtOnceAndReopens) {
  touch("a.txt");
  touch("b.txt");
  touch("keep.dat");
  mkdir("sub");
  touch("sub/c.txt");
  ScriptedRun run([] {
    deleteFilesDialog();
    return 0;
  });
  EXPECT_NE(screenText().find(" Adresar, jmeno a extenze libovolneho souboru "), std::string::npos);
  EXPECT_NE(screenText().find(" lze pouzit i znaky *, ? "), std::string::npos);
  EXPECT_NE(row(25).find("Vybrane soubory lze zrusit pomoci Enter"), std::string::npos);
  EXPECT_EQ(attrAt(12, 6), "4F");
  run.type("*.txt{Enter}");
  EXPECT_EQ(listRow(0), "a.txt");
  run.type("{Enter}");  // no question
  EXPECT_FALSE(fs::exists(dir() + "a.txt"));
  EXPECT_EQ(listRow(0), "b.txt");  // reopened on the same directory and mask
  // After the deletion the entries are b.txt, "/.." and "/sub".
  run.type("{Down}{Down}{Enter}");  // into sub, still *.txt
  EXPECT_EQ(listRow(0), "c.txt");
  run.type("{Enter}");
  EXPECT_FALSE(fs::exists(dir() + "sub/c.txt"));
  EXPECT_NE(row(1).find("/sub/*.txt :"), std::string::npos);
  run.type("{Esc}");  // back to the mask
  ASSERT_FALSE(run.ended());
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(fs::exists(dir() + "b.txt"));
  EXPECT_TRUE(fs::exists(dir() + "keep.dat"));
  EXPECT_EQ(plat::currentDir(), dir());
}

// Unlike the "?" case, the list opens with no matching file, because directories are shown
// whatever the mask and can still be entered.
TEST_F(BrowserTest, BrowseOnlyOpensEvenWhenNothingMatches) {
  ScriptedRun run([] {
    browseOnly();
    return 0;
  });
  EXPECT_NE(row(25).find("Prohlizeni adresare disku ..."), std::string::npos);
  run.type("*.none{Enter}");
  EXPECT_EQ(listRow(0), "/..");
  EXPECT_NE(row(3).find(" 0 Files "), std::string::npos);
  run.type("{Enter}");  // up one level: the list stays open
  ASSERT_FALSE(run.ended());
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(plat::currentDir(), dir());
}

}  // namespace
}  // namespace merak
