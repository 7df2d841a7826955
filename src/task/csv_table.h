// One CSV table of numeric results (RFC 4180, CR LF, "." as the decimal point): key rows
// (name, then values), a blank row, the column names, their units, then the data rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class TextFile;
}

namespace merak {

struct CsvTable {
  std::vector<std::vector<std::string>> keyRows;  // e.g. {"task", "NAME"}, {"sample rate", "500", "Hz"}
  std::vector<std::string> columns;
  std::vector<std::string> units;
  std::vector<std::vector<std::string>> rows;
};

// A field as RFC 4180 wants it: quoted when it holds a comma, a quote, CR or LF.
std::string csvField(std::string_view text);
// The shortest text that reads back to exactly the same double ("nan", "inf", "-inf" for those).
std::string csvNumber(double value);
std::string csvTableText(const CsvTable& table);
// A results table opened with merak's key rows: {"merak <kind>", "1"}, the task, the channel
// (number, name, unit), the samples start..end and the sample rate, then the convention of
// `conventionKeyName`'s topic. Texts are UTF-8.
CsvTable resultTable(std::string_view kind, std::string_view conventionKeyName, int ch, int32_t start, int32_t end,
                     double rate);
// A number or a unit cell from a CP437 text.
std::string csvText(std::string_view cp437);

// Adds the row {"convention", text} of the topic named by `conventionKeyName`.
void addConventionRow(CsvTable& table, std::string_view conventionKeyName);

// Writes the table (replacing a file only by a complete one). Returns the I/O result.
int writeCsvTable(const CsvTable& table, const std::string& path);

// A protocol device that is a file named *.csv (any case) gets the screen's table instead.
bool isCsvName(std::string_view device);
// When `device` is such a file: closes the protocol opened on it, writes the table there with
// writeTable(device) and gives its I/O result in code; true then. False for any other device.
bool writeCsvInsteadOfProtocol(plat::TextFile& file, const std::string& device,
                               const std::function<int(const std::string& path)>& writeTable, int& code);

// Splits CSV text into rows of fields (RFC 4180 quoting; CR LF, LF or CR ends a row). False
// with *detail when a quoted field is never closed.
bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>* rows, std::string* detail);

}  // namespace merak
