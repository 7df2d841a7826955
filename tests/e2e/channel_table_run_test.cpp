// The channel table reached from the main menu of the real program.
#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_run.h"
#include "shell/channel_table.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "task/task.h"

namespace merak {
namespace {

using plat::ScriptedRun;

TEST(ChannelTableRun, KanalyOpensTheListAndAddsAChannelWithoutAskingWhenEmpty) {
  mainMenuPosition = 1;
  channelMenuPosition = 1;
  ScriptedRun run([] { return runProgram({}); });
  run.type("{Enter}");
  const int before = adChannelCount;
  run.type("k");
  EXPECT_EQ(run.row(1).substr(0, 20), " Parametry Analog  N");
  EXPECT_NE(run.row(25).find("Kanaly: "), std::string::npos);
  EXPECT_EQ(run.row(kChannelListTop).rfind("\u2502  1    ", 0), 0u);
  EXPECT_EQ(run.rowAttributes(kChannelListTop).substr(2, 2), "70");  // the cursor
  run.type("n");
  EXPECT_EQ(adChannelCount, before + 1);
  EXPECT_EQ(currentChannel, before + 1);
  EXPECT_EQ(run.screen().find("Opravdu"), std::string::npos);
  run.type("{Esc}");
  EXPECT_EQ(mainMenuPosition, 3);
  EXPECT_FALSE(run.ended());
}

}  // namespace
}  // namespace merak
