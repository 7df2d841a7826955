#include "task/task_config_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "evaluation/histogram.h"
#include "platform/dos/io_result.h"
#include "processing/fft_spectrum.h"
#include "task/task_settings.h"
#include "ui/number_text.h"

namespace merak {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// A non-finite value would make the file unreadable; it is stored as 0.
double finiteOr0(double x) { return std::isfinite(x) ? x : 0.0; }

class Writer {
 public:
  void line(std::string_view s) {
    out += s;
    out += kCrLf;
  }
  void text(std::string_view key, std::string_view value) {
    out += key;
    line(value);
  }
  void numbers(const std::string& a, const std::string& b, const std::string& c) {
    out += a;
    out += b;
    line(c);
  }
  std::string out;
};

void writeChannel(Writer& w, std::string_view key, const ChannelRecord& r) {
  w.line(key);
  w.text("Chnl.: ", r.name);
  w.text("REM 1: ", r.remark1);
  w.text("REM 2: ", r.remark2);
  w.text("REM 3: ", r.remark3);
  w.text("Unit : ", r.unit);
  w.numbers(configInteger(r.bufferCapacity), configInteger(r.definedCount), configInteger(r.digitalOut));
  w.numbers(configInteger(r.zeroLevel), configInteger(r.cal1Level), configInteger(r.cal2Level));
  w.numbers(configInteger(r.trigger0Level), configInteger(r.trigger1Level), configReal(r.sensitivity));
  w.numbers(configReal(r.dbAtReference), configReal(r.dbReference), configInteger(r.controlWord));
  w.numbers(configInteger(r.viewLow), configInteger(r.viewHigh), configInteger(r.scopeLow));
  w.numbers(configInteger(r.scopeHigh), configInteger(r.reserved1), configInteger(r.reserved2));
  w.numbers(configInteger(r.reserved3), configInteger(r.reserved4), configRealWide(r.ignoredRange));
  w.numbers(configReal(r.fatigueLimit), configReal(r.cyclesToFatigueLimit), configInteger(r.colour));
  w.numbers(configReal(r.woehlerExponent), configReal(r.cortenDolanConstant), configInteger(r.decibels));
  w.numbers(configReal(r.rainflowLowLevel), configReal(r.rainflowHighLevel),
            configInteger(r.rainflowLevelCount));
  w.line("#END");
}

// ---- Reading ----

// The text as lines without their ends (CR LF, LF or a lone CR); ^Z ends the text.
std::vector<std::string_view> splitLines(std::string_view text) {
  if (size_t z = text.find('\x1a'); z != std::string_view::npos) text = text.substr(0, z);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The next number of a line. Numbers are separated by blanks, or touch when the next one starts
// with its sign (an 18-wide negative real after an integer).
int nextNumber(std::string_view line, size_t& pos, double& value) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  if (pos >= line.size()) return plat::io::kBadNumber;
  size_t p = pos;
  bool negative = false;
  if (line[p] == '+' || line[p] == '-') negative = line[p++] == '-';
  size_t mantissa = p;
  size_t digits = 0;
  while (p < line.size() && isDigit(line[p])) ++p, ++digits;
  if (p < line.size() && line[p] == '.') {
    ++p;
    while (p < line.size() && isDigit(line[p])) ++p, ++digits;
  }
  if (digits == 0) return plat::io::kBadNumber;
  if (p < line.size() && (line[p] == 'E' || line[p] == 'e')) {
    size_t q = p + 1;
    if (q < line.size() && (line[q] == '+' || line[q] == '-')) ++q;
    if (q >= line.size() || !isDigit(line[q])) return plat::io::kBadNumber;
    while (q < line.size() && isDigit(line[q])) ++q;
    p = q;
  }
  if (p < line.size() && !isBlank(line[p]) && line[p] != '+' && line[p] != '-')
    return plat::io::kBadNumber;
  double v = 0.0;
  auto [end, ec] = std::from_chars(line.data() + mantissa, line.data() + p, v);
  if (ec != std::errc() || end != line.data() + p || !std::isfinite(v)) return plat::io::kBadNumber;
  value = negative ? -v : v;
  pos = p;
  return plat::io::kOk;
}

// Integer fields: the real read, rounded to the nearest (ties to even) and limited to lo..hi.
template <typename T>
T clampRound(double v, double lo, double hi) {
  return static_cast<T>(std::clamp(std::nearbyint(v), lo, hi));
}
template <typename T>
T asInt(double v) {
  return clampRound<T>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}
// Words written unsigned; a signed writer's negative words are taken as the same bits.
uint16_t asWord(double v) {
  double r = std::nearbyint(v);
  if (r < 0 && r >= -32768) r += 65536;
  return static_cast<uint16_t>(std::clamp(r, 0.0, 65535.0));
}

class Reader {
 public:
  explicit Reader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  size_t cursor = 0;

