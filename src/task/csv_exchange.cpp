/*
 * Exports task channels as CSV text and imports such text, or a foreign table of numbers, back
 * into the task. The writer puts key rows, a blank row, names and units before the data. The
 * reader takes channel numbers from the key rows if they are present, skips to the first row of
 * numbers and parses the data into ParsedColumns. The task record changes only in storeColumns,
 * after parsing has succeeded, so a rejected file leaves the old samples in place. Sample values
 * pass through levelToPhysical on the way out and physicalToLevel on the way in.
 */
#include "task/csv_exchange.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "platform/language.h"
#include "task/conventions.h"
#include "task/csv_table.h"
#include "task/data_exchange.h"
#include "task/task.h"

namespace merak {

namespace {

using namespace plat::io;

// First field of an exported file. The reader looks for key rows only when it finds this exact
// text, so writer and reader must share it.
constexpr std::string_view kMarker = "merak data";

// A null detail means that the caller does not want the message.
void setDetail(std::string* detail, const std::string& text) {
  if (detail) *detail = text;
}

// An unnamed channel 3 is exported as #3, so the heading field is not left blank.
std::string columnName(int ch) {
  const std::string& name = task.channelTable[ch].name;
  return name.empty() ? "#" + std::to_string(ch) : name;
}

void appendRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += csvField(fields[i]);
  }
  out += "\r\n";
}

// Channels 1 and 3 give the key row channels,1,3, which keyChannels reads back. The blank row ends
// the key rows for the reader, so it must stay between them and the names. Names and units are
// converted from CP437 to UTF-8.
std::string exportHeader(const std::vector<int>& channels, int64_t first, int64_t count) {
  std::vector<std::string> numbers{"channels"}, names{"time"}, units{"s"};
  for (int ch : channels) {
    numbers.push_back(std::to_string(ch));
    names.push_back(plat::cp437ToUtf8(columnName(ch)));
    units.push_back(plat::cp437ToUtf8(unitText(ch)));
  }
  std::string out;
  appendRow(out, {std::string(kMarker), "1"});
  appendRow(out, {"task", plat::cp437ToUtf8(task.taskName)});
  appendRow(out, {"sample rate", csvNumber(task.sampleRate), "Hz"});
  appendRow(out, {"first sample", std::to_string(first)});
  appendRow(out, {"samples", std::to_string(count)});
  appendRow(out, numbers);
  appendRow(out, {"convention", std::string(conventionText(Convention::samples))});
  out += "\r\n";
  appendRow(out, names);
  appendRow(out, units);
  return out;
}

}  // namespace

// Channel 0 selects all channels of the task. A number outside the task gives an empty list, which
// writeCsvExport turns into an error.
std::vector<int> exportChannels(int channel) {
  std::vector<int> out;
  if (channel == 0)
    for (int k = 1; k <= task.adChannelCount; ++k) out.push_back(k);
  else if (channel >= 1 && channel <= task.adChannelCount)
    out.push_back(channel);
  return out;
}

