// Every test starts from the state the program starts with, in virtual time on the headless
// display, whatever ran before it in the same process.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/scripted_run.h"
#include "shell/program_state.h"

namespace {

class ProgramReset final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    plat::setInputFeeder(nullptr);
    plat::resetPlatformForScript();
    merak::resetProgramState();
  }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramReset);
  return true;
}();

}  // namespace
