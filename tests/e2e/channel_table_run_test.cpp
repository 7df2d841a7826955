// The channel table reached from the main menu of the real program.
#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_run.h"
#include "shell/channel_table.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "task/task.h"
#include "ui/number_text.h"

namespace merak {
namespace {

using plat::ScriptedRun;

TEST(ChannelTableRun, KanalyOpensTheListAndAddsAChannelWithoutAskingWhenEmpty) {
  mainMenuPosition = 1;
  channelMenuPosition = 1;
  ScriptedRun run([] { return runProgram({}); });
  run.type("{Enter}");
  const int before = task.adChannelCount;
  run.type("k");
  EXPECT_EQ(run.row(1).substr(0, 20), " Parametry Analog  N");
  EXPECT_NE(run.row(25).find("Kanaly: "), std::string::npos);
  // the cursor is on the current channel, whatever task the start-up read
  const int cursorRow =
      kChannelListTop + task.currentChannel - channelListFirst(task.currentChannel);
  EXPECT_EQ(run.rowAttributes(cursorRow).substr(2, 2), "70");
  if (task.currentChannel >= 1) {
    EXPECT_EQ(run.row(cursorRow).substr(3, 3), intText(task.currentChannel, 3));
  }
  run.type("n");
  EXPECT_EQ(task.adChannelCount, before + 1);
  EXPECT_EQ(task.currentChannel, before + 1);
  EXPECT_EQ(run.screen().find("Opravdu"), std::string::npos);
  run.type("{Esc}");
  EXPECT_EQ(mainMenuPosition, 3);
  EXPECT_FALSE(run.ended());
}

}  // namespace
}  // namespace merak
