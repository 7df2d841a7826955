// The work of a subcommand on task files: the program set up without a screen, a task read the
// way the menus read it, and the reasons of failures in words for standard error.
#pragma once

#include <cstdint>
#include <string>

namespace merak::cli {

// Headless display, virtual time, no card and the sample pool of --pool-mib. Reads and writes no
// settings file. "" or the reason it failed.
std::string prepareHeadlessRun();

struct TaskFile {
  std::string argument;  // as the user gave it
  std::string config;    // the configuration file found on disk
  std::string name;      // its base name, which names the output files
};

// Finds TASK (with or without the .CFG extension, the case of the names as the program's own
// lookup allows) and reads it into the task. "" or the reason it failed.
std::string loadTask(const std::string& argument, TaskFile& out);

// An I/O result code in words.
std::string ioReason(int code);

// Writes text to `path`, replacing an existing file only once the new one is complete ("" or the
// reason), or to standard output when path is empty.
std::string writeOutput(const std::string& path, const std::string& text);
std::string writeBinaryOutput(const std::string& path, const std::string& bytes);

// The output file DIR/NAME.SUFFIX.
std::string outputPath(const std::string& dir, const std::string& name, const std::string& suffix);

}  // namespace merak::cli
