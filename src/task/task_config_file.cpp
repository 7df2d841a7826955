/*
 * Converts a task's settings between the live global settings, a TaskConfiguration image and a
 * sectioned text with CR LF lines. Saving goes from captureTaskConfiguration to
 * formatTaskConfiguration; loading goes from parseTaskConfiguration to applyTaskConfiguration. The
 * #CFG, #ADC and #DAC sections are both written and read from the same constexpr tables, which tie
 * a line and column to a field with its limits. Parsing works on a copy and replaces the caller's
 * image only on success, but it also takes starting values from the live channel table, so it
 * depends on the current task as well as on the text.
 */
#include "task/task_config_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/dos/io_result.h"
#include "task/task_settings.h"
#include "text/number_text.h"

namespace merak {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// A non-finite value would make the file unreadable; it is stored as 0.
double finiteOr0(double x) { return std::isfinite(x) ? x : 0.0; }

// Collects the whole file in memory. Nothing is put between the parts of a line, so keys must
// bring their own trailing blank and number cells their own padding.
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
  // The three cells are joined without a separator; a wide negative real may therefore touch the
  // cell before it, which nextNumber allows for.
  void numbers(const std::string& a, const std::string& b, const std::string& c) {
    out += a;
    out += b;
    line(c);
  }
  std::string out;
};

// ---- Reading ----

// The text as lines without their ends (CR LF, LF or a lone CR); ^Z ends the text.
std::vector<std::string_view> splitLines(std::string_view text) {
  if (size_t z = text.find('\x1a'); z != std::string_view::npos) text = text.substr(0, z);
  std::vector<std::string_view> lines;
  size_t start = 0;
  // A line end at the very end of the text adds no empty last line: "a\r\n" gives one line, while
  // "a\r\n\r\n" gives two.
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF has to count as one end. Counted as two, it would put an empty line after each real
    // one, and the fixed line numbers of the sections would no longer fit.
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
  // Running out of line is an error here, so a line with two numbers fails when the third is asked
  // for.
  if (pos >= line.size()) return plat::io::kBadNumber;
  size_t p = pos;
  bool negative = false;
  // The sign is taken by hand because std::from_chars does not accept a leading plus. The digits
  // are converted without it and the result is negated at the end.
  if (line[p] == '+' || line[p] == '-') negative = line[p++] == '-';
  size_t mantissa = p;
  size_t digits = 0;
  while (p < line.size() && isDigit(line[p])) ++p, ++digits;
  if (p < line.size() && line[p] == '.') {
    ++p;
    while (p < line.size() && isDigit(line[p])) ++p, ++digits;
  }
  // At least one digit is needed before or after the point: "5." and ".5" pass, a lone "." or "-"
  // does not.
  if (digits == 0) return plat::io::kBadNumber;
  if (p < line.size() && (line[p] == 'E' || line[p] == 'e')) {
    // An exponent letter must be followed by digits, with or without a sign; "1E" and "1E+" are
    // refused rather than read as 1.
    size_t q = p + 1;
    if (q < line.size() && (line[q] == '+' || line[q] == '-')) ++q;
    if (q >= line.size() || !isDigit(line[q])) return plat::io::kBadNumber;
    while (q < line.size() && isDigit(line[q])) ++q;
    p = q;
  }
  // A sign ends a number as a blank does: in "12-3.5" the first call stops at the minus and gives
  // 12, the next gives -3.5. Other trailing characters, as in "12x" or "1.2.3", make the number
  // bad.
  if (p < line.size() && !isBlank(line[p]) && line[p] != '+' && line[p] != '-')
    return plat::io::kBadNumber;
  double v = 0.0;
  auto [end, ec] = std::from_chars(line.data() + mantissa, line.data() + p, v);
  // The conversion must use up exactly the characters scanned above and give a finite value, so a
  // number too large for a double is refused. Neither value nor pos changes on failure.
  if (ec != std::errc() || end != line.data() + p || !std::isfinite(v)) return plat::io::kBadNumber;
  value = negative ? -v : v;
  pos = p;
  return plat::io::kOk;
}

// Words written unsigned; a signed writer's negative words are taken as the same bits.
uint16_t asWord(double v) {
  // Rounds first, then maps -32768..-1 to the upper half of the word range: -1 becomes 65535 and
  // -32768 becomes 32768. What is still outside 0..65535 is clamped, so -40000 gives 0.
  double r = std::nearbyint(v);
  if (r < 0 && r >= -32768) r += 65536;
  return static_cast<uint16_t>(std::clamp(r, 0.0, 65535.0));
}

