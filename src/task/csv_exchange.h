// Samples in and out as CSV (RFC 4180, "," between fields, "." as the decimal point, CR LF):
// a header of key rows (task name, sample rate, first sample, the conventions), then a row of
// column names ("time", then each channel's name), a row of units ("s", then each channel's
// unit), a row of channel numbers, and one row per sample time: the time in seconds and each
// channel's physical value. Numbers are written in their shortest form that reads back to the
// same double, so a file read back gives the very values that were written. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merak {

// What an export writes: the whole record or the block, every measured channel or one.
struct ExportRequest {
  bool block = false;  // false: samples 0..sampleCount-1; true: blockStart..blockEnd
  int channel = 0;     // 0: every measured channel; 1..adChannelCount: that one only
};

// The channels a request's `channel` takes; empty when it names none that exists.
std::vector<int> exportChannels(int channel);

// Writes the samples as physical values. A file that was there is replaced only once the new
// one is complete. Returns the I/O result (0 success; 2/3/5 and the like from the file layer;
// 100 when there is nothing to write or the channel does not exist).
int writeCsvExport(const ExportRequest& request, const std::string& path);

// Reads a CSV of the form above (or any CSV whose first column is a time and the others values,
// with or without the key rows) into the measured channels: a channel-number row puts each
// column into that channel, otherwise the columns go to channels 1, 2, ... in order. The file's
// values are physical values in the channels' units and replace the samples from index 0;
// channels the file does not name keep theirs (0 beyond what they held). On any error the task
// is as before the call and *detail (when given) tells why; 106 is a field that is no number,
// 100 a file of no usable form.
int readCsvImport(const std::string& path, std::string* detail = nullptr);
// The same from bytes in memory (the file is read first by readCsvImport).
int readCsvImportBytes(std::string_view bytes, std::string* detail = nullptr);

}  // namespace merak
