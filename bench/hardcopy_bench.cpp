// Speed of the graphics hardcopy of a full 640 x 480 screen for each printer type, sent to
// /dev/null. Reference: the same number of bytes handed one by one to the printer service
// (what the image costs beyond its output); a parallel port takes at most some hundred
// kilobytes a second, so the image has to be ready well before the printer could take it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "graphs/hardcopy.h"
#include "platform/dos/devices.h"
#include "platform/dos/printer.h"
#include "platform/graphics/graphics.h"

namespace {

using namespace merak;

// A graph-like screen: frame, grid, a curve in three colours, text.
void drawScreen() {
  plat::closeGraph();
  plat::setEmulatedAdapter(plat::Adapter::vga);
  int driver = plat::detect, mode = 0;
  plat::initGraph(driver, mode);
  plat::setBkColor(0);
  plat::clearDevice();
  plat::setColor(15);
  plat::rectangle(60, 24, 620, 440);
  plat::setLineStyle(plat::dottedLn, 0, plat::normWidth);
  for (int x = 60; x <= 620; x += 56) plat::line(x, 24, x, 440);
  for (int y = 24; y <= 440; y += 52) plat::line(60, y, 620, y);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  int colours[] = {14, 10, 12};
  for (int c = 0; c < 3; ++c) {
    plat::setColor(colours[c]);
    plat::moveTo(60, 232);
    for (int x = 60; x <= 620; ++x) plat::lineTo(x, 232 + ((x * (c + 3)) % 97) * 2 - 97);
  }
  plat::setColor(15);
  plat::outTextXY(0, 0, "Uloha: /data/zkouska.CFG > zkouska");
}

void hardcopyToNull(benchmark::State& state) {
  drawScreen();
  plat::setDeviceTarget("LPT1", "/dev/null");
  resetHardcopy();
  setPrinterType(static_cast<int16_t>(state.range(0)));
  for (auto _ : state) {
    requestPrinterReset();
    hardcopyScreen();
  }
  state.SetLabel(hardcopyState.printerReady ? "" : "printer not ready");
}

// The bytes of one image of the type, found by printing it to a file once.
size_t imageBytes(int16_t type) {
  drawScreen();
  std::string path = std::filesystem::temp_directory_path() / "merak-hardcopy-bench.prn";
  std::filesystem::remove(path);
  plat::setDeviceTarget("LPT1", path);
  resetHardcopy();
  setPrinterType(type);
  hardcopyScreen();
  size_t n = std::filesystem::file_size(path);
  std::filesystem::remove(path);
  return n;
}

void rawBytesToNull(benchmark::State& state) {
  const size_t n = imageBytes(static_cast<int16_t>(state.range(0)));
  plat::setDeviceTarget("LPT1", "/dev/null");
  for (auto _ : state) {
    plat::printerStatus(0);
    for (size_t i = 0; i < n; ++i) plat::printerPrintByte(0, static_cast<uint8_t>(i));
    plat::printerEndJob(0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// 0 Epson9, 1 HP560C, 2 HPLaser, 3 BJ230.
BENCHMARK(hardcopyToNull)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(rawBytesToNull)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
