#include "task/task_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"
#include "shell/services.h"
#include "task/task.h"
#include "task/output_device.h"
#include "task/task_config_file.h"
#include "task/task_settings.h"
#include "ui/clock_sync.h"
#include "ui/io_error_text.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"

namespace merak {

namespace {

using namespace plat::io;

// Files written beside their final names and put in place together. Until commit, nothing
// that was there before is touched; whatever is left uncommitted is removed.
class FileReplacement {
 public:
  ~FileReplacement() {
    for (auto& f : files_) {
      if (!f.temp.empty()) ::unlink(f.temp.c_str());
      if (f.watch >= 0) ::close(f.watch);
    }
  }

  // Opens a temporary file for `name`; error as the open gives it.
  int create(const std::string& name, plat::BlockFile& file) {
    std::string onDisk;
    if (int e = plat::linuxName(name, &onDisk)) return e;
    std::string target = plat::resolveForCreate(onDisk);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      // The old file stays as long as it cannot be replaced the way a rewrite would.
      if (!S_ISREG(st.st_mode)) return kAccessDenied;
      if (::access(target.c_str(), W_OK) != 0) return plat::ioCodeFromErrno(errno, plat::IoDirection::output);
    }
    plat::PathParts parts = plat::splitPath(target);
    std::string temp;
    for (int attempt = 0;; ++attempt) {
      temp = parts.dir + ".~" + parts.name + parts.ext + "." + std::to_string(::getpid()) + "." +
             std::to_string(counter_++);
      if (::lstat(temp.c_str(), &st) != 0) break;
      if (attempt > 100) return kAccessDenied;
    }
    if (int e = file.rewrite(temp, plat::Target::plainFile)) return e;
    files_.push_back({temp, target, ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)});
    return kOk;
  }

