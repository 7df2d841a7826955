/*
 * Turns the result nodes of the analyses into JSON documents, CSV tables and the lines of the
 * summary. JSON takes the nodes as they are, while CSV goes through a table that gives each
 * analysis its columns, the member holding its rows and a function that picks the values. The
 * summary takes a few values from several analyses and puts them on one line per channel. Values
 * that are missing become empty fields, so the columns stay in place. The task's own data come
 * from the global task, which must still be the one the results belong to.
 */
#include "cli/result_formats.h"

#include <initializer_list>

#include "task/conventions.h"
#include "task/task.h"

namespace merak::cli {
namespace {

// Adds no quotes, so a field that holds a comma has to arrive already quoted.
std::string join(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += fields[i];
  }
  return line + "\n";
}

// A missing member gives an empty field, which keeps the later columns in place.
std::string field(const Node& n, const char* key) {
  const Node* v = n.find(key);
  return v ? v->csvField() : "";
}

std::string item(const Node& row, std::size_t i) { return i < row.items().size() ? row.items()[i].csvField() : ""; }

// The header: task and channel, the analysis's columns, error.
std::string headerOf(std::initializer_list<const char*> columns) {
  std::vector<std::string> f{"task", "channel"};
  for (const char* c : columns) f.emplace_back(c);
  f.emplace_back("error");
  return join(f);
}

// A row: task and channel, the values, and the channel's error (empty when there is none).
std::string rowOf(const std::string& taskLabel, const Node& ch, std::vector<std::string> values) {
  // The values have to match the columns given to headerOf in number and order; nothing here
  // checks it.
  std::vector<std::string> f{csvPath(taskLabel), field(ch, "channel")};
  for (auto& v : values) f.push_back(std::move(v));
  f.push_back(field(ch, "error"));
  return join(f);
}

struct Table {
  std::initializer_list<const char*> columns;
  const char* rows;  // the member holding one row per item, nullptr for one row per channel
  // The values of one row from the channel node and its item.
  std::vector<std::string> (*values)(const Node& ch, const Node& item, std::size_t index);
};

// Indexed by the value of Analysis, so the entries have to stand in the order of its enumerators.
// A new analysis needs its entry at the same position.
const Table kTables[] = {
    // spectrum
    {{"line", "frequency", "value", "value_unit"}, "lines",
     [](const Node& ch, const Node& it, std::size_t k) {
       // Lines are numbered from 0, the mean. The unit belongs to the whole channel and is
       // repeated in each row.
       return std::vector<std::string>{std::to_string(k), item(it, 0), item(it, 1), field(ch, "value_unit")};
     }},
    // statistics
    {{"name", "unit", "from", "to", "sample_count", "sample_rate", "mean", "rms", "std", "variance", "skewness",
      "kurtosis", "min", "max", "range"},
     nullptr,
     [](const Node& ch, const Node&, std::size_t) {
       std::vector<std::string> v;
       // The same names in the same order as the columns above; a change in one list needs the
       // same change in the other.
       for (const char* k : {"name", "unit", "from", "to", "sample_count", "sample_rate", "mean", "rms", "std",
                             "variance", "skewness", "kurtosis", "min", "max", "range"})
         v.push_back(field(ch, k));
       return v;
     }},
    // stationarity
    {{"interval", "from", "to", "mean", "std"}, "intervals",
     [](const Node&, const Node& it, std::size_t t) {
       // Intervals are numbered from 1, so item 0 gives "1"; spectrum lines and histogram classes
       // count from 0.
       return std::vector<std::string>{std::to_string(t + 1), field(it, "from"), field(it, "to"), field(it, "mean"),
                                       field(it, "std")};
     }},
    // histogram
    {{"class", "centre", "count"}, "classes",
     [](const Node&, const Node& it, std::size_t i) {
       return std::vector<std::string>{std::to_string(i), item(it, 0), item(it, 1)};
     }},
    // rainflow: the cells of the mean-amplitude table that hold cycles
    {{"mean", "amplitude", "count"}, "mean_amplitude_counts",
     [](const Node&, const Node& it, std::size_t) {
       return std::vector<std::string>{item(it, 0), item(it, 1), item(it, 2)};
     }},
    // fatigue
    {{"hypothesis", "damage", "life", "unlimited", "hypothesis_error"}, "hypotheses",
     [](const Node&, const Node& it, std::size_t) {
       // The error of a single hypothesis has its own column, since the last column, error, is
       // that of the whole channel.
       return std::vector<std::string>{field(it, "hypothesis"), field(it, "damage"), field(it, "life"),
                                       field(it, "unlimited"), field(it, "error")};
     }},
};

// The conventions the numbers follow, in the words the CSV tables carry too.
Convention conventionOf(Analysis a) {
  switch (a) {
    case Analysis::spectrum: return Convention::spectrum;
    case Analysis::histogram: return Convention::histogram;
    case Analysis::rainflow: return Convention::rainflow;
    case Analysis::fatigue: return Convention::fatigue;
    // Statistics comes here too, and so would an analysis added without a case of its own.
    default: return Convention::statistics;  // the stationarity test is statistics of subintervals
  }
}

}  // namespace

