/*
 * Moves bare samples between the task's channels and data files. The two dialogs, exportData and
 * importData, ask for a name, call writeDataFile, readBinaryDataFile or readAsciiDataFile, and
 * show the error. The readers store samples and set task.sampleCount themselves; finishDataImport
 * must follow them, because the block, the valid flag and the extremes are worked out from that
 * count. The binary reader changes the task only after the whole read has succeeded, while the
 * ASCII reader counts each complete group as it goes.
 */
#include "task/data_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos/file_replace.h"
#include "platform/dos/devices.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"
#include "platform/language.h"
#include "task/task.h"
#include "task/task_files.h"
#include "ui/clock_sync.h"
#include "ui/directory_browser.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"

namespace merak {

namespace {

using namespace plat::io;

constexpr int kFieldWidth = 52;
constexpr size_t kPathLength = kTaskDirLength + kTaskFileNameLength;

// Ties the window to a scope, so each early return of a dialog closes it. A copy would close it a
// second time, hence no copying.
struct DialogWindow {
  explicit DialogWindow(const std::string& bottom) {
    openWindow(10, 5, 71, 9, true, attr::window, true, attr::window,
               " Adresar a jmeno souboru dat ", attr::window, bottom, attr::window);
  }
  ~DialogWindow() { closeWindow(); }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
};

// The name field of both dialogs; false unless left with Enter.
bool editName(std::string& text) {
  uint8_t key = 0;
  // The text is edited in place, even when Esc ends the editing. The dialogs therefore pass a copy
  // of the remembered name and store it back only after Enter.
  editLine(text, kFieldWidth, 2, 2, "", "\x0d\x1b", key, kPathLength);
  return key == key::enter;
}

// Writes one channel's whole range after the other, which gives the file its layout. The first
// error ends the loop.
int writeSamplesTo(plat::BlockFile& f, int64_t first, int64_t count) {
  int error = kOk;
  for (int k = 1; k <= task.adChannelCount && error == kOk; ++k)
    writeSamples(f, channelSamples(k), count, first, error);
  return error;
}

// Blank-separated tokens of a file read in pieces; ^Z ends the text as it does in text files.
class TokenReader {
 public:
  explicit TokenReader(plat::BlockFile& f) : file_(f) {}

  // The next token in *token; false at the end of the text (or on an error, in error()).
  bool next(plat::RealToken* token) {
    token->clear();
    for (;;) {
      // The token gathers its characters outside the buffer, so one that is cut by the end of a
      // piece simply goes on after the refill. A token ended by the end of the text is still
      // returned; the call after it gives false.
      if (pos_ == got_ && !fill()) return !token->empty();
      char c = buf_[pos_];
      if (c == '\x1a') {
        ended_ = true;
        // The buffer now counts as used up and ended_ keeps fill from reading on, so whatever
        // follows the ^Z stays unread.
        got_ = pos_;
        return !token->empty();
      }
      bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
      // The blank itself is left in place; the next call skips it as a leading one.
      if (blank && !token->empty()) return true;
      ++pos_;
      if (!blank) token->add(c);
    }
  }
  int error() const { return error_; }

 private:
  bool fill() {
    if (ended_ || error_) return false;
    size_t got = 0;
    error_ = file_.read(buf_.data(), buf_.size(), &got);
    pos_ = 0;
    got_ = error_ ? 0 : got;
    if (got_ == 0) ended_ = true;
    return got_ > 0;
  }

