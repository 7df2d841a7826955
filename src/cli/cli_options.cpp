/*
 * Turns command line arguments into an Options value, or throws UsageError with a text that names
 * the option and what it accepts. parseOptions builds the getopt table from those kSpecs entries
 * the calling command allows, and each option found runs its entry's apply function, which checks
 * the text and stores the result. Arguments that are not options become task names. Settings that
 * replace the task's own go into o.overrides and are only collected here.
 */
#include "cli/cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "task/task.h"

namespace merak::cli {
namespace {

struct OptionSpec {
  const char* name;
  bool takesValue;
  void (*apply)(Options& o, const std::string& value);
};

// Accepts the text only if from_chars consumes all of it, so "12x", " 12", "+12" and an empty text
// are refused. Callers cast the result to narrower types and rely on lo and hi to make it fit.
int64_t wholeNumber(const std::string& text, int64_t lo, int64_t hi, const char* what) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
    throw UsageError(std::string(what) + " needs a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not '" + text + "'");
  return v;
}

double realNumber(const std::string& text, const char* what) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan", which the finite test turns away.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw UsageError(std::string(what) + " needs a number, not '" + text + "'");
  return v;
}

// Keeps empty parts, so "1,,3" gives "1", "" and "3", and the number parsers then refuse the gap.
// An empty text gives one empty part.
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (;;) {
    std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next - at));
    if (next == std::string::npos) return parts;
    at = next + 1;
  }
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be; hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The names must equal those in the callers' allowed lists. An option given twice runs apply
// twice, and for the plain assignments the last value stands.
const OptionSpec kSpecs[] = {
    {"channel", true, [](Options& o, const std::string& v) { o.channels = parseChannels(v); }},
    {"block", true, [](Options& o, const std::string& v) { o.block = parseBlock(v); }},
    {"format", true, [](Options& o, const std::string& v) { o.format = lower(v); }},
    {"out", true, [](Options& o, const std::string& v) { o.out = v; }},
    {"summary", true, [](Options& o, const std::string& v) { o.summary = v; }},
    {"screen", true, [](Options& o, const std::string& v) { o.screen = lower(v); }},
    {"what", true, [](Options& o, const std::string& v) { o.what = parseAnalyses(v); }},
    {"segment-length", true,
     [](Options& o, const std::string& v) { o.overrides.segmentLengthChoice = parseSegmentLength(v); }},
    {"segment-step", true,
     [](Options& o, const std::string& v) {
       o.overrides.segmentStep = static_cast<int16_t>(wholeNumber(v, 1, 32767, "--segment-step"));
     }},
    {"averaging", true,
     [](Options& o, const std::string& v) {
       const std::string s = lower(v);
       if (s != "on" && s != "off") throw UsageError("--averaging needs on or off, not '" + v + "'");
       o.overrides.averaged = s == "on" ? 1 : 0;
     }},
    {"window", true, [](Options& o, const std::string& v) { o.overrides.window = parseWindow(v); }},
    {"bars", true,
     [](Options& o, const std::string& v) {
       o.overrides.histogramBars = static_cast<int16_t>(wholeNumber(v, 10, 1024, "--bars"));
     }},
    {"divisions", true,
     [](Options& o, const std::string& v) {
       o.overrides.stationarityDivisions = static_cast<int16_t>(wholeNumber(v, 2, 99, "--divisions"));
     }},
    {"grid", true, [](Options& o, const std::string& v) { parseGrid(v, o.overrides); }},
    {"ignored-range", true,
     [](Options& o, const std::string& v) {
       const double r = realNumber(v, "--ignored-range");
       if (r < 0) throw UsageError("--ignored-range cannot be negative");
       o.overrides.ignoredRange = r;
     }},
    {"pool-mib", true,
     [](Options&, const std::string& v) {
       // Takes effect at once instead of going through Options, so it holds even if a later
       // argument throws.
       if (!setPoolMiB(v)) throw UsageError("--pool-mib needs a whole number of MiB from 1 to 2048");
     }},
    {"help", false, [](Options& o, const std::string&) { o.help = true; }},
};

}  // namespace

// "all" gives an empty list, but only when it stands alone: "1,all" fails as a number. Repeated
// channels are kept, so "2,2" lists channel 2 twice.
std::vector<int> parseChannels(const std::string& text) {
  if (lower(text) == "all") return {};
  std::vector<int> channels;
  for (const std::string& part : splitAt(text, ','))
    channels.push_back(static_cast<int>(wholeNumber(part, 1, kMaxAdChannels, "--channel")));
  return channels;
}

