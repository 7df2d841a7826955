// The generator's screens: its menu on currentChannel and the block, the block menu with the
// block files, the signal parameter form and the sizes of the excitation buffers.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// The main menu's "Funkce".
void runGenerator();
// The sizes of the excitation buffers; the sample memory is laid out anew.
void bufferSizeDialog();


// The word of a combine mode and of a waveform, as their pick lists show them (with the
// list's blanks).
std::string combineModeWord(int mode);
std::string waveformWord(int waveform);

// The form's converted values, apart from the screen. `rate` is viewRate.
int32_t amplitudeLevels(double amplitude, double sensitivity);
int32_t offsetLevels(double offset, double sensitivity);
int32_t periodSamples(double frequency, double rate);
int32_t shiftSamples(double phaseShift, double frequency, double rate);

// "Vlozit" on excitation channel ch: room is made at the block's start for the rest of the
// buffer, which is then filled; returns false when the buffer is already full.
bool insertIntoBuffer(int ch);

// Forgets the block file name the screen remembers for the run.
void resetGeneratorScreen();

}  // namespace merak
