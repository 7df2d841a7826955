#include "task/task_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "shell/services.h"
#include "task/task.h"
#include "task/output_device.h"
#include "task/data_fingerprint.h"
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

// The samples writeSamples and readSamples move for a count from the start.
std::span<const int16_t> leadingRun(std::span<const int16_t> samples, int64_t count) {
  return samples.first(static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(samples.size()))));
}

int writeDataFile(plat::FileReplacement& files, const std::string& name, DataFingerprint* fingerprint = nullptr) {
  plat::BlockFile f;
  if (int e = files.create(name, f)) return e;
  int error = 0;
  int64_t pending = 0;
  for (int k = 1; k <= task.adChannelCount && error == 0; ++k) {
    writeSamples(f, channelSamples(k), task.sampleCount, 0, error);
    if (fingerprint) fingerprint->add(leadingRun(channelSamples(k), task.sampleCount));
    pending += task.sampleCount;
    if (pending >= kWritebackSamples) {
      files.startWriteback();
      pending = 0;
    }
  }
  int closed = f.close();
  return error ? error : closed;
}

int writeExcitationFile(plat::FileReplacement& files, const std::string& name, DataFingerprint& fingerprint) {
  plat::BlockFile f;
  if (int e = files.create(name, f)) return e;
  int error = 0;
  for (int i = 1 - task.daChannelCount; i <= 0 && error == 0; ++i) {
    writeSamples(f, channelSamples(i), task.channelTable[i].definedCount, 0, error);
    fingerprint.add(leadingRun(channelSamples(i), task.channelTable[i].definedCount));
  }
  int closed = f.close();
  return error ? error : closed;
}