// Reads the lines in one direction through a shared cursor. The lines are views, so the text
// handed to splitLines must outlive the reader.
class Reader {
 public:
  explicit Reader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  size_t cursor = 0;

  // The first line from `cursor` on that begins with the key; the cursor moves behind it.
  bool findSection(std::string_view key) {
    // The cursor stays put when the key is not found, so a missing section does not hide the
    // sections that could still be searched for from the same place.
    for (size_t i = cursor; i < lines_.size(); ++i)
      if (lines_[i].starts_with(key)) {
        cursor = i + 1;
        return true;
      }
    return false;
  }
  // A text line: its first `skip` characters (the key) are passed unchecked, the rest is cut to
  // maxLength.
  int text(std::string& out, size_t skip, size_t maxLength) {
    if (cursor >= lines_.size()) return plat::io::kReadError;
    std::string_view l = lines_[cursor++];
    // A line no longer than the key gives an empty text, not an error.
    l = l.size() > skip ? l.substr(skip) : std::string_view();
    out = cutText(l, maxLength);
    return plat::io::kOk;
  }
  // The three numbers of the next line (further numbers are ignored).
  int numbers(std::array<double, 3>& v) {
    if (cursor >= lines_.size()) return plat::io::kReadError;
    std::string_view l = lines_[cursor];
    size_t pos = 0;
    for (double& x : v)
      if (int e = nextNumber(l, pos, x)) return e;
    // The cursor moves on only after all three numbers were read. A line that fails stays unread,
    // which lets readSection stop at an optional line without losing it for the next search.
    ++cursor;
    return plat::io::kOk;
  }
  // The body of a section up to its "#END" (or the end of the text).
  std::vector<std::string> body() {
    std::vector<std::string> out;
    while (cursor < lines_.size()) {
      std::string_view l = lines_[cursor++];
      // The "#END" line is consumed but not returned.
      if (l.starts_with("#END")) break;
      out.emplace_back(l);
    }
    return out;
  }

 private:
  std::vector<std::string_view> lines_;
};

// Leaves the calling function with the error code of expr. Any nonzero value counts as failure, so
// this relies on kOk being zero.
#define MERAK_TRY(expr)             \
  do {                              \
    if (int e_ = (expr)) return e_; \
  } while (0)

// ---- Sections from their field descriptions ----

template <class R>
const TextField<R>* textOn(const SectionFields<R>& s, int line) {
  // A null result tells the writer and the reader alike that the line holds three numbers.
  for (const TextField<R>& t : s.texts)
    if (t.line == line) return &t;
  return nullptr;
}

// The number a field writes: a packed one sums its parts by their weights.
template <class R>
double fieldValue(const NumberField<R>& f, const R& r) {
  // A single field is returned unweighted and keeps its fraction. For a packed one, amplitudeAxis
  // 2, rmsSpectrum 1 and windowGainCorrection 1 with weights 1, 8 and 16 give 2 + 8 + 16 = 26.
  if (f.partCount == 1) return f.parts[0].field.get(r);
  int64_t sum = 0;
  for (const NumberPart<R>& p : f.fieldParts())
    sum += static_cast<int64_t>(p.field.get(r)) * p.weight;
  return static_cast<double>(sum);
}

template <class R>
std::string numberText(const NumberField<R>& f, const R& r) {
  double v = fieldValue(f, r);
  switch (f.format) {
    case NumberFormat::integer:
      return configInteger(static_cast<int64_t>(v));
    case NumberFormat::integer9:
      return intText(static_cast<int64_t>(v), 9);
    case NumberFormat::real:
      return configReal(v);
    case NumberFormat::realWide:
      return configRealWide(v);
  }
  return {};
}

template <class R>
void writeSection(Writer& w, std::string_view key, const SectionFields<R>& s, const R& r) {
  w.line(key);
  for (int line = 2; line <= s.lastLine; ++line) {
    if (const TextField<R>* t = textOn(s, line)) {
      w.text(t->key, t->field.get(r));
      continue;
    }
    // A numeric line needs a field in all three columns: a cell without one is written as nothing,
    // and Reader::numbers refuses a line with fewer than three numbers.
    std::array<std::string, 3> cells;
    for (const NumberField<R>& f : s.numbers)
      if (f.line == line) cells[static_cast<size_t>(f.column)] = numberText(f, r);
    w.numbers(cells[0], cells[1], cells[2]);
  }
  w.line("#END");
}

