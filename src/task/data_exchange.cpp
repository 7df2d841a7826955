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
#include "text/number_text.h"

namespace merak {

namespace {

using namespace plat::io;

// A number longer than this is no number of a data file; it ends the read as a bad number.
constexpr size_t kMaxTokenLength = 64;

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
      if (pos_ == got_ && !fill()) return !token->empty();
      char c = buf_[pos_];
      if (c == '\x1a') {
        ended_ = true;
        got_ = pos_;
        return !token->empty();
      }
      bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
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
  const int channels = std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels);
  const uint64_t perChannel = size / static_cast<uint64_t>(channels) / 2u;
  start = std::clamp<int32_t>(start, 0, std::max<int32_t>(task.maxSamplesPerChannel, 0));
  const int64_t room = std::max<int64_t>(int64_t{task.maxSamplesPerChannel} - start, 0);
  int64_t n = static_cast<int64_t>(std::min<uint64_t>(perChannel, static_cast<uint64_t>(room)));
  if (error == kOk && static_cast<uint64_t>(n) < perChannel && tooLittleRoom)
    tooLittleRoom(static_cast<int32_t>(n));
  // The whole file is read before any sample is stored, so a failed read changes nothing.
  std::vector<int16_t> scratch;
  if (error == kOk && n > 0) scratch.resize(static_cast<size_t>(n) * static_cast<size_t>(channels));
  for (int k = 1; k <= channels && error == kOk && n > 0; ++k) {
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
  for (int k = 1; k <= channels; ++k) {
    auto dst = channelSamples(k);
    if (static_cast<int64_t>(dst.size()) < start + n) return kReadError;  // never past the pool
  }
  for (int k = 1; k <= channels; ++k)
    std::copy_n(scratch.begin() + static_cast<std::ptrdiff_t>((k - 1) * n), n,
                channelSamples(k).begin() + start);
  task.sampleCount = static_cast<int32_t>(start + n);
  return kOk;
}

int readAsciiDataFile(const std::string& path) {
  plat::BlockFile f;
  if (int e = f.openRead(path)) return e;
  const int channels = std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels);
  int64_t limit = std::max<int32_t>(task.maxSamplesPerChannel, 0);
  for (int k = 1; k <= channels; ++k)
    limit = std::min<int64_t>(limit, static_cast<int64_t>(channelSamples(k).size()));
  TokenReader tokens(f);
  plat::RealToken token;
  int error = kOk;
  bool atEnd = false;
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
        task.sampleCount = static_cast<int32_t>(i + 1);
        ++i;
      }
    }
  }
  int closed = f.close();
  return error ? error : closed;
}

void exportSampleRange(bool block, int64_t& first, int64_t& count) {
  first = 0;
  count = std::max<int32_t>(task.sampleCount, 0);
  if (!block) return;
  // The block belongs to the measured channels even while an excitation channel is viewed.
  int64_t from = task.currentChannel >= 1 ? task.blockStart : task.adBlockStart;
  int64_t to = task.currentChannel >= 1 ? task.blockEnd : task.adBlockEnd;
  from = std::clamp<int64_t>(from, 0, std::max<int64_t>(count - 1, 0));
  to = std::clamp<int64_t>(to, from, std::max<int64_t>(count - 1, 0));
  first = from;
  count = count > 0 ? to - from + 1 : 0;
}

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

}  // namespace merak
