/*
 * Builds result tables as CSV text and splits CSV text back into rows of fields. A caller takes
 * the opening key rows from resultTable, adds columns, units and data rows, and passes the table
 * to writeCsvTable, which makes the whole text in memory before the file layer is asked to write
 * it. writeCsvInsteadOfProtocol puts such a table in the place of a protocol when the device name
 * ends in .csv. parseCsv stands apart from the writing side and keeps all its state in local
 * variables.
 */
#include "task/csv_table.h"

#include <charconv>
#include <cctype>
#include <cmath>

#include "platform/cp437.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/dos_file.h"
#include "platform/language.h"
#include "task/conventions.h"
#include "task/output_device.h"
#include "task/task.h"

namespace merak {

// Doubles each inner quote and wraps the whole: a,"b becomes "a,""b". An empty text stays an empty
// field without quotes.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string csvNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The longest such text, for example -2.2250738585072014e-308, has 24 characters, so 32 leave
  // room.
  char buffer[32];
  // to_chars ignores the locale and gives the shortest text that reads back to the same double.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

void appendRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += csvField(fields[i]);
  }
  out += "\r\n";
}

}  // namespace

std::string csvTableText(const CsvTable& table) {
  std::string out;
  for (const auto& row : table.keyRows) appendRow(out, row);
  out += "\r\n";
  appendRow(out, table.columns);
  appendRow(out, table.units);
  for (const auto& row : table.rows) appendRow(out, row);
  return out;
}

void addConventionRow(CsvTable& table, std::string_view conventionKeyName) {
  // An unknown key adds no row at all, so the table is still well formed without it.
  for (const ConventionText& c : conventionTexts())
    if (c.key == conventionKeyName) table.keyRows.push_back({"convention", std::string(c.text)});
}

std::string csvText(std::string_view cp437) { return plat::cp437ToUtf8(cp437); }

CsvTable resultTable(std::string_view kind, std::string_view conventionKeyName, int ch, int32_t start, int32_t end,
                     double rate) {
  CsvTable t;
  t.keyRows.push_back({"merak " + std::string(kind), "1"});
  t.keyRows.push_back({"task", csvText(task.taskName)});
  if (ChannelTable::valid(ch))
    t.keyRows.push_back({"channel", std::to_string(ch), csvText(task.channelTable[ch].name), csvText(unitText(ch))});
  t.keyRows.push_back({"samples", std::to_string(start), std::to_string(end)});
  t.keyRows.push_back({"sample rate", csvNumber(rate), "Hz"});
  addConventionRow(t, conventionKeyName);
  return t;
}

int writeCsvTable(const CsvTable& table, const std::string& path) {
  const std::string text = csvTableText(table);
  return plat::writeFileReplacing(path, [&](plat::BlockFile& f) { return f.write(text.data(), text.size()); });
}

bool isCsvName(std::string_view device) {
  if (device.size() < 4) return false;
  std::string ext(device.substr(device.size() - 4));
  // tolower is undefined for negative values, which a char above 127 can be; hence the step
  // through unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".csv";
}

bool writeCsvInsteadOfProtocol(plat::TextFile& file, const std::string& device,
                               const std::function<int(const std::string& path)>& writeTable, int& code) {
  if (!isCsvName(device)) return false;
  int closed = 0;
  // The protocol is open on the very path the table goes to, so it has to be closed before
  // writeTable replaces that file. An error of the table is reported before one of the close.
  closeOutputDevice(file, closed);
  code = writeTable(device);
  if (code == 0) code = closed;
  return true;
}

bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>* rows, std::string* detail) {
  rows->clear();
  std::vector<std::string> row;
  std::string field;
  // fieldStarted tells an empty field from no field: "a," gives the two fields "a" and "", while a
  // blank line gives a row with no fields.
  bool quoted = false, fieldStarted = false;
  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRow = [&] {
    if (fieldStarted || !row.empty()) endField();
    rows->push_back(std::move(row));
    row.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = fieldStarted = true;
    } else if (c == ',') {
      endField();
      fieldStarted = true;  // a comma always opens another field, even an empty last one
    } else if (c == '\r' || c == '\n') {
      // CR LF is taken in one step; otherwise its LF would end a second, empty row.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  // Rows finished before the open quote are already in *rows, so a caller must look at the result
  // first.
  if (quoted) {
    if (detail) *detail = plat::tr("neukoncene uvozovky v poslednim poli");
    return false;
  }
  // A last row without a line end still counts, and a text that does end with one gets no extra
  // row.
  if (fieldStarted || !row.empty()) endRow();
  return true;
}

}  // namespace merak
