// The settings file: its name, the keyed lines, the round trip, and the task chosen at start.
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../platform/dos_temp_dir.h"
#include "acquisition/card_catalogue.h"
#include "acquisition/converter.h"
#include "graphs/hardcopy.h"
#include "platform/scripted_run.h"
#include "processing/statistics_log.h"
#include "task/task.h"
#include "task/task_files.h"
#include "task/task_settings.h"
#include "ui/screen.h"

namespace merak {
namespace {

// Each test works in its own temporary directory, with the task, printer and log settings at known
// defaults. Those settings are globals that reading the file overwrites, so they are put back both
// before and after a test.
class SettingsFile : public plat::testing_dos::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    plat::resetPlatformForScript();
    resetScreenState();
    resetAcquisition();
    bindAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(1u << 20));
    defaults();
  }
  void TearDown() override {
    defaults();
    resetAcquisition();
    // Returns the pool to its configured size, since SetUp replaced it with one of 1 MiB.
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    TempDirTest::TearDown();
  }
  static void defaults() {
    resetTask();
    initStatisticsLogSettings();
    setPrinterType(printer::epson9);
    hardcopyState.printerPort = 0;
    // Set after resetTask(), since the device is a field of the task.
    task.protocolDevice = "PRN";
  }
  // Runs f as a program, answering every box with Enter; returns what was on the screen.
  template <typename F>
  static std::string runAnsweringBoxes(F f) {
    // Collects the screen before each Enter, so the text of a box is kept after it closes. The
    // limit of 20 keeps a box that never closes from looping forever; the run is then reported as
    // not ended.
    std::string seen;
    plat::ScriptedRun run([&] {
      f();
      return 0;
    });
    for (int i = 0; i < 20 && !run.ended(); ++i) {
      seen += run.screen();
      run.type("{Enter}");
    }
    EXPECT_TRUE(run.ended());
    return seen;
  }
  bool read(const std::vector<std::string>& args = {}, std::string* screens = nullptr) {
    bool result = false;
    // The result leaves the run through the captured reference, because the lambda given to the
    // run returns nothing.
    std::string s = runAnsweringBoxes([&] { result = readSettingsFile(dir() + "S.PCK", args); });
    if (screens) *screens = s;
    return result;
  }
  void writePck(const std::string& text) { writeBytes(dir() + "S.PCK", text); }
  // A settings file with the converter record of a fresh program and the given keyed lines.
  std::string pckWith(const std::string& taskLine, const std::string& keyed) {
    // A real file is written first and the part between its first line and STDPR: is cut out. That
    // part is the converter record, which the tests can reuse without knowing its layout. The
    // given task line goes in front and the keyed lines behind.
    runAnsweringBoxes([&] { writeSettingsFile(dir() + "W.PCK"); });
    std::string text = readBytes(dir() + "W.PCK");
    std::size_t recordStart = text.find("\r\n") + 2;
    std::size_t recordEnd = text.find("STDPR:");
    return taskLine + "\r\n" + text.substr(recordStart, recordEnd - recordStart) + keyed;
  }
};

// The name is what follows the last slash, less its last extension: a.b.c gives a.b, and the dot
// in /opt/x.y does not count. Up to eight characters are used as they are; nine or more, or none,
// fall back to KONFIG.
TEST(SettingsFileName, FollowsTheExecutableBaseName) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/usr/bin/merak", "merak.PCK"},          {"/opt/x.y/MERAK.EXE", "MERAK.PCK"},
      {"/bin/abcdefgh", "abcdefgh.PCK"},        {"/bin/abcdefghi", "KONFIG.PCK"},
      {"./merak_tests", "KONFIG.PCK"},          {"", "KONFIG.PCK"},
      {"/bin/a.b.c", "a.b.PCK"},                {"m", "m.PCK"},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsFileNameFor(c.path), c.name) << c.path;
}

