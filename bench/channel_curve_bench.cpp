// The graph editor and the channel graph drawing their curves: 1,000,000 samples of the task
// over the whole plot, through the editor's curve (all channels' curve routine) and the channel
// graph, against the plain polyline through every sample as the reference. Staying interactive
// means well under a frame (40 ms) for a curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "graphs/channel_view.h"
#include "graphs/curve_drawing.h"
#include "graphs/graph_editor.h"
#include "platform/graphics/graphics.h"
#include "task/task.h"

namespace {

using namespace merak;

constexpr int32_t kSamples = 1000000;

void prepare() {
  static bool ready = false;
  if (ready) return;
  reserveSamplePool(std::size_t{16} << 20);
  task.daChannelCount = 0;
  initialiseTask();
  auto s = channelSamples(1);
  uint32_t noise = 12345;
  for (int32_t i = 0; i < kSamples; ++i) {
    noise = noise * 1664525u + 1013904223u;
    s[static_cast<std::size_t>(i)] = static_cast<int16_t>(
        2048 + 1500 * std::sin(i * 1e-4) * std::exp(-i * 2e-6) + static_cast<int>(noise >> 27));
  }
  task.sampleCount = kSamples;
  task.dataValid = 1;
  task.blockStart = 0;
  task.blockEnd = kSamples - 1;
  int driver = plat::vgaDriver, mode = plat::vgaHi;
  plat::initGraph(driver, mode);
  editorState.plotWidth = static_cast<int16_t>(plat::getMaxX() - 16);
  editorState.plotHeight = static_cast<int16_t>(plat::getMaxY() - 47);
  ready = true;
}

void BM_EditorCurve(benchmark::State& state) {
  prepare();
  for (auto _ : state) drawChannelCurve(1, 14, 0);
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EditorCurve)->Unit(benchmark::kMillisecond);

void BM_PlainPolylineReference(benchmark::State& state) {
  prepare();
  auto s = channelSamples(1);
  const double f = editorState.plotHeight / 4096.0;
  for (auto _ : state) {
    plat::moveTo(0, static_cast<int>(std::nearbyint((4096 - s[0]) * f)));
    for (int32_t i = 1; i < kSamples; ++i)
      plat::lineTo(static_cast<int>(int64_t{i} * editorState.plotWidth / (kSamples - 1)),
                   static_cast<int>(std::nearbyint((4096 - s[static_cast<std::size_t>(i)]) * f)));
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PlainPolylineReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