  // Lets the disk take what the newest file holds so far while the rest is written, so the
  // sync at commit finds little left to do. Only a hint: the sync still decides.
  void startWriteback() {
    if (files_.empty() || files_.back().watch < 0) return;
    ::sync_file_range(files_.back().watch, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  // Every file onto its disk, then renamed into place in the order they were created.
  int commit() {
    for (auto& f : files_)
      if (int e = plat::syncToDisk(f.temp)) return e;
    for (auto& f : files_) {
      if (::rename(f.temp.c_str(), f.target.c_str()) != 0)
        return plat::ioCodeFromErrno(errno, plat::IoDirection::output);
      f.temp.clear();
    }
    if (!files_.empty()) plat::syncToDisk(plat::splitPath(files_.front().target).dir + ".");
    for (auto& f : files_)
      if (f.watch >= 0) ::close(f.watch);
    files_.clear();
    return kOk;
  }

 private:
  struct Entry {
    std::string temp, target;
    int watch = -1;
  };
  std::vector<Entry> files_;
  inline static unsigned counter_ = 0;
};

uint16_t swapBytes(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

// The samples as little-endian words, whatever the machine's order.
[[maybe_unused]] void toLittleEndian(std::span<const int16_t> in, std::vector<int16_t>& out) {
  out.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<int16_t>(swapBytes(static_cast<uint16_t>(in[i])));
}

[[maybe_unused]] void fromLittleEndian(std::span<int16_t> s) {
  for (auto& v : s) v = static_cast<int16_t>(swapBytes(static_cast<uint16_t>(v)));
}

// Directory and base name of a task path; an empty directory means taskDir.
int splitTaskPath(const std::string& path, std::string& dir, std::string& name) {
  plat::PathParts p = plat::splitPath(path);
  dir = p.dir.empty() ? std::string(task.taskDir) : p.dir;
  name = p.name;
  return name.empty() ? kBadFileName : kOk;
}

void newLine() {
  int y = whereY();
  int height = textWindow().y2 - textWindow().y1 + 1;
  gotoXY(1, std::min(y + 1, height));
}

// Samples written between two writeback hints: a few megabytes, so the disk starts early.
constexpr int64_t kWritebackSamples = 2 * 1024 * 1024;

int writeDataFile(FileReplacement& files, const std::string& name) {
  plat::BlockFile f;
  if (int e = files.create(name, f)) return e;
  int error = 0;
  int64_t pending = 0;
  for (int k = 1; k <= task.adChannelCount && error == 0; ++k) {
    writeSamples(f, channelSamples(k), task.sampleCount, 0, error);
    pending += task.sampleCount;
    if (pending >= kWritebackSamples) {
      files.startWriteback();
      pending = 0;
    }
  }
  int closed = f.close();
  return error ? error : closed;
}

int writeExcitationFile(FileReplacement& files, const std::string& name) {
  plat::BlockFile f;
  if (int e = files.create(name, f)) return e;
  int error = 0;
  for (int i = 1 - task.daChannelCount; i <= 0 && error == 0; ++i)
    writeSamples(f, channelSamples(i), task.channelTable[i].definedCount, 0, error);
  int closed = f.close();
  return error ? error : closed;
}

int writeConfigurationFile(FileReplacement& files, const std::string& name) {
  TaskConfiguration c = captureTaskConfiguration();
  std::ostringstream record;
  ConfigText out;
  out.out = &record;
  if (int e = converterConfigSection(out, configOp::writeTaskSection)) return e;
  std::istringstream lines(record.str());
  for (std::string l; std::getline(lines, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    c.driverRecord.push_back(l);
  }
  std::string text = formatTaskConfiguration(c);
  plat::BlockFile f;
  if (int e = files.create(name, f)) return e;
  int error = f.write(text.data(), text.size());
  int closed = f.close();
  return error ? error : closed;
}

int readWholeConfiguration(const std::string& name, std::string& text) {
  plat::BlockFile f;
  if (int e = f.openRead(name, plat::Target::plainFile)) return e;
  uint64_t size = 0;
  int error = f.size(&size);
  if (error == 0) {
    text.resize(static_cast<size_t>(std::min(size, kMaxConfigurationBytes)));
    size_t got = 0;
    error = f.read(text.data(), text.size(), &got);
    text.resize(got);
  }
  int closed = f.close();
  return error ? error : closed;
}

void showTimed(const std::string& text) { timedBox(text, attr::error, 3); }

// Samples per read of the measured data: small enough to stay in the core's cache for the scan.
constexpr size_t kScanPiece = 64 * 1024;

struct Extremes {
  int16_t lo = std::numeric_limits<int16_t>::max(), hi = std::numeric_limits<int16_t>::min();
  bool any = false;
  void add(std::span<const int16_t> s) {
    int16_t l = lo, h = hi;
    for (int16_t v : s) {
      l = std::min(l, v);
      h = std::max(h, v);
    }
    lo = l;
    hi = h;
    any = any || !s.empty();
  }
};

// The measured data of the file: N samples per channel, of which sampleCount are taken.
int readMeasuredData(const std::string& name, int64_t n, std::vector<Extremes>& extremes) {
  plat::BlockFile f;
  if (f.openRead(name, plat::Target::plainFile) != kOk) {
    showTimed("Neni dostupny soubor DAT pro merene kanaly.");
    return kOk;
  }
  task.sampleCount = static_cast<int32_t>(std::min<int64_t>(n, task.maxSamplesPerChannel));
  if (task.sampleCount < n)
    showTimed("Neni dostatek pameti, cte se pouze " + intText(task.sampleCount, 1) + " vz/kan");
  int error = 0;
  extremes.assign(static_cast<size_t>(std::max<int>(task.adChannelCount, 0)), {});
  for (int k = 1; k <= task.adChannelCount && error == 0; ++k) {
    error = f.seek(static_cast<uint64_t>(k - 1) * static_cast<uint64_t>(n) * 2u);
    auto samples = channelSamples(k);
    auto run = samples.first(
        std::min<size_t>(samples.size(), static_cast<size_t>(std::max(task.sampleCount, 0))));
    // Each piece is scanned while it is still in the cache, instead of a second pass over
    // the whole pool from memory.
    auto& ex = extremes[static_cast<size_t>(k - 1)];
    for (size_t done = 0; done < run.size() && error == 0; done += kScanPiece) {
      auto piece = run.subspan(done, std::min(kScanPiece, run.size() - done));
      readSamples(f, piece, static_cast<int64_t>(piece.size()), 0, error);
      if (error == 0) ex.add(piece);
    }
  }
  int closed = f.close();
  return error ? error : closed;  // a short file is an error, whatever the close says
}

int readExcitationData(const std::string& name, int fileChannels) {
  plat::BlockFile f;
  if (f.openRead(name, plat::Target::plainFile) != kOk) {
    showTimed("Neni dostupny soubor DBT pro budici kanaly.");
    return kOk;
  }
  int error = 0;
  for (int j = 0; j < task.daChannelCount; ++j) {
    int i = 1 - task.daChannelCount + j;
    if (j >= fileChannels) {
      task.channelTable[i].definedCount = 1;
      continue;
    }
    if (error == 0) readSamples(f, channelSamples(i), task.channelTable[i].definedCount, 0, error);
  }
  int closed = f.close();
  if (error) errorBox("Kriticka chyba v souboru dat pro budici kanaly");
  return error ? error : closed;
}

}  // namespace

std::string seriesTaskName(const std::string& name, int n) {
  return name.substr(0, std::min<size_t>(name.size(), 5)) + decDigits(n, 3);
}

void writeSamples(plat::BlockFile& file, std::span<const int16_t> samples, int64_t count,
                  int64_t first, int& error) {
  error = kOk;
  if (first < 0 || count <= 0 || first >= static_cast<int64_t>(samples.size())) return;
  count = std::min<int64_t>(count, static_cast<int64_t>(samples.size()) - first);
  auto run = samples.subspan(static_cast<size_t>(first), static_cast<size_t>(count));
  if constexpr (std::endian::native == std::endian::little) {
    // The pool's words are the file's bytes: one transfer, no copy.
    error = file.write(run.data(), run.size_bytes());
  } else {
    std::vector<int16_t> swapped;
    for (size_t done = 0; done < run.size() && error == kOk; done += kSamplesPerPiece) {
      auto piece = run.subspan(done, std::min<size_t>(kSamplesPerPiece, run.size() - done));
      toLittleEndian(piece, swapped);
      error = file.write(swapped.data(), piece.size_bytes());
    }
  }
}

void readSamples(plat::BlockFile& file, std::span<int16_t> samples, int64_t count, int64_t first,
                 int& error) {
  error = kOk;
  if (first < 0 || count <= 0 || first >= static_cast<int64_t>(samples.size())) return;
  count = std::min<int64_t>(count, static_cast<int64_t>(samples.size()) - first);
  auto run = samples.subspan(static_cast<size_t>(first), static_cast<size_t>(count));
  size_t got = 0;
  error = file.read(run.data(), run.size_bytes(), &got);
  if (error == kOk && got < run.size_bytes()) error = kReadError;
  if constexpr (std::endian::native != std::endian::little) fromLittleEndian(run.first(got / 2));
}

void saveTaskComplete(const std::string& path, int seriesNumber, int& error) {
  syncClock();
  std::string dir, name;
  error = splitTaskPath(path, dir, name);
  if (error) return;
  if (seriesNumber >= 0 && seriesNumber < 1000) {
    name = seriesTaskName(name, seriesNumber);
    writeText("KOMPLET: " + dir + name);
  }
  FileReplacement files;
  std::string base = dir + name;
  error = writeConfigurationFile(files, base + ".CFG");
  if (!error && task.sampleCount > 0) error = writeDataFile(files, base + ".DAT");
  if (!error && task.daChannelCount > 0) error = writeExcitationFile(files, base + ".DBT");
  if (!error) error = files.commit();
  if (error) return;
  task.taskDir = dir;
  task.taskFileName = name;
  task.taskModified = false;
}

void readTaskComplete(const std::string& path, int& error, ConfigurationReport* reportOut) {
  std::string dir, name;
  error = splitTaskPath(path, dir, name);
  if (error) return;
  std::string base = dir + name;
  std::string text;
  error = readWholeConfiguration(base + ".CFG", text);
  if (error) return;

  TaskConfiguration c = captureTaskConfiguration();
  TaskConfiguration before = c;
  ConfigurationReport report;
  error = parseTaskConfiguration(text, task.daChannelCount, c, report);
  if (error) return;
  if (reportOut) {
    *reportOut = report;
    reportOut->declaredSamples = c.sampleCount;
  } else {
    if (report.adCountDiffers) errorBox("Nelze nacist vsechny AD kanaly zdrojove konfigurace");
    if (report.daCountDiffers) errorBox("Nesouhlasi pocet budicich kanalu zdrojove konfigurace");
  }

  // From here the task changes; a failure gives the initial task, never a half-read one.
  auto fail = [&](int code) {
    applyTaskConfiguration(before);
    initialiseTask();
    error = code;
  };
  applyTaskConfiguration(c);
  if (c.hasDriverRecord) {
    std::string body;
    for (const auto& l : c.driverRecord) body += l + "\n";
    std::istringstream record(body);
    ConfigText in;
    in.in = &record;
    if (int e = converterConfigSection(in, configOp::readTaskSection)) return fail(e);
  }
  layoutSampleStore();
  if (task.memoryTooSmall) {
    errorBox("Mala pamet - nelze nastavit podle konfigurace.");
    return fail(kBadFileName);
  }
  task.taskModified = false;
  task.taskDir = dir;
  task.taskFileName = name;

  if (c.sampleCount > 0) {
    std::vector<Extremes> extremes;
    if (int e = readMeasuredData(base + ".DAT", c.sampleCount, extremes)) return fail(e);
    task.blockStart = c.blockStart;
    task.blockEnd = c.blockEnd;
    if (task.blockEnd == 0) task.blockEnd = task.sampleCount - 1;
    selectViewChannel(task.currentChannel >= 1 ? task.currentChannel : 1);
    if (task.sampleCount > 0) {
      task.dataValid = 1;
      // The extremes came with the reading; the view ends on the last channel as a scan leaves it.
      for (int k = 1; k <= task.adChannelCount; ++k) {
        const Extremes& ex = extremes[static_cast<size_t>(k - 1)];
        if (!ex.any) continue;
        task.channelTable[k].dataMax = ex.hi;
        task.channelTable[k].dataMin = ex.lo;
      }
      if (task.adChannelCount >= 1) selectViewChannel(task.adChannelCount);
    }
  }
  if (c.daChannelCount > 0 && task.daChannelCount > 0)
    if (int e = readExcitationData(base + ".DBT", c.daRecordsRead)) return fail(e);
  if (task.dataValid < 1) layoutSampleStore();
  // The protocol file named by a task file is confirmed before anything is appended to it.
  if (!c.protocolDevice.empty()) protocolDeviceFromFile();
}

void saveSeriesData(const std::string& path, int seriesNumber, int& error) {
  if (seriesNumber < 0 || seriesNumber > 999) {
    error = -1;
    return;
  }
  syncClock();
  plat::PathParts p = plat::splitPath(path);
  // Series names come from task files too: they stay in the task's directory.
  std::string dir = p.dir.starts_with("/") ? p.dir : std::string(task.taskDir) + p.dir;
  std::string file = dir + p.name + "." + decDigits(seriesNumber, 3);
  writeText("DATA: " + file);
  error = p.name.empty() ? kBadFileName : kOk;
  if (!error) {
    FileReplacement files;
    error = writeDataFile(files, file);
    if (!error) error = files.commit();
  }
  if (!error) {
    writeText(" - O.K.");
    newLine();
  } else {
    showIoError(error);
    writeText(" - Error");
    newLine();
  }
}

}  // namespace merak