int writeConfigurationFile(plat::FileReplacement& files, const std::string& name, const DataStamp& stamp) {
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
  if (stamp.hasDat || stamp.hasDbt) text += dataStampLine(stamp);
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

// The task's files as the last save left them, completed if that save was cut short; an
// error when they cannot be brought together, with a box that says so.
int finishTaskReplacement(const std::string& base) {
  int error = plat::finishReplacement(base, {".CFG", ".DAT", ".DBT"});
  if (error) errorBox("Prerusene ukladani ulohy nelze dokoncit - soubory ulohy nejsou uplne");
  return error;
}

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

// A data file whose length or fingerprint is not what the configuration describes belongs to
// another save (or was put beside it by hand): its samples would land on the wrong channels.
int refuseForeignData(plat::BlockFile& f, const char* kind, const char* what) {
  f.close();
  errorBox(std::string("Soubor ") + kind + " nepatri k teto konfiguraci (nesouhlasi " + what + ")");
  return kReadError;
}

bool stampAgrees(uint64_t bytes, uint64_t value, const DataFingerprint& read) {
  return read.bytes() == bytes && read.value() == value;
}

// The measured data of the file: N samples per channel, of which sampleCount are taken. The
// file holds N samples of each channel the file's count or its sections name.
int readMeasuredData(const std::string& name, int64_t n, int fileChannels, const DataStamp& stamp,
                     std::vector<Extremes>& extremes) {
  plat::BlockFile f;
  if (f.openRead(name, plat::Target::plainFile) != kOk) {
    showTimed("Neni dostupny soubor DAT pro merene kanaly.");
    return kOk;
  }
  uint64_t size = 0;
  if (int e = f.size(&size)) return e;
  const uint64_t perChannel = static_cast<uint64_t>(n) * 2u;
  if (size != perChannel * static_cast<uint64_t>(std::max(fileChannels, 1)) &&
      size != perChannel * static_cast<uint64_t>(task.adChannelCount))
    return refuseForeignData(f, "DAT", "delka");
  task.sampleCount = static_cast<int32_t>(std::min<int64_t>(n, task.maxSamplesPerChannel));
  if (task.sampleCount < n)
    showTimed("Neni dostatek pameti, cte se pouze " + intText(task.sampleCount, 1) + " vz/kan");
  int error = 0;
  // The fingerprint is known only when the whole file is read.
  bool whole = stamp.hasDat && task.sampleCount == n && size == perChannel * static_cast<uint64_t>(task.adChannelCount);
  DataFingerprint fingerprint;
  extremes.assign(static_cast<size_t>(std::max<int>(task.adChannelCount, 0)), {});
  for (int k = 1; k <= task.adChannelCount && error == 0; ++k) {
    error = f.seek(static_cast<uint64_t>(k - 1) * static_cast<uint64_t>(n) * 2u);
    auto samples = channelSamples(k);
    auto run = samples.first(
        std::min<size_t>(samples.size(), static_cast<size_t>(std::max(task.sampleCount, 0))));
    // Each piece is scanned while it is still in the cache, instead of a second pass over
    // the whole pool from memory.
    auto& ex = extremes[static_cast<size_t>(k - 1)];
    whole = whole && static_cast<int64_t>(run.size()) == n;
    for (size_t done = 0; done < run.size() && error == 0; done += kScanPiece) {
      auto piece = run.subspan(done, std::min(kScanPiece, run.size() - done));
      readSamples(f, piece, static_cast<int64_t>(piece.size()), 0, error);
      if (error == 0) ex.add(piece);
      if (error == 0 && whole) fingerprint.add(piece);
    }
  }
  if (error == 0 && whole && !stampAgrees(stamp.datBytes, stamp.datValue, fingerprint))
    return refuseForeignData(f, "DAT", "obsah");
  int closed = f.close();
  return error ? error : closed;  // a short file is an error, whatever the close says
}

// The excitation data: the buffers of the file's DA channels one after the other. Only the
// channels whose records were read are known; when they are all of the file's, so is its length.
int readExcitationData(const std::string& name, int fileChannels, bool allRead, const DataStamp& stamp) {
  plat::BlockFile f;
  if (f.openRead(name, plat::Target::plainFile) != kOk) {
    showTimed("Neni dostupny soubor DBT pro budici kanaly.");
    return kOk;
  }
  uint64_t size = 0, known = 0;
  if (int e = f.size(&size)) return e;
  for (int j = 0; j < std::min<int>(task.daChannelCount, fileChannels); ++j)
    known += 2u * static_cast<uint64_t>(std::max(task.channelTable[1 - task.daChannelCount + j].definedCount, 0));
  // A short file shows as a failed read below.
  const bool whole = allRead && fileChannels <= task.daChannelCount;
  if (whole && size > known) return refuseForeignData(f, "DBT", "delka");
  DataFingerprint fingerprint;
  int error = 0;
  for (int j = 0; j < task.daChannelCount; ++j) {
    int i = 1 - task.daChannelCount + j;
    if (j >= fileChannels) {
      task.channelTable[i].definedCount = 1;
      continue;
    }
    if (error == 0) readSamples(f, channelSamples(i), task.channelTable[i].definedCount, 0, error);
    if (error == 0) fingerprint.add(leadingRun(channelSamples(i), task.channelTable[i].definedCount));
  }
  if (error == 0 && whole && stamp.hasDbt && !stampAgrees(stamp.dbtBytes, stamp.dbtValue, fingerprint))
    return refuseForeignData(f, "DBT", "obsah");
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
  std::string base = dir + name;
  // A save cut short before is completed first: its record would name files this one replaces.
  error = finishTaskReplacement(base);
  if (error) return;
  plat::FileReplacement files(base);
  // The data first: the configuration carries their fingerprints.
  DataFingerprint dat, dbt;
  if (task.sampleCount > 0) error = writeDataFile(files, base + ".DAT", &dat);
  if (!error && task.daChannelCount > 0) error = writeExcitationFile(files, base + ".DBT", dbt);
  const DataStamp stamp{task.sampleCount > 0, task.daChannelCount > 0, dat.bytes(), dat.value(), dbt.bytes(), dbt.value()};
  if (!error) error = writeConfigurationFile(files, base + ".CFG", stamp);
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
  error = finishTaskReplacement(base);
  if (error) return;
  std::string text;
  error = readWholeConfiguration(base + ".CFG", text);
  if (error) return;

  TaskConfiguration c = captureTaskConfiguration();
  TaskConfiguration before = c;
  const DataStamp stamp = findDataStamp(text);
  ConfigurationReport report;
  error = parseTaskConfiguration(text, task.daChannelCount, c, report);
  if (error) return;
  if (reportOut) {
    *reportOut = report;
    reportOut->declaredSamples = c.task.sampleCount;
  } else {
    if (report.adCountDiffers) errorBox("Nelze nacist vsechny AD kanaly zdrojove konfigurace");
    if (report.daCountDiffers) errorBox("Nesouhlasi pocet budicich kanalu zdrojove konfigurace");
    // Excitation channels the converter has no slot for would be gone from the next save.
    if (c.task.daChannelCount > task.daChannelCount &&
        askYesNo("Prevodnik ma mene budicich kanalu nez uloha. Nacist ulohu bez nich? [a/n]") != 'A') {
      error = -1;
      return;
    }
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

  if (c.task.sampleCount > 0) {
    std::vector<Extremes> extremes;
    if (int e = readMeasuredData(base + ".DAT", c.task.sampleCount, c.task.adChannelCount, stamp, extremes)) return fail(e);
    task.blockStart = c.task.blockStart;
    task.blockEnd = c.task.blockEnd;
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
  if (c.task.daChannelCount > 0 && task.daChannelCount > 0)
    if (int e = readExcitationData(base + ".DBT", c.daRecordsRead, c.daRecordsRead == c.task.daChannelCount, stamp)) return fail(e);
  if (task.dataValid < 1) layoutSampleStore();
  // The protocol file named by a task file is confirmed before anything is appended to it.
  if (!c.task.protocolDevice.empty()) protocolDeviceFromFile();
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
    plat::FileReplacement files;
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
