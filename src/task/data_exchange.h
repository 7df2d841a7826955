// Bare sample data in and out of the task: export of the measured channels (whole record or the
// block) to a binary data file, import that replaces the samples, and the binary and ASCII
// merges that append behind them. The channel table is never touched: the data are read with
// the channels as they are.
//
// Binary files have the layout of the task's ".DAT" file: for each measured channel in order,
// n samples as signed 16-bit little-endian levels, n = size div channels div 2 (a remainder is
// ignored). ASCII files hold physical values in any ordinary real notation, separated by blanks,
// tabs or line ends; each group of adChannelCount values is one sample time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace merak {

// The data file name remembered for the run, shared by export and import ("" at start).
std::string& rememberedDataFileName();

// The disk menu's dialogs. exportData: mode 0 the whole record, 1 the block. importData: mode 0
// import (replace), 1 binary merge, 2 ASCII merge. error 0 on success, -1 when the user left or
// chose nothing, else the I/O result code (already shown).
void exportData(int mode, int& error);
void importData(int mode, int& error);

// The work behind the dialogs, without the screen.

// The measured channels' samples an export takes (the block or the whole record), within the
// samples held: first index and count.
void exportSampleRange(bool block, int64_t& first, int64_t& count);

// Writes the samples of every measured channel (mode 0 all, 1 the block) to path. A file that
// was there is replaced only once the new one is complete on disk. Returns the I/O code.
int writeDataFile(const std::string& path, int mode);

// Reads a binary data file into every measured channel from sample index start (0 replaces,
// sampleCount appends). When the file holds more than fits, tooLittleRoom is told the number of
// samples per channel that will be read. On any error the samples are as before the call.
int readBinaryDataFile(const std::string& path, int32_t start,
                       const std::function<void(int32_t perChannel)>& tooLittleRoom = {});
// Appends physical values from an ASCII file behind the held samples. Complete groups are kept
// even when the file ends in the middle of one or holds a token that is no number (106).
int readAsciiDataFile(const std::string& path);

// After samples were read: the block ends at the last sample, the data are valid when any are
// held (otherwise the task holds no data), and the extremes of every channel are scanned.
void finishDataImport();

}  // namespace merak
