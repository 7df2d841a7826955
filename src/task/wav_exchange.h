// Samples in and out as sound files through libsndfile. Export writes the converter levels as
// 16-bit PCM WAV at the task's sample rate (rounded to whole Hz, the exact rate kept in the
// file), one WAV channel per measured channel, and stores each channel's calibration (name, unit,
// zero level, calibration levels, sensitivity, dB presentation) as a JSON text in a chunk "mrak"
// of the file, so that merak reads the file back to the same physical values while other tools see
// the raw signal. Import reads any WAV/FLAC/... libsndfile reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "task/csv_exchange.h"

namespace merak {

int writeWavExport(const ExportRequest& request, const std::string& path);

// What an import found, for the user.
struct WavImportInfo {
  int channels = 0;          // channels read into the task
  int32_t samples = 0;       // samples per channel
  double sampleRate = 0;     // the file's rate
  bool calibrated = false;   // the file carried merak's calibration, now in the channel records
  std::string scaling;       // how the file's samples became levels (Czech, for the status line)
};

// Replaces the samples of channels 1..n (n = the file's channels, at most adChannelCount) from
// index 0. 16-bit PCM is taken level for level; other sample formats are scaled so that full
// scale is level 32767 (the text in info->scaling says so). A file written by writeWavExport
// also sets the channels' calibration, names and units from the file. On any error the task is
// as before the call; *detail tells why (libsndfile's words when it could not read the file).
int readWavImport(const std::string& path, WavImportInfo* info = nullptr, std::string* detail = nullptr);
int readWavImportBytes(std::string_view bytes, WavImportInfo* info = nullptr, std::string* detail = nullptr);

}  // namespace merak
