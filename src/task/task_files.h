// Saving and reading the task: the configuration (".CFG"), the measured data (".DAT") and the
// excitation data (".DBT") under one base name, and the data-only files of a series.
//
// A save never destroys what was there before: every file is written under a temporary name in
// its own directory and renamed into place only when all of them are complete and on disk. A read
// takes the configuration into a scratch image first; a damaged file leaves the task as it was,
// and a failure after the image was taken leaves the initial task.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/dos/dos_file.h"

namespace merak {

// The complete save. seriesNumber 0..999 renames the task to its first 5 characters + the number
// in three digits and writes "KOMPLET: " + directory + name at the cursor; -1 is a normal save.
void saveTaskComplete(const std::string& path, int seriesNumber, int& error);
struct ConfigurationReport;

// The complete read; on error the task is as before the call (file refused) or the initial one.
// With `report`, what the configuration noticed (channel counts that differ, the samples it
// declares) goes there instead of into message boxes, and excitation channels without a slot
// are dropped without asking: for callers that evaluate the task and never save it.
void readTaskComplete(const std::string& path, int& error, ConfigurationReport* report = nullptr);
// The data-only file base + "." + three digits; a relative name lies in taskDir. Writes
// "DATA: " + the name on the screen, then " - O.K." or " - Error" (with the I/O error box).
void saveSeriesData(const std::string& path, int seriesNumber, int& error);

// Samples first .. first + count - 1 of `samples` (cut to what it holds), as 16-bit little-endian
// words, stopping at the first error. On a little-endian machine the run moves in one transfer
// straight from the pool; otherwise it is converted in pieces of kSamplesPerPiece.
void writeSamples(plat::BlockFile& file, std::span<const int16_t> samples, int64_t count,
                  int64_t first, int& error);
// The same for reading; a file that ends early gives 100 (the samples that came are stored).
void readSamples(plat::BlockFile& file, std::span<int16_t> samples, int64_t count, int64_t first,
                 int& error);

constexpr int64_t kSamplesPerPiece = 30000;
// A configuration is read up to this size; anything beyond is not part of one.
constexpr uint64_t kMaxConfigurationBytes = 4u << 20;

// "KOMPLET"/"DATA" names: the base name for series number n (first 5 characters + 3 digits).
std::string seriesTaskName(const std::string& name, int n);

}  // namespace merak