  // The first line from `cursor` on that begins with the key; the cursor moves behind it.
  bool findSection(std::string_view key) {
    for (size_t i = cursor; i < lines_.size(); ++i)
      if (lines_[i].starts_with(key)) {
        cursor = i + 1;
        return true;
      }
    return false;
  }
  // A text line: its first 7 characters are skipped unchecked, the rest cut to maxLength.
  int text(std::string& out, size_t maxLength) {
    if (cursor >= lines_.size()) return plat::io::kReadError;
    std::string_view l = lines_[cursor++];
    l = l.size() > 7 ? l.substr(7) : std::string_view();
    out = cutText(l, maxLength);
    return plat::io::kOk;
  }
  int bareText(std::string& out, size_t maxLength) {
    if (cursor >= lines_.size()) return plat::io::kReadError;
    out = cutText(lines_[cursor++], maxLength);
    return plat::io::kOk;
  }
  // The three numbers of the next line (further numbers are ignored).
  int numbers(std::array<double, 3>& v) {
    if (cursor >= lines_.size()) return plat::io::kReadError;
    std::string_view l = lines_[cursor];
    size_t pos = 0;
    for (double& x : v)
      if (int e = nextNumber(l, pos, x)) return e;
    ++cursor;
    return plat::io::kOk;
  }
  // The body of a section up to its "#END" (or the end of the text).
  std::vector<std::string> body() {
    std::vector<std::string> out;
    while (cursor < lines_.size()) {
      std::string_view l = lines_[cursor++];
      if (l.starts_with("#END")) break;
      out.emplace_back(l);
    }
    return out;
  }