// Splits a packed number read by the weights of its parts.
template <class R>
void takeParts(const NumberField<R>& f, double whole, R& r) {
  // Undoes the weighted sum of fieldValue. The weights must rise and each must divide the next.
  // With weights 1, 8 and 16, 26 gives 26 % 8 = 2, then 26 / 8 = 3 and 3 % 2 = 1, then 26 / 16 =
  // 1. The last part has no upper neighbour and takes all that is left, so its own limits hold it
  // in range.
  const auto parts = f.fieldParts();
  const auto n = static_cast<int64_t>(whole);
  for (size_t i = 0; i < parts.size(); ++i) {
    int64_t part = n / parts[i].weight;
    if (i + 1 < parts.size()) part %= parts[i + 1].weight / parts[i].weight;
    parts[i].field.set(r, std::clamp(static_cast<double>(part), parts[i].lo, parts[i].hi));
  }
}

// A number read into its field; false when it makes the text damaged.
template <class R>
bool takeNumber(const NumberField<R>& f, double v, R& r, bool excitation) {
  const NumberBinding<R>& field = f.parts[0].field;
  const bool integer = isIntegerFormat(f.format);
  // Integer fields are rounded before the checks, so 0.4 in a field that must be positive counts
  // as 0 and is not taken.
  const double x = integer ? std::nearbyint(v) : v;
  switch (f.take) {
    case Take::notRead:
      return true;
    case Take::word:
      field.set(r, asWord(v));
      return true;
    case Take::positive:
    case Take::nonZero: {
      // These two kinds do not look at lo and hi. A value that fails the test is replaced by the
      // fallback field, or without one by what the field held before reading. The fallback is read
      // from the record being filled, so its line must come earlier in the section.
      const bool taken = f.take == Take::positive ? x > 0.0 : x != 0.0;
      const NumberBinding<R>& fallback = f.fallback.get ? f.fallback : field;
      field.set(r, taken ? x : fallback.get(r));
      return true;
    }
    case Take::refusedBelow:
      // The one case that makes the whole parse fail; it has no effect on values above hi, which
      // are clamped below.
      if (x < f.lo) return false;
      break;
    case Take::clamped:
      break;
  }
  const double lo = excitation ? f.excitationLo : f.lo;
  const double hi = excitation ? f.excitationHi : f.hi;
  // The packed number is clamped as a whole before it is split, which also keeps its conversion to
  // int64_t in range.
  if (f.partCount > 1)
    takeParts(f, std::clamp(x, lo, hi), r);
  else
    field.set(r, std::clamp(x, lo, hi));
  return true;
}

// The lines of a section after its key line. A text the field refuses keeps its value and is
// reported.
template <class R>
int readSection(Reader& in, const SectionFields<R>& s, R& r, bool excitation, bool& refused) {
  for (int line = 2; line <= s.lastLine; ++line) {
    if (const TextField<R>* t = textOn(s, line)) {
      std::string text;
      MERAK_TRY(in.text(text, t->key.size(), t->field.maxLength));
      // refused is only ever set here, never cleared, so the caller must start it at false.
      if (t->acceptable && !t->acceptable(text))
        refused = true;
      else
        t->field.set(r, text);
      continue;
    }
    std::array<double, 3> v{};
    if (int e = in.numbers(v)) {
      // A section may end early from its first optional line on: a missing line, or one such as
      // "#END" that is not three numbers, is no error. Fields of lines already read keep their new
      // values, the rest keep their old ones.
      if (s.firstOptionalLine > 0 && line >= s.firstOptionalLine) return plat::io::kOk;
      return e;
    }
    for (const NumberField<R>& f : s.numbers)
      if (f.line == line && !takeNumber(f, v[static_cast<size_t>(f.column)], r, excitation))
        return plat::io::kBadNumber;
  }
  return plat::io::kOk;
}