int writeCsvExport(const ExportRequest& request, const std::string& path) {
  const std::vector<int> channels = exportChannels(request.channel);
  int64_t first = 0, count = 0;
  exportSampleRange(request.block, first, count);
  // Checked before the file is touched, so an empty selection does not replace an existing file.
  if (channels.empty() || count <= 0) return kReadError;
  std::string text = exportHeader(channels, first, count);
  for (int64_t i = first; i < first + count; ++i) {
    // Time counts from the start of the record and not of the block: at 500 Hz a block starting at
    // sample 1000 begins at 2 s. Without a valid rate the column holds the sample index.
    text += csvNumber(task.sampleRate > 0 ? static_cast<double>(i) / task.sampleRate : static_cast<double>(i));
    for (int ch : channels) {
      text += ',';
      text += csvNumber(levelToPhysical(ch, channelSamples(ch)[static_cast<size_t>(i)]));
    }
    text += "\r\n";
  }
  return plat::writeFileReplacing(path, [&](plat::BlockFile& f) { return f.write(text.data(), text.size()); });
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Serves both to find the first data row and to parse the data. On failure values holds the fields
// read so far, so it may be used only after a true result; an empty row counts as not numeric.
bool numericRow(const std::vector<std::string>& row, std::vector<double>* values) {
  values->clear();
  for (const std::string& field : row) {
    double v = 0;
    std::string_view f = field;
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    if (!plat::parseReal(f, &v)) return false;
    values->push_back(v);
  }
  return !row.empty();
}

// The channel numbers of merak's key rows, and the index of the row after them.
std::vector<int> keyChannels(const Rows& rows, std::size_t& next) {
  std::vector<int> channels;
  next = 0;
  // Without the marker, next stays 0 and the list empty, so a foreign file is searched from its
  // first row and its columns are numbered in order.
  if (rows.empty() || rows[0].empty() || rows[0][0] != kMarker) return channels;
  for (next = 1; next < rows.size() && !rows[next].empty(); ++next) {
    const auto& row = rows[next];
    if (row[0] != "channels") continue;
    for (std::size_t i = 1; i < row.size(); ++i) {
      double v = 0;
      // An unusable number such as 2.5 is kept as -1 instead of being dropped, so the list still
      // matches the columns by position and targetChannels can reject it. The range is tested
      // before the casts, which keeps the conversion to int defined.
      channels.push_back(plat::parseReal(row[i], &v) && v >= 1 && v <= kMaxAdChannels && v == static_cast<int>(v)
                             ? static_cast<int>(v) : -1);
    }
  }
  return channels;
}

// Where each value column goes: the file's channel numbers, or 1, 2, ... in order.
bool targetChannels(std::vector<int> named, std::size_t columns, std::vector<int>* out, std::string* detail) {
  // A list that does not fit the number of value columns is ignored as a whole: channels 2 and 3
  // named for three columns become 1, 2, 3.
  if (named.size() != columns) {
    named.clear();
    for (std::size_t k = 1; k <= columns; ++k) named.push_back(static_cast<int>(k));
  }
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (named[i] < 1 || named[i] > task.adChannelCount) {
      setDetail(detail, plat::tr("sloupec pro kanal mimo ulohu (kanaly 1..") + std::to_string(task.adChannelCount) + ")");
      return false;
    }
    // Two columns for the same channel would overwrite each other in storeColumns, so the file is
    // refused.
    if (std::count(named.begin(), named.end(), named[i]) > 1) {
      setDetail(detail, plat::tr("kanal ") + std::to_string(named[i]) + plat::tr(" je v souboru dvakrat"));
      return false;
    }
  }
  *out = std::move(named);
  return true;
}

// levels[k] holds the samples for channels[k]. Both get their final size at the first data row,
// and the level lists then grow together, one value per row.
struct ParsedColumns {
  std::vector<int> channels;
  std::vector<std::vector<int16_t>> levels;  // per channel
};