 private:
  std::vector<std::string_view> lines_;
};

#define MERAK_TRY(expr)          \
  do {                           \
    if (int e_ = (expr)) return e_; \
  } while (0)

int readChannel(Reader& in, ChannelRecord& r, bool excitation) {
  std::string s;
  std::array<double, 3> v{};
  MERAK_TRY(in.text(s, kNameLength));
  r.name = s;
  MERAK_TRY(in.text(s, kRemarkLength));
  r.remark1 = s;
  MERAK_TRY(in.text(s, kRemarkLength));
  r.remark2 = s;
  MERAK_TRY(in.text(s, kRemarkLength));
  r.remark3 = s;
  MERAK_TRY(in.text(s, kUnitLength));
  r.unit = s;
  MERAK_TRY(in.numbers(v));
  if (excitation) {
    // The buffer sizes lay out the sample pool and the data file: nothing may reach past them.
    r.bufferCapacity = clampRound<int32_t>(v[0], 16, 16384);
    r.definedCount = clampRound<int32_t>(v[1], 1, r.bufferCapacity);
  } else {
    r.bufferCapacity = clampRound<int32_t>(v[0], 0, std::numeric_limits<int32_t>::max());
    r.definedCount = clampRound<int32_t>(v[1], 0, std::numeric_limits<int32_t>::max());
  }
  r.digitalOut = asWord(v[2]);
  MERAK_TRY(in.numbers(v));
  r.zeroLevel = asInt<int32_t>(v[0]);
  r.cal1Level = asInt<int32_t>(v[1]);
  r.cal2Level = asInt<int32_t>(v[2]);
  MERAK_TRY(in.numbers(v));
  r.trigger0Level = asInt<int16_t>(v[0]);
  r.trigger1Level = asInt<int16_t>(v[1]);
  if (v[2] != 0.0) r.sensitivity = v[2];  // a zero sensitivity would divide by zero
  MERAK_TRY(in.numbers(v));
  r.dbAtReference = v[0];
  if (v[1] > 0.0) r.dbReference = v[1];
  r.controlWord = asWord(v[2]);
  MERAK_TRY(in.numbers(v));
  r.viewLow = asInt<int32_t>(v[0]);
  r.viewHigh = asInt<int32_t>(v[1]);
  r.scopeLow = asInt<int32_t>(v[2]);
  MERAK_TRY(in.numbers(v));
  r.scopeHigh = asInt<int32_t>(v[0]);
  r.reserved1 = asInt<int16_t>(v[1]);
  r.reserved2 = asInt<int16_t>(v[2]);
  MERAK_TRY(in.numbers(v));
  r.reserved3 = asInt<int16_t>(v[0]);
  r.reserved4 = asInt<int16_t>(v[1]);
  r.ignoredRange = v[2];
  MERAK_TRY(in.numbers(v));
  r.fatigueLimit = v[0];
  r.cyclesToFatigueLimit = v[1];
  r.colour = clampRound<int16_t>(v[2], 9, 15);  // the colours the channel dialog offers
  MERAK_TRY(in.numbers(v));
  r.woehlerExponent = v[0];
  r.cortenDolanConstant = v[1];
  r.decibels = clampRound<int16_t>(v[2], 0, 1);
  MERAK_TRY(in.numbers(v));
  r.rainflowLowLevel = v[0];
  r.rainflowHighLevel = v[1];
  int16_t levels = clampRound<int16_t>(v[2], 0, 128);  // 0 automatic, else 10..128
  r.rainflowLevelCount = (levels > 0 && levels < 10) ? int16_t{10} : levels;
  return plat::io::kOk;
}

// A series name from a file is used as a path for files written without asking.
bool acceptableSeriesName(std::string_view s) {
  if (s.empty() || s.front() == '#' || s.front() == '/' || s.front() == '\\') return false;
  for (unsigned char ch : s)
    if (ch < 0x20 || ch == 0x7f) return false;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = s.size();
    if (s.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

int readConfigLines(Reader& in, TaskConfiguration& c, ConfigurationReport& report) {
  std::array<double, 3> v{};
  MERAK_TRY(in.text(c.taskName, kTaskNameLength));
  for (auto& r : c.taskRemarks) MERAK_TRY(in.text(r, kRemarkLength));
  MERAK_TRY(in.text(c.protocolDevice, kProtocolDeviceLength));
  MERAK_TRY(in.numbers(v));  // 7
  c.adChannelCount = asInt<int16_t>(v[0]);
  c.triggerChannel = asInt<int16_t>(v[1]);
  c.triggerMode = clampRound<int16_t>(v[2], 0, 2);
  MERAK_TRY(in.numbers(v));  // 8
  c.spectrumWindow = clampRound<int16_t>(v[0], 0, 10);
  c.spectrumEqualize = clampRound<int16_t>(v[1], 0, 1);
  c.segmentStep = clampRound<int16_t>(v[2], 1, 4096);
  MERAK_TRY(in.numbers(v));  // 9
  c.butterworthOrder = clampRound<int16_t>(v[0], 1, 20);
  c.summationWidth = clampRound<int16_t>(v[1], 1, 999);
  if (std::nearbyint(v[2]) < 0) return plat::io::kBadNumber;  // a negative sample count
  c.sampleCount = asInt<int32_t>(v[2]);
  MERAK_TRY(in.numbers(v));  // 10
  c.blockStart = asInt<int32_t>(v[0]);
  c.blockEnd = asInt<int32_t>(v[1]);
  c.frequencyAxisLog = clampRound<int16_t>(v[2], 0, 1);
  MERAK_TRY(in.numbers(v));  // 11
  c.centreSegments = clampRound<int16_t>(v[0], 1, 2);
  c.smoothingPasses = clampRound<int16_t>(v[1], 0, 99);
  c.segmentLengthChoice = clampRound<int16_t>(v[2], 1, 6);
  MERAK_TRY(in.numbers(v));  // 12
  c.spectrumKind = clampRound<int16_t>(v[0], 0, 2);
  c.resetBeforeStart = clampRound<int16_t>(v[1], 0, 1);
  {
    int p = clampRound<int>(v[2], 0, 31);
    c.amplitudeAxis = static_cast<int16_t>(std::min(p & 7, 2));
    c.rmsSpectrum = static_cast<int16_t>((p & 8) / 8);
    c.windowGainCorrection = static_cast<int16_t>((p & 16) / 16);
  }
  MERAK_TRY(in.numbers(v));  // 13
  c.timeStampOption = clampRound<int16_t>(v[0], 0, 1);
  c.stationarityDivisions = clampRound<int16_t>(v[1], 2, 99);
  c.remarkDisplay = clampRound<int16_t>(v[2], 0, 7);
  MERAK_TRY(in.numbers(v));  // 14
  c.daChannelCount = clampRound<int16_t>(v[0], 0, kMaxDaChannels);
  c.meterAveraging = clampRound<int16_t>(v[1], 1, 256);
  c.weightingFilter = clampRound<int16_t>(v[2], 0, 3);
  MERAK_TRY(in.numbers(v));  // 15
  if (v[0] > 0.0) c.sampleRate = v[0];
  c.filterFrequency = std::max(v[1], 0.0);
  c.bandHalfWidth = std::max(v[2], 0.0);
  MERAK_TRY(in.numbers(v));  // 16
  c.delayBetweenStarts = std::max(v[0], 0.0);
  c.excitationRate = v[1] > 0.0 ? v[1] : c.sampleRate;
  c.preStartDelay = std::max(v[2], 0.0);
  MERAK_TRY(in.numbers(v));  // 17
  c.seriesMode = clampRound<int16_t>(v[0], 1, 4);
  c.seriesRepetitions = clampRound<int16_t>(v[1], 1, 999);
  c.seriesIndex = clampRound<int16_t>(v[2], 0, 999);
  std::string series;
  MERAK_TRY(in.bareText(series, kSeriesFileNameLength));  // 18
  if (acceptableSeriesName(series))
    c.seriesFileName = series;
  else
    report.seriesNameRefused = true;
  // Lines 19 and 20 came later: older files end the section here.
  if (in.numbers(v) != plat::io::kOk) return plat::io::kOk;
  c.outlierWidth = v[0];
  {
    int h = clampRound<int>(v[1], 0, 1e9);
    c.histBarCount = static_cast<int16_t>(std::clamp(h % 2000, kMinHistBars, kMaxHistBars));
    c.histAxesUser = static_cast<int16_t>((h / 2000) % 2);
    c.histSmoothing = static_cast<int16_t>(std::min(h / 4000, 99));
  }
  c.histLowerLimit = v[2];
  if (in.numbers(v) != plat::io::kOk) return plat::io::kOk;
  c.histUpperLimit = v[0];  // the margins and the cursor choice stay as they are
  return plat::io::kOk;
}

}  // namespace

std::string configInteger(int64_t v) { return intText(v, 18); }
std::string configReal(double x) { return " " + standardSciText(finiteOr0(x), 17); }
std::string configRealWide(double x) { return standardSciText(finiteOr0(x), 18); }

std::vector<std::string> defaultDriverRecord() {
  return {"RERIREZU", intText(1, 8) + intText(0, 8) + intText(1024, 8),
          intText(0, 8) + intText(0, 8) + intText(0, 8)};
}

TaskConfiguration captureTaskConfiguration() {
  TaskConfiguration c;
  c.taskName = task.taskName;
  for (int i = 0; i < 3; ++i) c.taskRemarks[static_cast<size_t>(i)] = task.taskRemarks[static_cast<size_t>(i)];
  c.protocolDevice = task.protocolDevice;
  c.adChannelCount = static_cast<int16_t>(std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels));
  c.triggerChannel = task.triggerChannel;
  c.triggerMode = task.triggerMode;
  c.spectrumWindow = task.spectrumWindow;
  c.spectrumEqualize = task.spectrumEqualize;
  c.segmentStep = spectrumSettings.segmentStep;
  c.butterworthOrder = task.butterworthOrder;
  c.summationWidth = task.summationWidth;
  c.sampleCount = task.sampleCount;
  c.blockStart = task.blockStart;
  c.blockEnd = task.blockEnd;
  c.frequencyAxisLog = task.frequencyAxisLog;
  c.centreSegments = spectrumSettings.centreSegments;
  c.smoothingPasses = spectrumSettings.smoothingPasses;
  c.segmentLengthChoice = spectrumSettings.segmentLengthChoice;
  c.spectrumKind = spectrumSettings.spectrumKind;
  c.resetBeforeStart = task.resetBeforeStart;
  c.amplitudeAxis = task.amplitudeAxis;
  c.rmsSpectrum = task.rmsSpectrum;
  c.windowGainCorrection = task.windowGainCorrection;
  c.timeStampOption = task.timeStampOption;
  c.stationarityDivisions = task.stationarityDivisions;
  c.remarkDisplay = task.remarkDisplay;
  c.daChannelCount = static_cast<int16_t>(std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels));
  c.meterAveraging = task.meterAveraging;
  c.weightingFilter = task.weightingFilter;
  c.sampleRate = task.sampleRate;
  c.filterFrequency = task.filterFrequency;
  c.bandHalfWidth = task.bandHalfWidth;
  c.delayBetweenStarts = task.delayBetweenStarts;
  c.excitationRate = measuringModelIsNormal() ? task.sampleRate : task.excitationRate;
  c.preStartDelay = task.preStartDelay;
  c.seriesMode = task.seriesMode;
  c.seriesRepetitions = task.seriesRepetitions;
  c.seriesIndex = task.seriesIndex;
  c.seriesFileName = task.seriesFileName;
  c.outlierWidth = task.outlierWidth;
  c.histSmoothing = histogramSettings.histSmoothing;
  c.histAxesUser = histogramSettings.histAxesUser;
  c.histBarCount = histogramSettings.histBarCount;
  c.histLowerLimit = histogramSettings.histLowerLimit;
  c.histUpperLimit = histogramSettings.histUpperLimit;
  c.graphTopMargin = task.graphTopMargin;
  c.graphLeftMargin = task.graphLeftMargin;
  c.keepGraphCursor = task.keepGraphCursor;
  for (int k = 1; k <= c.adChannelCount; ++k) c.ad.push_back(task.channelTable[k]);
  for (int i = 1 - c.daChannelCount; i <= 0; ++i) c.da.push_back(task.channelTable[i]);
  return c;
}

