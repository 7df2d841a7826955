/*
 * Describes each task without analysing it: its data, block and channels, as text or JSON.
 * infoNode collects everything in one document, from which the JSON is written directly and
 * infoText makes the readable lines. Both read the global task too, so they have to run before the
 * next load. A task that fails to load is reported and skipped.
 */
#include <cstdio>

#include "cli/eval_command.h"
#include "cli/failures.h"
#include "cli/result_formats.h"
#include "cli/task_session.h"
#include "platform/cp437.h"
#include "task/task.h"

namespace merak::cli {
namespace {

// The physical range of the samples the channel holds (as the reading scanned them).
std::pair<double, double> channelRange(int ch) {
  // The conversion may turn the order round. If dataMin gives 2.0 and dataMax gives -4.0, the pair
  // returned is -4.0, 2.0, so that the first is the lower one.
  const ChannelRecord& r = task.channelTable[ch];
  double a = levelToPhysical(ch, r.dataMin), b = levelToPhysical(ch, r.dataMax);
  return a <= b ? std::pair{a, b} : std::pair{b, a};
}

// Takes the file and name from t and the rest from the global task, so t must be the task loaded
// last.
Node infoNode(const TaskFile& t) {
  Node doc = Node::object();
  doc.add("schema", Node::text("merak-info"));
  doc.add("version", Node::integer(kSchemaVersion));
  Node about = taskNode(t);
  // A rate of zero gives a duration of 0 instead of a division by zero; 5000 samples at 1000 Hz
  // give 5 s.
  about.add("duration", Node::number(task.sampleRate > 0 ? task.sampleCount / task.sampleRate : 0.0));
  doc.add("task", std::move(about));
  // add returns a reference to the new member inside doc, and the block is filled through it
  // before doc gets its next member.
  Node& block = doc.add("block", Node::object());
  block.add("from", Node::integer(task.blockStart));
  block.add("to", Node::integer(task.blockEnd));
  Node& channels = doc.add("channels", Node::array());
  for (int ch = 1; ch <= task.adChannelCount; ++ch) {
    const ChannelRecord& r = task.channelTable[ch];
    Node c = Node::object();
    c.add("channel", Node::integer(ch));
    c.add("name", Node::text(r.name));
    c.add("unit", Node::text(r.unit));
    Node& remarks = c.add("remarks", Node::array());
    for (const auto* s : {&r.remark1, &r.remark2, &r.remark3}) remarks.push(Node::text(*s));
    c.add("zero_level", Node::integer(r.zeroLevel));
    c.add("sensitivity", Node::number(r.sensitivity));
    const auto [lo, hi] = channelRange(ch);
    c.add("min", Node::number(lo));
    c.add("max", Node::number(hi));
    channels.push(std::move(c));
  }
  return doc;
}

std::string num(double v) { return shortestNumber(v); }
// Titles, remarks, names and units are held in code page 437, so they are converted for the text
// output.
std::string shown(const Node& n) { return plat::cp437ToUtf8(n.textValue()); }

// Dereferences what find returns without a check, so doc has to come from infoNode, which adds
// every member named here. Renaming or dropping one there needs the same change here.
std::string infoText(const Node& doc) {
  const Node& t = *doc.find("task");
  std::string s = "task:     " + t.find("name")->textValue() + "  (" + t.find("file")->textValue() + ")\n";
  s += "title:    " + shown(*t.find("title")) + "\n";
  // Empty remarks get no line here, though the JSON keeps them in place.
  for (const Node& r : t.find("remarks")->items())
    if (!r.textValue().empty()) s += "remark:   " + shown(r) + "\n";
  s += "rate:     " + num(task.sampleRate) + " Hz\n";
  s += "length:   " + std::to_string(task.sampleCount) + " samples per channel, " + num(t.find("duration")->numberValue()) +
       " s\n";
  s += "block:    " + std::to_string(task.blockStart) + ".." + std::to_string(task.blockEnd) + "\n";
  s += "channels: " + std::to_string(task.adChannelCount) + "\n";
  for (const Node& c : doc.find("channels")->items())
    s += "  " + c.find("channel")->csvField() + "  " + shown(*c.find("name")) + "  [" + shown(*c.find("unit")) + "]  " + c.find("min")->csvField() + " .. " + c.find("max")->csvField() + "\n";
  return s;
}

}  // namespace

int runInfo(const Options& o) {
  Failures failures("info");
  const std::string format = o.format.empty() ? "text" : o.format;
  if (format != "text" && format != "json") throw UsageError("--format needs text or json");
  if (o.tasks.empty()) throw UsageError("no TASK given");
  if (!prepareSubcommand(o.out, failures)) return 1;
  for (const std::string& argument : o.tasks) {
    TaskFile t;
    if (std::string e = loadTask(argument, t); !e.empty()) {
      failures.report(argument, e);
      continue;
    }
    const Node doc = infoNode(t);
    const std::string text = format == "json" ? doc.json() + "\n" : infoText(doc);
    // Without --out the path stays empty and the texts of all tasks follow one another on standard
    // output.
    const std::string path = o.out.empty() ? "" : outputPath(o.out, t.name, format == "json" ? "info.json" : "info.txt");
    if (std::string e = writeOutput(path, text); !e.empty()) failures.report(argument, e);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failures.report("standard output", "cannot write");
  return failures.exitCode();
}

}  // namespace merak::cli