  plat::BlockFile& file_;
  std::vector<char> buf_ = std::vector<char>(1 << 16);
  size_t pos_ = 0, got_ = 0;
  bool ended_ = false;
  int error_ = kOk;
};

}  // namespace

std::string& rememberedDataFileName() {
  // Both dialogs and resetTaskDialogState work on this one string through the reference.
  static std::string name;
  return name;
}

int writeDataFile(const std::string& path, int mode) {
  int64_t first = 0, count = 0;
  exportSampleRange(mode == 1, first, count);
  // A file that exists is replaced only by a complete new one: written beside it, then renamed.
  return plat::writeFileReplacing(path, [&](plat::BlockFile& f) { return writeSamplesTo(f, first, count); });
}

int readBinaryDataFile(const std::string& path, int32_t start,
                       const std::function<void(int32_t)>& tooLittleRoom) {
  plat::BlockFile f;
  if (int e = f.openRead(path)) return e;
  uint64_t size = 0;
  int error = f.size(&size);
  // At least 1, because the file size is divided by it below.
  const int channels = std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels);
  // An odd rest falls away in the divisions: 1003 bytes for 2 channels give 501 bytes and then 250
  // samples each.
  const uint64_t perChannel = size / static_cast<uint64_t>(channels) / 2u;
  start = std::clamp<int32_t>(start, 0, std::max<int32_t>(task.maxSamplesPerChannel, 0));
  const int64_t room = std::max<int64_t>(int64_t{task.maxSamplesPerChannel} - start, 0);
  // With room for 1000 samples and start at 900, a file of 250 per channel gives n = 100, and that
  // is the number tooLittleRoom is told.
  int64_t n = static_cast<int64_t>(std::min<uint64_t>(perChannel, static_cast<uint64_t>(room)));
  if (error == kOk && static_cast<uint64_t>(n) < perChannel && tooLittleRoom)
    tooLittleRoom(static_cast<int32_t>(n));
  // The whole file is read before any sample is stored, so a failed read changes nothing.
  std::vector<int16_t> scratch;
  if (error == kOk && n > 0) scratch.resize(static_cast<size_t>(n) * static_cast<size_t>(channels));
  for (int k = 1; k <= channels && error == kOk && n > 0; ++k) {
    // The file is stepped through by perChannel, the scratch buffer by n. With 250 in the file and
    // 100 read, channel 2 comes from byte 500 but goes to scratch index 100. Using n for both
    // would read the tail of channel 1.
    error = f.seek(static_cast<uint64_t>(k - 1) * perChannel * 2u);
    if (error == kOk) {
      std::span<int16_t> piece(scratch.data() + static_cast<size_t>(k - 1) * static_cast<size_t>(n),
                               static_cast<size_t>(n));
      readSamples(f, piece, n, 0, error);
    }
  }
  int closed = f.close();
  if (error == kOk) error = closed;
  if (error != kOk) return error;
  // All channels are checked before the first copy, so one that is too short cannot leave the
  // others already overwritten.
  for (int k = 1; k <= channels; ++k) {
    auto dst = channelSamples(k);
    if (static_cast<int64_t>(dst.size()) < start + n) return kReadError;  // never past the pool
  }
  for (int k = 1; k <= channels; ++k)
    std::copy_n(scratch.begin() + static_cast<std::ptrdiff_t>((k - 1) * n), n,
                channelSamples(k).begin() + start);
  // The count is set, not raised: with start 0, a shorter file shortens the record and an empty
  // one leaves 0 samples.
  task.sampleCount = static_cast<int32_t>(start + n);
  return kOk;
}

int readAsciiDataFile(const std::string& path) {
  plat::BlockFile f;
  if (int e = f.openRead(path)) return e;
  const int channels = std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels);
  // The smallest of the task's maximum and the sizes of all channels, so index i below it fits
  // each of them.
  int64_t limit = std::max<int32_t>(task.maxSamplesPerChannel, 0);
  for (int k = 1; k <= channels; ++k)
    limit = std::min<int64_t>(limit, static_cast<int64_t>(channelSamples(k).size()));
  TokenReader tokens(f);
  plat::RealToken token;
  int error = kOk;
  bool atEnd = false;
  // Appending begins at the first free index; the caller passes no start.
  int64_t i = std::max<int32_t>(task.sampleCount, 0);
  while (!atEnd && error == kOk && i < limit) {
    for (int k = 1; k <= channels; ++k) {
      if (!tokens.next(&token)) {
        error = tokens.error();
        atEnd = true;
        break;
      }
      double value = 0;
      if (!token.value(&value)) {
        error = kBadNumber;
        break;
      }
      // Samples past sampleCount are free room: an incomplete group there is never counted.
      channelSamples(k)[static_cast<size_t>(i)] = physicalToLevel(k, value);
      if (k == channels) {
        // The count moves on only with the last channel of a group. With 100 samples held, 3
        // channels and 7 values in the file, it ends at 102, and the seventh value lies uncounted
        // at index 102 of channel 1.
        task.sampleCount = static_cast<int32_t>(i + 1);
        ++i;
      }
    }
  }
  int closed = f.close();
  // A read or number error goes before one from closing.
  return error ? error : closed;
}