std::string formatTaskConfiguration(const TaskConfiguration& c) {
  Writer w;
  auto I = [](int64_t v) { return configInteger(v); };
  auto R = [](double x) { return configReal(x); };
  w.line("#CFG");
  w.text("Task : ", c.taskName);
  w.text("REM 1: ", c.taskRemarks[0]);
  w.text("REM 2: ", c.taskRemarks[1]);
  w.text("REM 3: ", c.taskRemarks[2]);
  w.text("Proto: ", c.protocolDevice);
  w.numbers(I(static_cast<int64_t>(c.ad.size())), I(c.triggerChannel), I(c.triggerMode));
  w.numbers(I(c.spectrumWindow), I(c.spectrumEqualize), I(c.segmentStep));
  w.numbers(I(c.butterworthOrder), I(c.summationWidth), I(c.sampleCount));
  w.numbers(I(c.blockStart), I(c.blockEnd), I(c.frequencyAxisLog));
  w.numbers(I(c.centreSegments), I(c.smoothingPasses), I(c.segmentLengthChoice));
  w.numbers(I(c.spectrumKind), I(c.resetBeforeStart),
            I(c.amplitudeAxis + 8 * c.rmsSpectrum + 16 * c.windowGainCorrection));
  w.numbers(I(c.timeStampOption), I(c.stationarityDivisions), I(c.remarkDisplay));
  w.numbers(I(static_cast<int64_t>(c.da.size())), I(c.meterAveraging), I(c.weightingFilter));
  w.numbers(R(c.sampleRate), R(c.filterFrequency), R(c.bandHalfWidth));
  w.numbers(R(c.delayBetweenStarts), R(c.excitationRate), R(c.preStartDelay));
  w.numbers(intText(c.seriesMode, 9), intText(c.seriesRepetitions, 9), intText(c.seriesIndex, 9));
  w.line(c.seriesFileName);
  w.numbers(configRealWide(c.outlierWidth),
            I(int64_t{c.histSmoothing} * 4000 + int64_t{c.histAxesUser} * 2000 + c.histBarCount),
            R(c.histLowerLimit));
  w.numbers(R(c.histUpperLimit), I(int64_t{c.graphTopMargin} * 1000 + c.graphLeftMargin),
            I(c.keepGraphCursor));
  w.line("#END");
  for (const auto& r : c.ad) writeChannel(w, "#ADC", r);
  for (const auto& r : c.da) writeChannel(w, "#DAC", r);
  w.line("#DRV");
  for (const auto& l : c.driverRecord.empty() ? defaultDriverRecord() : c.driverRecord) w.line(l);
  w.line("#END");
  w.line("#END");
  return std::move(w.out);
}