// Fills r over the values it already holds, so the caller must pass a complete record as the
// starting point. The excitation flag selects the second pair of limits; there a capacity of 16384
// with a defined count of 50000 ends as 16384 for both.
int readChannel(Reader& in, ChannelRecord& r, bool excitation) {
  bool refused = false;
  MERAK_TRY(readSection(in, channelFields(), r, excitation, refused));
  // The buffer sizes lay out the sample pool and the data file: nothing may reach past them.
  if (excitation) r.definedCount = std::min(r.definedCount, r.bufferCapacity);
  // 0 is automatic; a level count of its own is 10..128.
  if (r.rainflowLevelCount > 0 && r.rainflowLevelCount < 10) r.rainflowLevelCount = 10;
  return plat::io::kOk;
}

// A series name from a file is used as a path for files written without asking.
bool acceptableSeriesName(std::string_view s) {
  // Names starting with either kind of slash are refused, so a name cannot begin at a root
  // directory.
  if (s.empty() || s.front() == '#' || s.front() == '/' || s.front() == '\\') return false;
  // The bytes are compared as unsigned; as signed chars, those from 0x80 up could be negative and
  // would be refused as control characters.
  for (unsigned char ch : s)
    if (ch < 0x20 || ch == 0x7f) return false;
  // Each part between slashes is compared as a whole: "a/../b" is refused, "a..b" is not. When no
  // slash is left, start ends up one past the size and the loop stops.
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = s.size();
    if (s.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// ---- The field descriptions ----

// `expr` names a field the same way in the image and in the live task (task.sampleRate,
// spectrumSettings.segmentStep); for a channel record it is the member's name.
// clang-format off
#define MERAK_CONFIG_NUMBER(expr)                                                  \
  NumberBinding<TaskConfiguration>{                                                \
      #expr,                                                                       \
      [](const TaskConfiguration& c) { return static_cast<double>(c.expr); },      \
      [](TaskConfiguration& c, double v) {                                         \
        c.expr = static_cast<std::remove_cvref_t<decltype(c.expr)>>(v);            \
      },                                                                           \
      [](const TaskConfiguration& c) { ::merak::expr = c.expr; }}
// The length limit comes from the type of the field, so readSection cuts a text to what its own
// field declares.
#define MERAK_CONFIG_TEXT(expr)                                                    \
  TextBinding<TaskConfiguration>{                                                  \
      #expr,                                                                       \
      std::remove_cvref_t<decltype(TaskConfiguration{}.expr)>::maxLength,         \
      [](const TaskConfiguration& c) { return std::string(c.expr); },              \
      [](TaskConfiguration& c, const std::string& s) { c.expr = s; },              \
      [](const TaskConfiguration& c) { ::merak::expr = c.expr; }}
// Channel bindings have no apply step, because applyTaskConfiguration copies channel records
// whole. The setter casts from double, and a value outside the range of an integer member would be
// undefined there, so the limits in the table must fit the member's type.
#define MERAK_CHANNEL_NUMBER(member)                                               \
  NumberBinding<ChannelRecord>{                                                    \
      #member,                                                                     \
      [](const ChannelRecord& r) { return static_cast<double>(r.member); },        \
      [](ChannelRecord& r, double v) {                                             \
        r.member = static_cast<std::remove_cvref_t<decltype(r.member)>>(v);        \
      }}
#define MERAK_CHANNEL_TEXT(member)                                                 \
  TextBinding<ChannelRecord>{                                                      \
      #member,                                                                     \
      decltype(ChannelRecord::member)::maxLength,                                  \
      [](const ChannelRecord& r) { return std::string(r.member); },                \
      [](ChannelRecord& r, const std::string& s) { r.member = s; }}
// clang-format on

template <class R>
constexpr NumberField<R> number(int line, int column, NumberFormat format, NumberBinding<R> field,
                                double lo = -kUnbounded, double hi = kUnbounded,
                                Take take = Take::clamped) {
  NumberField<R> f;
  f.line = line;
  f.column = column;
  f.format = format;
  f.take = take;
  // Both pairs of limits start out equal; only forExcitation makes them differ.
  f.lo = f.excitationLo = lo;
  f.hi = f.excitationHi = hi;
  f.parts[0] = {field, lo, hi, 1};
  return f;
}
using ConfigPart = NumberPart<TaskConfiguration>;
// lo and hi bound the packed number as a whole, while each part brings its own limits and weight.
constexpr NumberField<TaskConfiguration> packed(int line, int column, double lo, double hi,
                                                std::initializer_list<ConfigPart> parts) {
  NumberField<TaskConfiguration> f =
      number(line, column, NumberFormat::integer, parts.begin()->field, lo, hi);
  // number() has already stored the first part with the limits of the whole, so the list is filled
  // again from the start.
  f.partCount = 0;
  for (const ConfigPart& p : parts) f.parts[static_cast<size_t>(f.partCount++)] = p;
  return f;
}
// The field is still written and read into the image, but applyTaskConfiguration leaves it out of
// its general loop.
template <class R>
constexpr NumberField<R> notApplied(NumberField<R> f) {
  f.applied = false;
  return f;
}
// The field is written, but the value in the file is dropped. It must still be a readable number,
// because the reader parses the whole line first.
template <class R>
constexpr NumberField<R> notRead(NumberField<R> f) {
  f.take = Take::notRead;
  f.applied = false;
  return f;
}
template <class R>
constexpr NumberField<R> orElse(NumberField<R> f, NumberBinding<R> fallback) {
  f.fallback = fallback;
  return f;
}
template <class R>
constexpr NumberField<R> forExcitation(NumberField<R> f, double lo, double hi) {
  f.excitationLo = lo;
  f.excitationHi = hi;
  return f;
}

constexpr double kInt16Min = INT16_MIN, kInt16Max = INT16_MAX;
constexpr double kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
constexpr auto Int = NumberFormat::integer;
constexpr auto Int9 = NumberFormat::integer9;
constexpr auto Real = NumberFormat::real;
constexpr auto Wide = NumberFormat::realWide;

#define C(expr) MERAK_CONFIG_NUMBER(expr)
// Each row gives line, column, format, field and limits, and serves both directions, so moving a
// row changes the file format. A line must not appear in kConfigTexts as well, since the text
// would win and the numbers would be skipped.
constexpr NumberField<TaskConfiguration> kConfigNumbers[] = {
    // The channel counts are written as the sections that follow; on reading the sections decide.
    notApplied(number(7, 0, Int, C(task.adChannelCount), kInt16Min, kInt16Max)),
    notApplied(number(7, 1, Int, C(task.triggerChannel), kInt16Min, kInt16Max)),
    notApplied(number(7, 2, Int, C(task.triggerMode), 0, 2)),
    number(8, 0, Int, C(task.spectrumWindow), 0, 10),
    number(8, 1, Int, C(task.spectrumEqualize), 0, 1),
    number(8, 2, Int, C(spectrumSettings.segmentStep), 1, 4096),
    number(9, 0, Int, C(task.butterworthOrder), 1, 20),
    number(9, 1, Int, C(task.summationWidth), 1, 999),
    notApplied(number(9, 2, Int, C(task.sampleCount), 0, kInt32Max, Take::refusedBelow)),
    notApplied(number(10, 0, Int, C(task.blockStart), kInt32Min, kInt32Max)),
    notApplied(number(10, 1, Int, C(task.blockEnd), kInt32Min, kInt32Max)),
    number(10, 2, Int, C(task.frequencyAxisLog), 0, 1),
    number(11, 0, Int, C(spectrumSettings.centreSegments), 1, 2),
    number(11, 1, Int, C(spectrumSettings.smoothingPasses), 0, 99),
    number(11, 2, Int, C(spectrumSettings.segmentLengthChoice), 1, 6),
    number(12, 0, Int, C(spectrumSettings.spectrumKind), 0, 2),
    number(12, 1, Int, C(task.resetBeforeStart), 0, 1),
    packed(12, 2, 0, 31,
           {{C(task.amplitudeAxis), 0, 2, 1},
            {C(task.rmsSpectrum), 0, 1, 8},
            {C(task.windowGainCorrection), 0, 1, 16}}),
    number(13, 0, Int, C(task.timeStampOption), 0, 1),
    number(13, 1, Int, C(task.stationarityDivisions), 2, 99),
    number(13, 2, Int, C(task.remarkDisplay), 0, 7),
    notApplied(number(14, 0, Int, C(task.daChannelCount), 0, kMaxDaChannels)),
    number(14, 1, Int, C(task.meterAveraging), 1, 256),
    number(14, 2, Int, C(task.weightingFilter), 0, 3),
    number(15, 0, Real, C(task.sampleRate), -kUnbounded, kUnbounded, Take::positive),
    number(15, 1, Real, C(task.filterFrequency), 0),  // at most half the rate when applied
    number(15, 2, Real, C(task.bandHalfWidth), 0),
    number(16, 0, Real, C(task.delayBetweenStarts), 0),
    // The excitation rate, or sampleRate in the Normalni model.
    orElse(number(16, 1, Real, C(task.excitationRate), -kUnbounded, kUnbounded, Take::positive),
           C(task.sampleRate)),
    number(16, 2, Real, C(task.preStartDelay), 0),
    number(17, 0, Int9, C(task.seriesMode), 1, 4),
    number(17, 1, Int9, C(task.seriesRepetitions), 1, 999),
    number(17, 2, Int9, C(task.seriesIndex), 0, 999),
    number(19, 0, Wide, C(task.outlierWidth)),
    packed(19, 1, 0, 1e9,
           {{C(histogramSettings.histBarCount), kMinHistBars, kMaxHistBars, 1},
            {C(histogramSettings.histAxesUser), 0, 1, 2000},
            {C(histogramSettings.histSmoothing), 0, 99, 4000}}),
    number(19, 2, Real, C(histogramSettings.histLowerLimit)),
    number(20, 0, Real, C(histogramSettings.histUpperLimit)),
    // The margins and the cursor choice stay as they are.
    notRead(packed(20, 1, 0, 99099,
                   {{C(task.graphLeftMargin), 0, 99, 1}, {C(task.graphTopMargin), 0, 99, 1000}})),
    notRead(number(20, 2, Int, C(task.keepGraphCursor), 0, 1)),
};
#undef C

#define T(expr) MERAK_CONFIG_TEXT(expr)
// The writer puts the key before the text and the reader drops as many characters without
// comparing them. A key of another length would therefore shift the texts of files already
// written.
constexpr TextField<TaskConfiguration> kConfigTexts[] = {
    {2, "Task : ", T(task.taskName)},
    {3, "REM 1: ", T(task.taskRemarks[0])},
    {4, "REM 2: ", T(task.taskRemarks[1])},
    {5, "REM 3: ", T(task.taskRemarks[2])},
    {6, "Proto: ", T(task.protocolDevice)},
    {18, "", T(task.seriesFileName), acceptableSeriesName},  // no key
};
#undef T

#define C(member) MERAK_CHANNEL_NUMBER(member)
// Used for measuring and excitation channels alike; only the capacity and the defined count have
// limits that depend on which one is read.
constexpr NumberField<ChannelRecord> kChannelNumbers[] = {
    forExcitation(number(7, 0, Int, C(bufferCapacity), 0, kInt32Max), 16, 16384),
    forExcitation(number(7, 1, Int, C(definedCount), 0, kInt32Max), 1, kInt32Max),
    number(7, 2, Int, C(digitalOut), 0, 65535, Take::word),
    number(8, 0, Int, C(zeroLevel), kInt32Min, kInt32Max),
    number(8, 1, Int, C(cal1Level), kInt32Min, kInt32Max),
    number(8, 2, Int, C(cal2Level), kInt32Min, kInt32Max),
    number(9, 0, Int, C(trigger0Level), kInt16Min, kInt16Max),
    number(9, 1, Int, C(trigger1Level), kInt16Min, kInt16Max),
    // A zero sensitivity would divide by zero.
    number(9, 2, Real, C(sensitivity), -kUnbounded, kUnbounded, Take::nonZero),
    number(10, 0, Real, C(dbAtReference)),
    number(10, 1, Real, C(dbReference), -kUnbounded, kUnbounded, Take::positive),
    number(10, 2, Int, C(controlWord), 0, 65535, Take::word),
    number(11, 0, Int, C(viewLow), kInt32Min, kInt32Max),
    number(11, 1, Int, C(viewHigh), kInt32Min, kInt32Max),
    number(11, 2, Int, C(scopeLow), kInt32Min, kInt32Max),
    number(12, 0, Int, C(scopeHigh), kInt32Min, kInt32Max),
    number(12, 1, Int, C(reserved1), kInt16Min, kInt16Max),
    number(12, 2, Int, C(reserved2), kInt16Min, kInt16Max),
    number(13, 0, Int, C(reserved3), kInt16Min, kInt16Max),
    number(13, 1, Int, C(reserved4), kInt16Min, kInt16Max),
    number(13, 2, Wide, C(ignoredRange)),
    number(14, 0, Real, C(fatigueLimit)),
    number(14, 1, Real, C(cyclesToFatigueLimit)),
    number(14, 2, Int, C(colour), 9, 15),  // the colours the channel dialog offers
    number(15, 0, Real, C(woehlerExponent)),
    number(15, 1, Real, C(cortenDolanConstant)),
    number(15, 2, Int, C(decibels), 0, 1),
    number(16, 0, Real, C(rainflowLowLevel)),
    number(16, 1, Real, C(rainflowHighLevel)),
    number(16, 2, Int, C(rainflowLevelCount), 0, 128),
};
#undef C

// No channel text has an acceptance check, so the refused flag in readChannel stays false and need
// not be passed on.
#define T(member) MERAK_CHANNEL_TEXT(member)
// clang-format off
constexpr TextField<ChannelRecord> kChannelTexts[] = {
    {2, "Chnl.: ", T(name)},
    {3, "REM 1: ", T(remark1)},
    {4, "REM 2: ", T(remark2)},
    {5, "REM 3: ", T(remark3)},
    {6, "Unit : ", T(unit)},
};
// clang-format on#undef T

}  // namespace

std::string configInteger(int64_t v) { return intText(v, 18); }
// The leading blank keeps this number apart from the cell before it. configRealWide gives that
// place to the number itself.
std::string configReal(double x) { return " " + standardSciText(finiteOr0(x), 17); }
std::string configRealWide(double x) { return standardSciText(finiteOr0(x), 18); }

// Written when the image has no driver lines, so that the #DRV section is not left empty.
std::vector<std::string> defaultDriverRecord() {
  return {"RERIREZU", intText(1, 8) + intText(0, 8) + intText(1024, 8),
          intText(0, 8) + intText(0, 8) + intText(0, 8)};
}

// Twenty lines counting the key line, of which 19 and 20 may be missing.
SectionFields<TaskConfiguration> configFields() { return {kConfigNumbers, kConfigTexts, 20, 19}; }
// Sixteen lines; the 0 means that none of them is optional.
SectionFields<ChannelRecord> channelFields() { return {kChannelNumbers, kChannelTexts, 16, 0}; }

TaskConfiguration captureTaskConfiguration() {
  TaskConfiguration c;
  c.task = task;
  c.spectrumSettings = spectrumSettings;
  c.histogramSettings = histogramSettings;
  // The clamped counts bound the table indexes used below. They change only the image, not the
  // live task.
  c.task.adChannelCount =
      static_cast<int16_t>(std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels));
  c.task.daChannelCount =
      static_cast<int16_t>(std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels));
  if (measuringModelIsNormal()) c.task.excitationRate = task.sampleRate;
  for (int k = 1; k <= c.task.adChannelCount; ++k) c.ad.push_back(task.channelTable[k]);
  // Excitation channels lie at and below index 0 of the table: with two of them, da[0] is entry -1
  // and da[1] is entry 0. Parsing and applying use the same order.
  for (int i = 1 - c.task.daChannelCount; i <= 0; ++i) c.da.push_back(task.channelTable[i]);
  return c;
}