TEST_F(SettingsFile, WrittenLinesReadBackIntoAFreshProgram) {
  task.taskDir = dir();
  task.taskFileName = "MESS1";
  task.protocolDevice = "LOG.TXT";
  setPrinterType(printer::bj230);
  hardcopyState.printerPort = 2;
  task.graphLeftMargin = 12;
  task.graphTopMargin = 34;
  task.keepGraphCursor = 1;
  statLogSettings.statLogMode = 2;
  statLogSettings.statLogValue = 3;
  statLogSettings.statLogWidth = 10;
  statLogSettings.statLogDecimals = 4;
  statLogSettings.statLogCopyToFile = 1;
  int error = -1;
  runAnsweringBoxes([&] { error = writeSettingsFile(dir() + "S.PCK"); });
  ASSERT_EQ(error, 0);
  std::string text = readBytes(dir() + "S.PCK");
  // The 7 covers MESS1 and the two characters of the line end.
  EXPECT_EQ(text.substr(0, dir().size() + 7), dir() + "MESS1\r\n");
  EXPECT_NE(text.find("\r\nRERIREZU\r\n"), std::string::npos);
  // PRINT holds printer type, port, left and top margin and the cursor flag; STAT holds mode,
  // value, width, decimals and the copy flag. Numbers are right-aligned in fixed columns, which is
  // why some have two blanks before them.
  EXPECT_NE(text.find("\r\nSTDPR:LOG.TXT\r\nPRINT: 3 2 12 34  1\r\nSTAT : 2 3 10  4 1\r\n"), std::string::npos);
  // no temporary file is left beside it
  int files = 0;
  // Counts the regular files in the directory; S.PCK must be the only one.
  for (auto& e : std::filesystem::directory_iterator(dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // Everything is set back first, so the values checked below can come only from the file.
  // Emulation is switched on for the same reason: reading the converter record has to switch it
  // off.
  defaults();
  converter.emulation = true;
  // The word keeps the reader from loading MESS1, a task that was never saved.
  EXPECT_TRUE(read({kNoTaskWord}));
  EXPECT_EQ(task.protocolDevice, "LOG.TXT");
  EXPECT_EQ(getPrinterType(), printer::bj230);
  EXPECT_EQ(hardcopyState.printerPort, 2);
  EXPECT_EQ(task.graphLeftMargin, 12);
  EXPECT_EQ(task.graphTopMargin, 34);
  EXPECT_EQ(task.keepGraphCursor, 1);
  EXPECT_EQ(statLogSettings.statLogMode, 2);
  EXPECT_EQ(statLogSettings.statLogValue, 3);
  EXPECT_EQ(statLogSettings.statLogWidth, 10);
  EXPECT_EQ(statLogSettings.statLogDecimals, 4);
  EXPECT_EQ(statLogSettings.statLogCopyToFile, 1);
  EXPECT_FALSE(converter.emulation);
}

TEST_F(SettingsFile, MissingFileKeepsTheDefaultsAndEmulation) {
  task.protocolDevice = "X.TXT";
  converter.emulation = true;
  EXPECT_FALSE(read());
  EXPECT_TRUE(converter.emulation);
  EXPECT_EQ(getPrinterType(), printer::epson9);
}

// The text after the colon is taken as it stands, with its leading blank. An empty one means PRN,
// while a line without the full key changes nothing.
TEST_F(SettingsFile, DeviceLine) {
  struct Case {
    const char* line;
    const char* device;
  } cases[] = {
      {"STDPR:", "PRN"},
      {"STDPR:LPT2", "LPT2"},
      {"STDPR: a b.txt", " a b.txt"},
      {"STDPR", "OLD.TXT"},  // wrong key: the device stays
      {"", "OLD.TXT"},
  };
  for (const Case& c : cases) {
    writePck(pckWith("", std::string(c.line) + "\r\nPRINT:\r\nSTAT :\r\n"));
    // A name that no valid line contains, so finding it afterwards proves that the line was
    // ignored.
    task.protocolDevice = "OLD.TXT";
    EXPECT_TRUE(read({kNoTaskWord}));
    EXPECT_EQ(task.protocolDevice, c.device) << c.line;
  }
}

// The columns after the key are 2, 2, 3, 3 and 3 characters wide. " 9 9999999999" therefore splits
// into 9, 9, 999, 999 and 999, which are clamped to 6, 2, 99, 99 and 1. Negative, missing and
// unreadable columns become 0.
TEST_F(SettingsFile, PrinterLineColumnsShortAndBadLines) {
  struct Case {
    const char* line;
    int type, port, left, top, keep;
  } cases[] = {
      {"PRINT: 1 1  5  6  1", 1, 1, 5, 6, 1},
      {" 2 1  5  6  0", 2, 1, 5, 6, 0},    // no key: the whole line
      {"PRINT:", 0, 0, 0, 0, 0},           // empty: all 0
      {"PRINT: 3", 3, 0, 0, 0, 0},         // short line: the missing columns read 0
      {"PRINT: 3 1 1", 3, 1, 1, 0, 0},
      {"PRINT: x y abcdefghi", 0, 0, 0, 0, 0},
      {"PRINT: 9 9999999999", 6, 2, 99, 99, 1},  // out of range: clamped
      {"PRINT: 5 0", 5, 0, 0, 0, 0},              // a page file type
      {"PRINT: 1 0 -5 -7 -1", 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    setPrinterType(printer::hpLaser);
    hardcopyState.printerPort = 1;
    // No case expects a 7, so a field that the parser leaves alone is noticed.
    task.graphLeftMargin = task.graphTopMargin = task.keepGraphCursor = 7;
    parsePrinterLine(c.line);
    EXPECT_EQ(getPrinterType(), c.type) << c.line;
    EXPECT_EQ(hardcopyState.printerPort, c.port) << c.line;
    EXPECT_EQ(task.graphLeftMargin, c.left) << c.line;
    EXPECT_EQ(task.graphTopMargin, c.top) << c.line;
    EXPECT_EQ(task.keepGraphCursor, c.keep) << c.line;
  }
}

// The columns are 2, 2, 3, 3 and 2 characters wide: 99991000999 splits into 99, 99, 100, 099 and
// 9, clamped to 3, 3, 48, 30 and 1. Unlike the printer line, an empty line keeps the old settings.
TEST_F(SettingsFile, StatisticsLineColumnsAndEmptyLine) {
  struct Case {
    const char* line;
    int mode, value, width, decimals, copy;
  } cases[] = {
      {"STAT : 1 2 12  5 1", 1, 2, 12, 5, 1},
      {" 3 0  9  2 0", 3, 0, 9, 2, 0},
      {"STAT :", 9, 9, 9, 9, 9},            // empty: nothing changes
      {"STAT : 1", 1, 0, 1, 0, 0},           // missing numbers read 0 (width at least 1)
      {"STAT :99991000999", 3, 3, 48, 30, 1},
  };
  for (const Case& c : cases) {
    // A starting value of 9 lets the empty line show that nothing was touched.
    statLogSettings.statLogMode = statLogSettings.statLogValue = statLogSettings.statLogWidth =
        statLogSettings.statLogDecimals = statLogSettings.statLogCopyToFile = 9;
    parseStatisticsLine(c.line);
    EXPECT_EQ(statLogSettings.statLogMode, c.mode) << c.line;
    EXPECT_EQ(statLogSettings.statLogValue, c.value) << c.line;
    EXPECT_EQ(statLogSettings.statLogWidth, c.width) << c.line;
    EXPECT_EQ(statLogSettings.statLogDecimals, c.decimals) << c.line;
    EXPECT_EQ(statLogSettings.statLogCopyToFile, c.copy) << c.line;
  }
}

TEST_F(SettingsFile, FileWithoutConverterRecordStillReadsTheKeyedLines) {
  // STDPR: comes straight after the task line, where the converter record would be. The keyed
  // lines must still be recognised and the read must succeed.
  writePck(dir() + "GONE\r\nSTDPR:LPT3\r\nPRINT: 2 0  1  2  0\r\n");
  EXPECT_TRUE(read());
  EXPECT_EQ(task.protocolDevice, "LPT3");
  EXPECT_EQ(getPrinterType(), printer::hpLaser);
  EXPECT_EQ(task.graphTopMargin, 2);
}

TEST_F(SettingsFile, TaskOfTheCommandLineOrTheLastOne) {
  task.taskName = "ulozena";
  int error = -1;
  runAnsweringBoxes([&] { saveTaskComplete(dir() + "T1", -1, error); });
  ASSERT_EQ(error, 0);
  task.taskName = "druha";
  runAnsweringBoxes([&] { saveTaskComplete(dir() + "T2", -1, error); });
  ASSERT_EQ(error, 0);
  // The file names T1 as the last task, so getting "druha" can come only from the command line.
  writePck(pckWith(dir() + "T1", "STDPR:\r\nPRINT:\r\nSTAT :\r\n"));

  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{}, "ulozena"},                      // the last task
      {{dir() + "T2"}, "druha"},            // the command line wins
      {{kNoTaskWord, "0"}, ""},             // no task at all
  };
  for (const Case& c : cases) {
    // Each case starts from an initial task, so a name loaded by the case before cannot pass for
    // this one's.
    initialiseTask();
    std::string fresh = task.taskName;
    read(c.args);
    // An empty expected name means that no task was loaded and the initial name is still there.
    EXPECT_EQ(std::string(task.taskName), *c.expected ? std::string(c.expected) : fresh);
  }
}

TEST_F(SettingsFile, UnreadableTaskIsReportedAndLeavesTheInitialTask) {
  writeBytes(dir() + "BAD.CFG", "not a task file\r\n");
  std::string fresh = task.taskName;
  // A third name, neither the initial one nor one from the file: it tells a task reset after the
  // failure from one simply left alone.
  task.taskName = "predtim";
  std::string screens;
  // No S.PCK exists in this test, so the task named on the command line is tried even without a
  // settings file.
  read({dir() + "BAD"}, &screens);
  EXPECT_NE(screens.find("IO Error "), std::string::npos);
  EXPECT_EQ(std::string(task.taskName), fresh);
}

// A last task that has since been deleted is passed over silently, but a name given by the user
// brings up the usage message.
TEST_F(SettingsFile, MissingTaskIsReportedOnlyWhenNamedOnTheCommandLine) {
  writePck(pckWith(dir() + "DELETED", "STDPR:\r\nPRINT:\r\nSTAT :\r\n"));
  // without parameters nothing waits: the run ends without being given a key or time
  {
    plat::ScriptedRun silent([&] {
      readSettingsFile(dir() + "S.PCK", {});
      return 0;
    });
    // No key is typed and no time advanced, so the run can have ended only if nothing waited.
    EXPECT_TRUE(silent.ended());
    EXPECT_EQ(silent.screen().find("Prime volani"), std::string::npos);
  }

  plat::ScriptedRun named([&] {
    readSettingsFile(dir() + "S.PCK", {dir() + "NOSUCH"});
    return 0;
  });
  ASSERT_FALSE(named.ended());
  EXPECT_NE(named.screen().find("Prime volani konfigurace: <TARVO [[drive:\\]stopa\\]jmeno> z DOSu "),
            std::string::npos);
  // The message goes away by itself, without a key: it is still there after 2500 and gone by 3100.
  named.advance(2500);
  EXPECT_FALSE(named.ended());
  named.advance(600);
  EXPECT_TRUE(named.ended());
}

TEST_F(SettingsFile, FailedRewriteKeepsThePreviousFile) {
  writePck("OLD\r\n");
  ::chmod(dir().c_str(), 0555);
  // The directory is read-only at this point, but root ignores such permissions, so the write runs
  // without privileges. Its error code comes back as the return value.
  int code = asUnprivileged([&] {
    int error = 0;
    runAnsweringBoxes([&] { error = writeSettingsFile(dir() + "S.PCK"); });
    return error;
  });
  ::chmod(dir().c_str(), 0755);
  // The write fails with 5 and the old contents are whole, so a failure must come before anything
  // touches the existing file. The directory's permissions are restored before the checks so that
  // it can be cleaned up.
  EXPECT_EQ(code, 5);
  EXPECT_EQ(readBytes(dir() + "S.PCK"), "OLD\r\n");
}

TEST_F(SettingsFile, ARewriteKeepsTheModeOfTheFile) {
  writePck("OLD\r\n");
  ::chmod((dir() + "S.PCK").c_str(), 0600);
  // Starts at a value other than success, so the 0 below must come from the write.
  int error = 1;
  runAnsweringBoxes([&] { error = writeSettingsFile(dir() + "S.PCK"); });
  EXPECT_EQ(error, 0);
  struct stat st {};
  ASSERT_EQ(::stat((dir() + "S.PCK").c_str(), &st), 0);
  // The mask drops the file type bits and leaves just the permissions, which must still be the
  // 0600 set above and not those a new file would get.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Shows that the file really was rewritten; untouched, it would have kept its mode anyway.
  EXPECT_NE(readBytes(dir() + "S.PCK"), "OLD\r\n");
}

// The same code has to reach the user in a box and the caller as the return value, and the missing
// directory must not be created on the way.
TEST_F(SettingsFile, WriteFailureIsShownAndReturned) {
  int error = 0;
  std::string screens = runAnsweringBoxes([&] { error = writeSettingsFile(dir() + "NODIR/S.PCK"); });
  EXPECT_EQ(error, 3);
  EXPECT_NE(screens.find("IO Error 3"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir() + "NODIR"));
}

}  // namespace
}  // namespace merak