int parseTaskConfiguration(std::string_view text, int daSlots, TaskConfiguration& c,
                           ConfigurationReport& report) {
  report = {};
  TaskConfiguration t = c;
  Reader in(splitLines(text));
  // The channel count of line 7 is compared with the sections found: without the section it
  // is the count the task has.
  t.adChannelCount = static_cast<int16_t>(c.ad.size());
  if (in.findSection("#CFG")) {
    report.foundConfigSection = true;
    MERAK_TRY(readConfigLines(in, t, report));
  } else {
    in.cursor = 0;
  }
  // Channels: each search goes on behind what was read, so a section key inside an earlier
  // section (a series name "#ADC...") is never taken for one.
  std::vector<ChannelRecord> ad;
  while (ad.size() < static_cast<size_t>(kMaxAdChannels) && in.findSection("#ADC")) {
    ChannelRecord r = ad.size() < t.ad.size() ? t.ad[ad.size()] : task.channelTable[static_cast<int>(ad.size()) + 1];
    MERAK_TRY(readChannel(in, r, false));
    ad.push_back(r);
  }
  if (!report.foundConfigSection && ad.empty()) return plat::io::kBadNumber;  // not a task file
  report.adCountDiffers = static_cast<int>(ad.size()) != t.adChannelCount;
  if (ad.empty()) ad.push_back(t.ad.empty() ? task.channelTable[1] : t.ad.front());
  t.ad = std::move(ad);

  daSlots = std::clamp(daSlots, 0, kMaxDaChannels);
  std::vector<ChannelRecord> da;
  for (int i = 0; i < daSlots; ++i)
    da.push_back(static_cast<size_t>(i) < t.da.size() ? t.da[static_cast<size_t>(i)]
                                                      : task.channelTable[1 - daSlots + i]);
  size_t daRead = 0;
  if (daSlots > 0) {
    while (daRead < da.size() && in.findSection("#DAC")) {
      MERAK_TRY(readChannel(in, da[daRead], true));
      ++daRead;
    }
    report.daCountDiffers = daRead < da.size() || t.daChannelCount != daSlots;
  }
  // Only channels whose record came from the file have a part in its data file.
  t.daRecordsRead = static_cast<int16_t>(std::min<int>(static_cast<int>(daRead), t.daChannelCount));
  t.da = std::move(da);

  t.hasDriverRecord = in.findSection("#DRV");
  t.driverRecord = t.hasDriverRecord ? in.body() : std::vector<std::string>{};
  c = std::move(t);
  return plat::io::kOk;
}