void exportSampleRange(bool block, int64_t& first, int64_t& count) {
  first = 0;
  count = std::max<int32_t>(task.sampleCount, 0);
  if (!block) return;
  // The block belongs to the measured channels even while an excitation channel is viewed.
  int64_t from = task.currentChannel >= 1 ? task.blockStart : task.adBlockStart;
  int64_t to = task.currentChannel >= 1 ? task.blockEnd : task.adBlockEnd;
  // Both ends belong to the block: with 1000 samples, a block of 990 to 1200 is cut to 990..999
  // and gives count 10. With no samples the limits come out as 0..0, which would mean one sample,
  // so count is set to 0 separately below.
  from = std::clamp<int64_t>(from, 0, std::max<int64_t>(count - 1, 0));
  to = std::clamp<int64_t>(to, from, std::max<int64_t>(count - 1, 0));
  first = from;
  count = count > 0 ? to - from + 1 : 0;
}

// Call it once sampleCount has its final value, since everything here is derived from that.
void finishDataImport() {
  // Pick the measured channels' block before moving its end.
  selectViewChannel(1);
  task.blockEnd = task.sampleCount;
  clampBlock(1);
  if (task.sampleCount > 0) {
    task.dataValid = 1;
    for (int k = 1; k <= task.adChannelCount; ++k) scanChannelExtremes(k);
  } else {
    clearData();
  }
  if (ChannelTable::valid(task.currentChannel)) selectViewChannel(task.currentChannel);
}

void exportData(int mode, int& error) {
  // Set first, so that each early return below reports that nothing was done.
  error = -1;
  if (task.sampleCount <= 0) return;
  DialogWindow window("");
  statusLine("Zapisuje soucasny blok dat do diskoveho souboru ...");
  std::string text = rememberedDataFileName();
  if (!editName(text)) return;
  // Stored before the checks, so a refused name or a "no" to overwriting still offers the same
  // text next time.
  rememberedDataFileName() = text;
  if (text.empty() || plat::hasWildcards(text)) {
    errorBox(text + plat::tr(" ... chybne jmeno"));
    return;
  }
  if (plat::fileExists(text) && askYesNo("Soubor jiz existuje. Prepsat? [a/n]") != 'A') return;
  syncClock();
  error = writeDataFile(text, mode);
  if (error) showIoError(error);
}

void importData(int mode, int& error) {
  error = -1;
  DialogWindow window(" ve jmene lze pouzit i znaky *, ? ");
  statusLine("Cteni dat z diskoveho souboru ...");
  std::string text = rememberedDataFileName();
  if (text.empty()) text = "*.*";
  if (!editName(text)) return;
  std::string chosen = text;
  // Text that names no existing file serves as the mask for the browser, which puts the picked
  // file in chosen; empty or "?" means none was picked.
  if (!plat::fileExists(text)) {
    browseDirectory(chosen, text, 0, attr::window, attr::selected);
    if (chosen.empty() || chosen == "?") return;
  }
  // Keeps the typed text and not the picked file, so a mask is offered as a mask again.
  rememberedDataFileName() = text;

  const int32_t before = task.sampleCount;
  // Only the binary reader needs this; the ASCII reader takes its place from sampleCount.
  const int32_t start = mode == 0 ? 0 : std::max<int32_t>(task.sampleCount, 0);
  if (mode == 2) {
    error = readAsciiDataFile(chosen);
  } else {
    error = readBinaryDataFile(chosen, start, [](int32_t n) {
      timedBox(plat::tr("Neni dostatek pameti, cte se pouze ") + intText(n, 1) + plat::tr(" vz/kan"), attr::error, 3);
    });
  }
  if (error) showIoError(error);
  // A failed open or binary read left the task as it was; complete ASCII groups count.
  if (error == 0 || task.sampleCount != before) {
    finishDataImport();
    if (mode != 0 && task.sampleCount != before) task.taskModified = true;
  }
}

}  // namespace merak
