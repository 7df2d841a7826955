// The live views on a simulated card: the acquisition services bound to the drivers, the card
// answering with the given signals, headless graphics and a counted hardcopy, all in virtual time.
#pragma once

#include <memory>
#include <vector>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/card_driver.h"
#include "acquisition/card_options.h"
#include "acquisition/digital_meter.h"
#include "acquisition/oscilloscope.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "platform/io_bus/sim_cards.h"
#include "platform/scripted_run.h"
#include "shell/services.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {

class LiveViewTest : public AcquisitionTest {
 protected:
  void SetUp() override {
    AcquisitionTest::SetUp();
    resetScreenState();
    resetKeyState();
    initGraphText();
    initGraphScreenTools();
    resetScopeSettings();
    resetDigitalMeter();
    bindAcquisitionServices();
    hardcopies_ = 0;
    hardcopyService = [this] { ++hardcopies_; };
  }
  void TearDown() override {
    run_.reset();
    if (plat::graphicsOpen()) plat::closeGraph();
    hardcopyService = [] {};
    bindIdleAcquisitionServices();
    AcquisitionTest::TearDown();
  }

  // A PCL 818 whose input i carries signals[i]; channel i + 1 converts input i in range 0.
  plat::SimCardBus& attach(const std::vector<plat::SimSignal>& signals) {
    selectCard(PCL_818);
    converter.baseAddress = 0x220;
    plat::SimCardSpec spec = simCardSpecFor(PCL_818, converter.baseAddress);
    spec.inputs = signals;
    bus_ = std::make_unique<plat::SimCardBus>(std::move(spec));
    plat::borrowIoBus(bus_.get());
    converter.cardValid = true;
    converter.emulation = false;
    EXPECT_EQ(cardTest(converter.baseAddress), 0);
    task.adChannelCount = static_cast<int16_t>(signals.size());
    layoutSampleStore();
    for (int ch = 1; ch <= task.adChannelCount; ++ch) {
      ChannelRecord& rec = task.channelTable[ch];
      rec.controlWord = withRangeIndex(withInputNumber(0x0800, ch - 1), 0);
      rec.name = "kanal " + std::to_string(ch);
      rec.colour = static_cast<int16_t>(9 + ch);
    }
    task.currentChannel = 1;
    return *bus_;
  }
  static plat::SimSignal constant(double level) { return {plat::SimSignal::constant, level}; }
  static plat::SimSignal sine(double amplitude, double hz, double centre) {
    return {plat::SimSignal::sine, centre, amplitude, hz};
  }

  // The previous run goes first: ending it takes the input feeder away.
  void start(std::function<int()> program) {
    run_.reset();
    run_ = std::make_unique<plat::ScriptedRun>(std::move(program));
  }
  plat::ScriptedRun& run() { return *run_; }

  // Rows of column x drawn in colour c.
  static std::vector<int> rowsIn(int x, int c, int top, int bottom) {
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y)
      if (plat::getPixel(x, y) == c) rows.push_back(y);
    return rows;
  }

  std::unique_ptr<plat::SimCardBus> bus_;
  std::unique_ptr<plat::ScriptedRun> run_;
  int hardcopies_ = 0;
};

}  // namespace merak