// The first data row fixes the width, the target channels and the sample limit; later rows must
// have the same width. Nothing in the task is changed here.
int parseDataRows(const Rows& rows, std::size_t from, ParsedColumns& p, std::string* detail) {
  std::vector<double> values;
  std::size_t width = 0;
  int64_t limit = task.maxSamplesPerChannel;
  for (std::size_t r = from; r < rows.size(); ++r) {
    if (rows[r].empty()) continue;  // blank lines, at the end above all
    if (!numericRow(rows[r], &values) || (width && values.size() != width)) {
      setDetail(detail, plat::tr("radek ") + std::to_string(r + 1) + plat::tr(": ocekava se ") +
                            (width ? std::to_string(width) + plat::tr(" cisel") : plat::tr("cas a hodnoty")));
      return kBadNumber;
    }
    if (!width) {
      width = values.size();
      if (width < 2) {
        setDetail(detail, plat::tr("radek ") + std::to_string(r + 1) + plat::tr(": chybi sloupec hodnot"));
        return kReadError;
      }
      // The list is moved into the parameter and refilled through the pointer on success. After a
      // failure p.channels must not be used.
      if (!targetChannels(std::move(p.channels), width - 1, &p.channels, detail)) return kReadError;
      p.levels.resize(p.channels.size());
      // The smallest capacity counts: with 8000 samples allowed by the task and 5000 in one target
      // channel, 5000 rows are taken.
      for (int ch : p.channels) limit = std::min<int64_t>(limit, channelCapacity(ch));
    }
    // Too many rows are not an error: the rows up to the limit are kept, the result is still kOk
    // and the detail carries a notice. Rows after this point are not checked.
    if (static_cast<int64_t>(p.levels[0].size()) >= limit) {
      setDetail(detail, plat::tr("Neni dostatek pameti, cte se pouze ") + std::to_string(limit) + plat::tr(" vz/kan"));
      break;
    }
    // values[0] is the time, hence k + 1. It has to be a number but is not used otherwise: samples
    // are placed by row order.
    for (std::size_t k = 0; k < p.channels.size(); ++k)
      p.levels[k].push_back(physicalToLevel(p.channels[k], values[k + 1]));
  }
  // Reached with empty levels when no data row was found, and with empty columns when the limit
  // was 0.
  if (p.levels.empty() || p.levels[0].empty()) {
    setDetail(detail, plat::tr("soubor neobsahuje zadna data"));
    return kReadError;
  }
  return kOk;
}

// The new record: the file's channels from index 0, the others kept (0 beyond what they held).
void storeColumns(const ParsedColumns& p) {
  // The columns have equal length, so the first one gives the count for the whole record.
  const int64_t n = static_cast<int64_t>(p.levels[0].size());
  for (int ch = 1; ch <= task.adChannelCount; ++ch) {
    auto samples = channelSamples(ch);
    // The stored count is brought within the buffer before it is used as an offset.
    const int64_t held = std::clamp<int64_t>(task.sampleCount, 0, static_cast<int64_t>(samples.size()));
    const int64_t end = std::min<int64_t>(n, static_cast<int64_t>(samples.size()));
    // With 300 samples held and 500 imported, indices 300 to 499 are cleared in every channel.
    // Otherwise a channel that is not in the file would show old buffer contents there once the
    // count grows. The imported channels are overwritten just below.
    if (held < end) std::fill(samples.begin() + held, samples.begin() + end, int16_t{0});
  }
  for (std::size_t k = 0; k < p.channels.size(); ++k)
    std::copy(p.levels[k].begin(), p.levels[k].end(), channelSamples(p.channels[k]).begin());
  // Set after the samples are in place and before finishDataImport, which thus finds the finished
  // record.
  task.sampleCount = static_cast<int32_t>(n);
  finishDataImport();
}

}  // namespace

// The detail is cleared first, so text left after kOk is the notice about a shortened record. A
// caller should therefore look at it on success too.
int readCsvImportBytes(std::string_view bytes, std::string* detail) {
  setDetail(detail, "");
  Rows rows;
  if (!parseCsv(bytes, &rows, detail)) return kReadError;
  std::size_t next = 0;
  ParsedColumns p;
  p.channels = keyChannels(rows, next);
  // Names and units (and any foreign header) stand before the first row of numbers.
  std::vector<double> values;
  while (next < rows.size() && !numericRow(rows[next], &values)) ++next;
  // If no numeric row was found, next equals the row count and parseDataRows reports that there is
  // no data.
  if (int e = parseDataRows(rows, next, p, detail)) return e;
  storeColumns(p);
  return kOk;
}

int readCsvImport(const std::string& path, std::string* detail) {
  std::string bytes;
  // A failure to read the file returns its I/O code with an empty detail, so the caller has to
  // derive the message from the code.
  if (int e = plat::readWholeFile(path, &bytes)) {
    setDetail(detail, "");
    return e;
  }
  return readCsvImportBytes(bytes, detail);
}

}  // namespace merak