void applyTaskConfiguration(const TaskConfiguration& c) {
  task.taskName = c.taskName;
  for (size_t i = 0; i < 3; ++i) task.taskRemarks[i] = c.taskRemarks[i];
  task.protocolDevice = c.protocolDevice;
  task.spectrumWindow = c.spectrumWindow;
  task.spectrumEqualize = c.spectrumEqualize;
  spectrumSettings.segmentStep = c.segmentStep;
  task.butterworthOrder = c.butterworthOrder;
  task.summationWidth = c.summationWidth;
  task.frequencyAxisLog = c.frequencyAxisLog;
  spectrumSettings.centreSegments = c.centreSegments;
  spectrumSettings.smoothingPasses = c.smoothingPasses;
  spectrumSettings.segmentLengthChoice = c.segmentLengthChoice;
  spectrumSettings.spectrumKind = c.spectrumKind;
  task.resetBeforeStart = c.resetBeforeStart;
  task.amplitudeAxis = c.amplitudeAxis;
  task.rmsSpectrum = c.rmsSpectrum;
  task.windowGainCorrection = c.windowGainCorrection;
  task.timeStampOption = c.timeStampOption;
  task.stationarityDivisions = c.stationarityDivisions;
  task.remarkDisplay = c.remarkDisplay;
  task.meterAveraging = c.meterAveraging;
  task.weightingFilter = c.weightingFilter;
  task.sampleRate = c.sampleRate;
  task.filterFrequency = std::min(c.filterFrequency, c.sampleRate / 2);
  task.bandHalfWidth = c.bandHalfWidth;
  task.delayBetweenStarts = c.delayBetweenStarts;
  task.excitationRate = c.excitationRate;
  task.preStartDelay = c.preStartDelay;
  task.seriesMode = c.seriesMode;
  task.seriesRepetitions = c.seriesRepetitions;
  task.seriesIndex = c.seriesIndex;
  task.seriesFileName = c.seriesFileName;
  task.outlierWidth = c.outlierWidth;
  histogramSettings.histSmoothing = c.histSmoothing;
  histogramSettings.histAxesUser = c.histAxesUser;
  histogramSettings.histBarCount = c.histBarCount;
  histogramSettings.histLowerLimit = c.histLowerLimit;
  histogramSettings.histUpperLimit = c.histUpperLimit;
  int ad = std::clamp<int>(static_cast<int>(c.ad.size()), 1, kMaxAdChannels);
  for (int k = 1; k <= ad && static_cast<size_t>(k) <= c.ad.size(); ++k)
    task.channelTable[k] = c.ad[static_cast<size_t>(k - 1)];
  task.adChannelCount = static_cast<int16_t>(ad);
  int da = std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels);
  for (int i = 0; i < da && static_cast<size_t>(i) < c.da.size(); ++i)
    task.channelTable[1 - da + i] = c.da[static_cast<size_t>(i)];
  // A trigger on a channel the task does not have is no trigger.
  bool triggerHeld = c.triggerChannel >= 1 && c.triggerChannel <= ad;
  task.triggerChannel = triggerHeld ? c.triggerChannel : int16_t{1};
  task.triggerMode = triggerHeld ? c.triggerMode : int16_t{0};
  if (task.currentChannel > ad) task.currentChannel = 1;
}

}  // namespace merak
