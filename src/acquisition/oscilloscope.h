// The two live graphic views that read the converter directly: the oscilloscope, sweeping every
// measured channel across the screen with a trigger that can start a measurement, and the
// single-channel signal view, rolling one channel on level and physical scales and giving its
// caller an averaged level. Both can take calibration and trigger levels by averaging ("CAL").
#pragma once

#include <cstdint>
#include <string>

#include "task/task.h"

namespace merak {

// Sample sets drawn in one pixel column of the oscilloscope, 1..128.
extern int16_t scopeTimeBase;
// Pause between the samples of the signal view in ms: 0 "Fast", 20 "Slow".
extern int16_t signalDelay;
// Both back to the defaults (1 and 0).
void resetScopeSettings();

// Oscilloscope modes: opened from a menu (only Esc leaves), or as the start of a measurement
// with the trigger off or on (Enter, or the trigger, starts the measurement).
constexpr char kScopeFromMenu = 'X';
constexpr char kScopeStartTriggerOff = 'N';
constexpr char kScopeStartTriggerOn = 'T';

// Runs the oscilloscope until Enter (not in menu mode), the trigger or Esc; returns key::enter
// or key::esc. In start mode the T key toggles the trigger and mode carries that choice back.
uint8_t runOscilloscope(char& mode);
// The oscilloscope of the system and measure menus (menu mode).
void runOscilloscopeFromMenu();

// Runs the signal view of measured channel ch; Right, Left and the digits change the channel
// only when allowChannelChange is set. Returns the mean of 100 fresh samples when left with
// Enter, kSignalViewCancelled when left with Esc. currentChannel is left as it was.
constexpr double kSignalViewCancelled = -1e10;
double runSignalView(int ch, bool allowChannelChange);

// ---- Pieces of the views, shared and testable ----------------------------------------------

// The screen row of level v in a plot whose traces span rows top..top + span, on the window
// low..high (the highest level at the top; mirrored for a negative sensitivity). A window
// without height draws every level at the top.
int levelToRow(int64_t v, int64_t low, int64_t high, int span, int top, bool mirrored);

// The oscilloscope's self-scaling: a level above viewHigh raises it to v + 2, one below
// viewLow lowers it to v - 2.
void widenViewToLevel(ChannelRecord& rec, int32_t v);
// After every key: viewHigh at most 1,000,000 (viewLow at least -1,000,000), and a collapsed
// window becomes viewHigh - 1 .. viewHigh + 9.
void limitViewWindow(ChannelRecord& rec);

// The trigger band of the trigger channel holds for level v: inside T0..T1 (triggerMode 1),
// or outside it (triggerMode 2); never without a trigger.
bool scopeTriggerHolds(int16_t v);

// Halving (F) and doubling (S) of scopeTimeBase within 1..128.
int16_t fasterTimeBase(int16_t base);
int16_t slowerTimeBase(int16_t base);

// The time-scale text of the oscilloscope: the time the screen width represents, from the loop
// passes counted in one second.
std::string timeScaleText(int maxX, int timeBase, int64_t passesPerSecond);

// CAL: the mean of the collected samples becomes the level of kind digit (0 zero, 1 C1, 2 C2,
// 3 T0, 4 T1) of channel ch, as recalibrate does it. Returns "" when it was taken, otherwise
// the reason (nothing collected, or the calibration that cannot be solved); the task is marked
// modified only when something changed.
std::string takeCalibrationLevel(int ch, int64_t sum, int64_t count, int digit);

// Live views spend this much virtual time (timer clocks, about what one conversion of an ISA card
// takes) on each conversion, so that a loop that reads the converter as fast as it can still
// lets scripted time pass. In real time there is no pause at all.
constexpr uint64_t kVirtualConversionPit = 30;
void conversionPause(int conversions);

}  // namespace merak
