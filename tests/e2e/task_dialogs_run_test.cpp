// The disk menu's save and read dialogs, driven by keys in virtual time.
#include <gtest/gtest.h>

#include <filesystem>

#include "task/task_dialogs.h"
#include "../task/task_files_fixture.h"

namespace merak::testing {
namespace {

using TaskDialogsRun = TaskFilesTest;


// The first run creates the file; the three later ones find it there, and the Task line in it
// shows whether each answer let the write through.
TEST_F(TaskDialogsRun, SaveAsksBeforeOverwritingAnExistingConfiguration) {
  task.taskDir = dir_;
  task.taskName = "prvni";
  // No expected result equals 12345, so the 0 checked later proves that the dialog set error
  // itself.
  int error = 12345;
  {
    plat::ScriptedRun run([&] {
      saveTaskDialog(error);
      return 0;
    });
    EXPECT_NE(run.row(5).find(" Adresar a jmeno konfigurace pro ulozeni do souboru "), std::string::npos);
    EXPECT_NE(run.row(25).find("Zapisuje soucasnou konfiguraci a data do diskoveho souboru ..."),
              std::string::npos);
    // The offered name is the task directory plus BASICKON. The task name prvni plays no part in
    // it and turns up only inside the file.
    EXPECT_NE(run.row(7).find("\u2502 " + dir_ + "BASICKON "), std::string::npos);
    run.type("{Enter}");
    EXPECT_TRUE(run.ended());
  }
  EXPECT_EQ(error, 0);
  const std::string first = fileText(dir_ + "BASICKON.CFG");
  ASSERT_NE(first.find("Task : prvni"), std::string::npos);

  task.taskName = "druhy";
  // The order matters: both refusals must still find prvni in the file. With "a" first, druhy
  // would already be there and their check would fail.
  for (const char* answer : {"n", "{Esc}", "a"}) {
    SCOPED_TRACE(answer);
    plat::ScriptedRun run([&] {
      saveTaskDialog(error);
      return 0;
    });
    run.type("{Enter}");
    EXPECT_NE(run.screen().find("Konfigurace jiz existuje. Prepsat? [a/n]"), std::string::npos);
    run.type(answer);
    EXPECT_TRUE(run.ended());
    bool yes = std::string(answer) == "a";
    EXPECT_EQ(error, yes ? 0 : -1);
    EXPECT_EQ(fileText(dir_ + "BASICKON.CFG").find("Task : druhy") != std::string::npos, yes);
  }
}

TEST_F(TaskDialogsRun, SaveRefusesAnEmptyNameAndEscLeaves) {
  task.taskDir = dir_;
  int error = 12345;
  plat::ScriptedRun run([&] {
    saveTaskDialog(error);
    return 0;
  });
  run.type(dir_ + "{Enter}");
  EXPECT_NE(run.screen().find(dir_ + " ... chybne jmeno"), std::string::npos);
  // dir_ ends in a separator, so the typed text names a directory but no file.
  run.type("{Enter}");  // the box goes, the field is edited again
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(error, -1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(TaskDialogsRun, ReadOpensTheBrowserForWildcardsAndRemembersThePattern) {
  for (const char* name : {"ALFA", "BETA"}) {
    task.taskName = name;
    ASSERT_EQ(saveTask(dir_ + name), 0);
  }
  // The loop leaves BETA in the task, the very name checked after the read. Without a fresh task
  // that check could pass with nothing read.
  freshTask();
  int error = 12345;
  {
    plat::ScriptedRun run([&] {
      readTaskDialog(error);
      return 0;
    });
    EXPECT_NE(run.row(5).find(" Adresar a jmeno souboru dat a konfigurace "), std::string::npos);
    EXPECT_NE(run.row(9).find(" ve jmene lze pouzit i znaky *, ? "), std::string::npos);
    EXPECT_NE(run.row(25).find("Cteni konfigurace a dat z diskoveho souboru ..."), std::string::npos);
    EXPECT_NE(run.row(7).find("\u2502 *   "), std::string::npos);
    // The typed text replaces the offered "*" instead of being added to it, as the exact pattern
    // checked below shows.
    run.type(dir_ + "B*{Enter}");
    // The browser lists the matching configuration only.
    EXPECT_NE(run.screen().find("BETA.CFG"), std::string::npos);
    EXPECT_EQ(run.screen().find("ALFA.CFG"), std::string::npos);
    run.type("{Enter}");
    EXPECT_TRUE(run.ended());
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(std::string(task.taskName), "BETA");
  EXPECT_EQ(std::string(task.taskFileName), "BETA");
  // The pattern is kept as typed, not the BETA.CFG picked from the browser.
  EXPECT_EQ(lastReadPattern(), dir_ + "B*");

  // A name that exists is read at once; the field starts with the remembered pattern.
  {
    plat::ScriptedRun run([&] {
      readTaskDialog(error);
      return 0;
    });
    EXPECT_NE(run.row(7).find("\u2502 " + dir_ + "B*   "), std::string::npos);
    run.type(dir_ + "alfa.cfg{Enter}");  // another case still finds the file
    EXPECT_TRUE(run.ended());
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(std::string(task.taskName), "ALFA");
  // The pattern outlives the dialog, and this test itself expects "*" in the first field, so it is
  // put back.
  lastReadPattern() = "*";
}

TEST_F(TaskDialogsRun, AFailedReadShowsTheErrorAndLeavesTheInitialTask) {
  writeFile(dir_ + "ZLY.CFG", "#CFG\r\nTask : zly\r\n");
  task.taskName = "drzeny";
  int error = 12345;
  plat::ScriptedRun run([&] {
    readTaskDialog(error);
    return 0;
  });
  run.type(dir_ + "ZLY{Enter}");
  EXPECT_NE(run.screen().find("IO Error 100: Chyba pri cteni z disku"), std::string::npos);
  // Unlike the refused name in the save dialog, this box ends the dialog when it closes.
  run.type("{Enter}");
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(error, 100);
  // Neither the name held before (drzeny) nor the one in the broken file (zly) survives a failed
  // read.
  EXPECT_EQ(std::string(task.taskName), "Initial set");
  lastReadPattern() = "*";
}

}  // namespace
}  // namespace merak::testing