// Also the base of the info document, which adds the duration to it. Only file and name come from
// t.
Node taskNode(const TaskFile& t) {
  Node n = Node::object();
  n.add("file", Node::path(t.config));
  n.add("name", Node::path(t.name));
  n.add("title", Node::text(task.taskName));
  Node& remarks = n.add("remarks", Node::array());
  for (const auto& r : task.taskRemarks) remarks.push(Node::text(r));
  n.add("sample_rate", Node::number(task.sampleRate));
  n.add("sample_count", Node::integer(task.sampleCount));
  n.add("channel_count", Node::integer(task.adChannelCount));
  return n;
}

std::string jsonDocument(Analysis a, const TaskFile& t, const std::vector<Node>& channels) {
  Node doc = Node::object();
  doc.add("schema", Node::text("merak-eval"));
  doc.add("version", Node::integer(kSchemaVersion));
  doc.add("analysis", Node::text(analysisName(a)));
  doc.add("convention", Node::path(conventionText(conventionOf(a))));
  doc.add("task", taskNode(t));
  Node& list = doc.add("channels", Node::array());
  for (const Node& c : channels) list.push(c);
  return doc.json() + "\n";
}

// Gives one row per item, or one row per channel where the table names no rows member. A channel
// whose list is empty leaves no row at all.
std::string csvTable(Analysis a, const TaskFile& t, const std::vector<Node>& channels, bool header) {
  const Table& table = kTables[static_cast<std::size_t>(a)];
  std::string out = header ? headerOf(table.columns) : "";
  const Node none;
  for (const Node& ch : channels) {
    const Node* rows = table.rows ? ch.find(table.rows) : nullptr;
    if (table.rows && (!rows || ch.find("error"))) {
      // A failed channel still gets one row, with its values empty and the reason at the end. For
      // the histogram, with three columns, channel 2 of task T gives T,2,,,,reason.
      out += rowOf(t.name, ch, std::vector<std::string>(table.columns.size()));
      continue;
    }
    if (!table.rows) {
      // No check for an error is needed here: field leaves the missing values empty and rowOf adds
      // the error.
      out += rowOf(t.name, ch, table.values(ch, none, 0));
      continue;
    }
    for (std::size_t i = 0; i < rows->items().size(); ++i) out += rowOf(t.name, ch, table.values(ch, rows->items()[i], i));
  }
  return out;
}

namespace {

// Header and lines both run through this list, so the statistics columns cannot get out of step.
constexpr const char* kSummaryStatistics[] = {"mean", "rms", "std", "skewness", "kurtosis", "min", "max"};

// The largest line of the spectrum above line 0 (the mean): its frequency and value.
std::pair<std::string, std::string> spectrumPeak(const Node& s) {
  const Node* lines = s.find("lines");
  if (!lines) return {};
  const Node* best = nullptr;
  for (std::size_t k = 1; k < lines->items().size(); ++k) {
    const Node& l = lines->items()[k];
    if (!best || l.items()[1].numberValue() > best->items()[1].numberValue()) best = &l;
  }
  return best ? std::pair{item(*best, 0), item(*best, 1)} : std::pair<std::string, std::string>{};
}

}  // namespace

// Names 7 + 7 + 5 = 19 columns, and summaryLine has to push its fields in the same number and
// order.
std::string summaryHeader() {
  std::vector<std::string> f{"task", "file", "channel", "name", "unit", "sample_rate", "sample_count"};
  for (const char* k : kSummaryStatistics) f.emplace_back(k);
  for (const char* k : {"peak_frequency", "peak_value", "cycle_count", "damage", "life"}) f.emplace_back(k);
  return join(f);
}

std::string summaryLine(const TaskFile& t, int ch, const std::vector<std::pair<Analysis, Node>>& results) {
  // Gives nullptr both for an analysis that was not run and for one that failed, so either leaves
  // its columns empty. The summary therefore depends on the choice made with --what.
  auto result = [&](Analysis a) -> const Node* {
    for (const auto& [which, node] : results)
      if (which == a && !node.find("error")) return &node;
    return nullptr;
  };
  std::vector<std::string> f{csvPath(t.name), csvPath(t.config), std::to_string(ch), csvText(task.channelTable[ch].name),
                             csvText(task.channelTable[ch].unit)};
  // Rate and count are taken from the first result, whichever analysis it is, as they are wanted
  // even when statistics was not run.
  const Node* any = results.empty() ? nullptr : &results.front().second;
  f.push_back(any ? field(*any, "sample_rate") : "");
  f.push_back(any ? field(*any, "sample_count") : "");
  const Node* s = result(Analysis::statistics);
  for (const char* k : kSummaryStatistics) f.push_back(s ? field(*s, k) : "");
  const Node* sp = result(Analysis::spectrum);
  auto [pf, pv] = sp ? spectrumPeak(*sp) : std::pair<std::string, std::string>{};
  f.push_back(pf);
  f.push_back(pv);
  const Node* r = result(Analysis::rainflow);
  f.push_back(r ? field(*r, "cycle_count") : "");
  // Palmgren-Miner, the first hypothesis, stands for the fatigue results in the summary.
  const Node* fat = result(Analysis::fatigue);
  const Node* pm = fat && fat->find("hypotheses") ? &fat->find("hypotheses")->items().front() : nullptr;
  f.push_back(pm ? field(*pm, "damage") : "");
  f.push_back(pm ? field(*pm, "life") : "");
  return join(f);
}

}  // namespace merak::cli