std::string formatTaskConfiguration(const TaskConfiguration& c) {
  // The counts written are those of the records written.
  TaskConfiguration counted = c;
  counted.task.adChannelCount = static_cast<int16_t>(c.ad.size());
  counted.task.daChannelCount = static_cast<int16_t>(c.da.size());
  Writer w;
  writeSection(w, "#CFG", configFields(), counted);
  for (const auto& r : c.ad) writeSection(w, "#ADC", channelFields(), r);
  for (const auto& r : c.da) writeSection(w, "#DAC", channelFields(), r);
  w.line("#DRV");
  // The conditional yields a temporary vector, which the range-for keeps alive until the loop
  // ends.
  for (const auto& l : c.driverRecord.empty() ? defaultDriverRecord() : c.driverRecord) w.line(l);
  w.line("#END");
  // The first "#END" closes the driver section, where Reader::body stops; this one follows as the
  // last line of the file.
  w.line("#END");
  // out is a member, not a local variable, so without the move the whole text would be copied.
  return std::move(w.out);
}

// Expects c to hold usable values, since whatever the text leaves out keeps them. On an error c is
// unchanged, but report has already been reset and may be partly filled.
int parseTaskConfiguration(std::string_view text, int daSlots, TaskConfiguration& c,
                           ConfigurationReport& report) {
  report = {};
  TaskConfiguration t = c;
  Reader in(splitLines(text));
  // The channel count of line 7 is compared with the sections found: without the section it
  // is the count the task has.
  t.task.adChannelCount = static_cast<int16_t>(c.ad.size());
  if (in.findSection("#CFG")) {
    report.foundConfigSection = true;
    MERAK_TRY(readSection(in, configFields(), t, false, report.seriesNameRefused));
  } else {
    in.cursor = 0;
  }
  // Channels: each search goes on behind what was read, so a section key inside an earlier
  // section (a series name "#ADC...") is never taken for one.
  std::vector<ChannelRecord> ad;
  // At the maximum the search is not even tried, so the cursor stays behind the last record read.
  // Further #ADC sections are passed over by the next search.
  while (ad.size() < static_cast<size_t>(kMaxAdChannels) && in.findSection("#ADC")) {
    // The starting values come from the image while it has a record at this position, then from
    // the live channel table, whose measuring channels start at index 1.
    ChannelRecord r = ad.size() < t.ad.size() ? t.ad[ad.size()]
                                              : task.channelTable[static_cast<int>(ad.size()) + 1];
    MERAK_TRY(readChannel(in, r, false));
    ad.push_back(r);
  }
  if (!report.foundConfigSection && ad.empty()) return plat::io::kBadNumber;  // not a task file
  report.adCountDiffers = static_cast<int>(ad.size()) != t.task.adChannelCount;
  // A task has at least one measuring channel, even when the file describes none.
  if (ad.empty()) ad.push_back(t.ad.empty() ? task.channelTable[1] : t.ad.front());
  t.ad = std::move(ad);

  // The caller decides how many excitation channels there are, not the file. Slots without a #DAC
  // section keep their starting record, and surplus sections are ignored.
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
    report.daCountDiffers = daRead < da.size() || t.task.daChannelCount != daSlots;
  }
  // Only channels whose record came from the file have a part in its data file.
  t.daRecordsRead =
      static_cast<int16_t>(std::min<int>(static_cast<int>(daRead), t.task.daChannelCount));
  t.da = std::move(da);

  t.hasDriverRecord = in.findSection("#DRV");
  // Without a #DRV section the driver lines of the old image are dropped too, and formatting then
  // writes the default record.
  t.driverRecord = t.hasDriverRecord ? in.body() : std::vector<std::string>{};
  c = std::move(t);
  return plat::io::kOk;
}

