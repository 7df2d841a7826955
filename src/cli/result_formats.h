// The documents of `merak eval`: one JSON document or one CSV table per task and analysis, and
// the summary table of many tasks.
#pragma once

#include <string>
#include <vector>

#include "cli/analyses.h"
#include "cli/result_tree.h"
#include "cli/task_session.h"

namespace merak::cli {

// The version of the JSON documents; the README describes it.
inline constexpr int kSchemaVersion = 1;

// The task's part of every document: its file, name and title, rate and length.
Node taskNode(const TaskFile& t);

// {"schema":"merak-eval","version":1,"analysis":..,"task":{..},"channels":[..]} and a line end.
std::string jsonDocument(Analysis a, const TaskFile& t, const std::vector<Node>& channels);
// The header line (when asked for) and the rows of the analysis's table.
std::string csvTable(Analysis a, const TaskFile& t, const std::vector<Node>& channels, bool header);

// The summary: one row per task and channel, from the results of that channel.
std::string summaryHeader();
std::string summaryLine(const TaskFile& t, int ch, const std::vector<std::pair<Analysis, Node>>& results);

}  // namespace merak::cli
