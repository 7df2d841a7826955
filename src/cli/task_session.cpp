#include "cli/task_session.h"

#include <cstdio>

#include "platform/dos/dos_path.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "platform/keyboard.h"
#include "platform/key_script.h"
#include "platform/scripted_run.h"
#include "shell/services.h"
#include "task/task.h"
#include "task/task_config_file.h"
#include "task/task_files.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace merak::cli {
namespace {

// Nobody answers a message box here: it is taken away at once, and the reading code sees it as
// the user leaving it; what it said is in errorBoxRecord.
class NoAnswers final : public plat::InputFeeder {
 public:
  void starved() override { plat::keyboard().press(*plat::namedKey("Esc")); }
};

NoAnswers gNoAnswers;

bool hasCfgExtension(const std::string& ext) {
  return ext.size() == 4 && (ext[1] | 0x20) == 'c' && (ext[2] | 0x20) == 'f' && (ext[3] | 0x20) == 'g';
}

}  // namespace

std::string prepareHeadlessRun() {
  plat::resetPlatformForScript();
  plat::setInputFeeder(&gNoAnswers);
  resetScreenState();
  resetKeyState();
  bindIdleAcquisitionServices();
  task.daChannelCount = 0;
  if (!reserveSamplePool(static_cast<std::size_t>(poolMiB()) << 20))
    return "no memory for a sample pool of " + std::to_string(poolMiB()) + " MiB";
  initialiseTask();
  return "";
}

std::string ioReason(int code) {
  using namespace plat::io;
  switch (code) {
    case kBadFileName: return "bad file name";
    case kFileNotFound: return "no such file";
    case kPathNotFound: return "no such directory";
    case kAccessDenied: return "permission denied";
    case kReadError: return "the file ends early (damaged or cut)";
    case kDiskFull: return "disk full";
    case kBadNumber: return "not a task configuration (a malformed or missing number)";
    default: return "I/O error " + std::to_string(code);
  }
}

std::string loadTask(const std::string& argument, TaskFile& out) {
  out.argument = argument;
  std::string name;
  if (plat::linuxName(argument, &name) != 0) return "bad file name";
  plat::PathParts p = plat::splitPath(plat::expandPath(name));
  if (!hasCfgExtension(p.ext)) p.name += p.ext;
  out.config = plat::resolveExisting(p.dir + p.name + ".CFG");
  if (!plat::fileExists(out.config)) return "no such task file";
  const plat::PathParts found = plat::splitPath(out.config);
  out.name = found.name;

  resetErrorBoxRecord();
  initialiseTask();
  ConfigurationReport report;
  int error = 0;
  readTaskComplete(found.dir + found.name, error, &report);
  if (error != 0) {
    // A box said more than the code does (the memory too small for the task).
    const std::string said = errorBoxRecord().shown > 0 ? " (" + errorBoxRecord().lastText + ")" : "";
    return ioReason(error) + said;
  }
  // Excitation channels are not evaluated; channels that could not all be read are.
  if (report.adCountDiffers) return "not all measured channels of the configuration can be read";
  if (report.declaredSamples > 0 && (!haveData() || task.sampleCount <= 0))
    return "the data file " + found.name + ".DAT is missing";
  if (!haveData() || task.sampleCount <= 0) return "the task holds no measured samples";
  // The menus go on with the part that fits; a result of part of the record would be wrong.
  if (task.sampleCount < report.declaredSamples)
    return "the sample memory holds only " + std::to_string(task.sampleCount) + " of the " +
           std::to_string(report.declaredSamples) + " samples per channel (give a larger --pool-mib)";
  return "";
}

std::string writeBinaryOutput(const std::string& path, const std::string& bytes) {
  if (path.empty()) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return "cannot write standard output";
    return "";
  }
  const int code = plat::writeFileReplacing(
      path, [&](plat::BlockFile& f) { return f.write(bytes.data(), bytes.size()); }, plat::NameMatch::exact);
  return code == 0 ? "" : path + ": " + ioReason(code);
}

std::string writeOutput(const std::string& path, const std::string& text) { return writeBinaryOutput(path, text); }

std::string outputPath(const std::string& dir, const std::string& name, const std::string& suffix) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  return d + name + "." + suffix;
}

}  // namespace merak::cli