std::pair<int32_t, int32_t> parseBlock(const std::string& text) {
  const std::vector<std::string> parts = splitAt(text, ':');
  if (parts.size() != 2) throw UsageError("--block needs FROM:TO (sample numbers from 0), not '" + text + "'");
  const auto from = static_cast<int32_t>(wholeNumber(parts[0], 0, INT32_MAX, "--block FROM"));
  const auto to = static_cast<int32_t>(wholeNumber(parts[1], 0, INT32_MAX, "--block TO"));
  // Both ends count, so "5:5" is a valid block of one sample.
  if (to < from) throw UsageError("--block: TO lies before FROM");
  return {from, to};
}

std::vector<Analysis> parseAnalyses(const std::string& text) {
  std::vector<Analysis> list;
  for (const std::string& part : splitAt(lower(text), ',')) {
    // "all" overrides the names before it and ends the parse, so whatever follows it is not
    // checked.
    if (part == "all") return {};
    const auto a = analysisNamed(part);
    if (!a)
      throw UsageError("--what: unknown analysis '" + part +
                       "' (spectrum, statistics, stationarity, histogram, rainflow, fatigue or all)");
    if (std::find(list.begin(), list.end(), *a) == list.end()) list.push_back(*a);
  }
  return list;
}

int16_t parseSegmentLength(const std::string& text) {
  if (lower(text) == "auto") return 1;
  // Choice 2 stands for 1 << 8 = 256 and choice 6 for 1 << 12 = 4096. The comparison is by text,
  // so "0256" is refused.
  for (int16_t choice = 2; choice <= 6; ++choice)
    if (text == std::to_string(1 << (choice + 6))) return choice;
  throw UsageError("--segment-length needs 256, 512, 1024, 2048, 4096 or auto, not '" + text + "'");
}

int16_t parseWindow(const std::string& text) {
  const std::string name = lower(text);
  for (std::size_t i = 0; i < kWindowNamesEnglish.size(); ++i)
    if (name == kWindowNamesEnglish[i] || name == std::to_string(i)) return static_cast<int16_t>(i);
  // The common short name for the window listed as "hanning", number 2.
  if (name == "hann") return 2;
  std::string names;
  for (auto n : kWindowNamesEnglish) names += std::string(names.empty() ? "" : ", ") + std::string(n);
  throw UsageError("--window needs one of " + names + " (or its number 0..10), not '" + text + "'");
}

void parseGrid(const std::string& text, Overrides& o) {
  if (lower(text) == "auto") {
    // Any level count below 10 means an automatic grid, which is why explicit levels start at 10.
    o.gridLevels = 0;
    return;
  }
  const std::vector<std::string> parts = splitAt(text, ':');
  if (parts.size() != 3) throw UsageError("--grid needs auto or LEVELS:LOW:HIGH, not '" + text + "'");
  o.gridLevels = static_cast<int16_t>(wholeNumber(parts[0], 10, 128, "--grid LEVELS"));
  o.gridLow = realNumber(parts[1], "--grid LOW");
  o.gridHigh = realNumber(parts[2], "--grid HIGH");
  // Only equal limits are refused; a LOW above HIGH is passed on as typed.
  if (*o.gridLow == *o.gridHigh) throw UsageError("--grid: LOW and HIGH must differ");
}

Options parseOptions(int argc, char** argv, const std::vector<std::string>& allowed) {
  std::vector<option> longOptions;
  std::vector<const OptionSpec*> specs;
  for (const OptionSpec& s : kSpecs)
    if (std::find(allowed.begin(), allowed.end(), s.name) != allowed.end()) {
      // The code is 1000 plus the position the spec is about to take in specs. Starting at 1000
      // keeps it clear of the characters ':' and '?' that getopt returns for errors.
      longOptions.push_back({s.name, s.takesValue ? required_argument : no_argument, nullptr,
                             static_cast<int>(1000 + specs.size())});
      specs.push_back(&s);
    }
  // getopt_long finds the end of the table by this all-zero entry.
  longOptions.push_back({nullptr, 0, nullptr, 0});
  Options o;
  // Keeps getopt from printing its own messages; errors are reported through UsageError.
  opterr = 0;
  optind = 0;  // a fresh scan: GNU getopt starts over at 0
  int c;
  // Options and task names may come in any order; "--" ends the options.
  while ((c = getopt_long(argc, argv, ":", longOptions.data(), nullptr)) != -1) {
    // The leading ":" in the short option string makes a missing value come back as ':' instead of
    // '?', so the two errors can be told apart.
    if (c == ':' || c == '?') {
      const std::string arg = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
      throw UsageError(c == ':' ? "option '" + arg + "' needs a value" : "unknown option '" + arg + "'");
    }
    // optarg is null for an option without a value, such as help, and a std::string must not be
    // built from null.
    specs[static_cast<std::size_t>(c - 1000)]->apply(o, optarg ? optarg : "");
  }
  // By now getopt has moved the non-option arguments to the end of argv, so the task names start
  // at optind, in the order typed.
  for (int i = optind; i < argc; ++i) o.tasks.emplace_back(argv[i]);
  return o;
}

}  // namespace merak::cli