// Overwrites the live task from the image. The general loop runs first; fields marked as not
// applied are either settled below against the channels really present or left untouched.
void applyTaskConfiguration(const TaskConfiguration& c) {
  const SectionFields<TaskConfiguration> fields = configFields();
  for (const auto& t : fields.texts) t.field.apply(c);
  for (const auto& f : fields.numbers)
    if (f.applied)
      for (const auto& p : f.fieldParts()) p.field.apply(c);
  // The image may hold any filter frequency from 0 up; the live one is held to half the sampling
  // rate, so at a rate of 1000 a value of 800 becomes 500.
  task.filterFrequency = std::min(c.task.filterFrequency, c.task.sampleRate / 2);
  int ad = std::clamp<int>(static_cast<int>(c.ad.size()), 1, kMaxAdChannels);
  for (int k = 1; k <= ad && static_cast<size_t>(k) <= c.ad.size(); ++k)
    task.channelTable[k] = c.ad[static_cast<size_t>(k - 1)];
  task.adChannelCount = static_cast<int16_t>(ad);
  // The live count is used and stays as it is. The records fall into their own slots when the
  // image was parsed with daSlots equal to this count.
  int da = std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels);
  for (int i = 0; i < da && static_cast<size_t>(i) < c.da.size(); ++i)
    task.channelTable[1 - da + i] = c.da[static_cast<size_t>(i)];
  // A trigger on a channel the task does not have is no trigger.
  bool triggerHeld = c.task.triggerChannel >= 1 && c.task.triggerChannel <= ad;
  // The trigger is judged by the new channel count, which is why both trigger fields are left out
  // of the general loop. With three channels, a trigger on channel 4 becomes channel 1 with mode
  // 0.
  task.triggerChannel = triggerHeld ? c.task.triggerChannel : int16_t{1};
  task.triggerMode = triggerHeld ? c.task.triggerMode : int16_t{0};
  // Only an index above the new count is moved; indexes of 0 and below are left alone.
  if (task.currentChannel > ad) task.currentChannel = 1;
}

}  // namespace merak
