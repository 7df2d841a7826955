/*
 * Turns task samples into a WAV file and sound files back into task samples, with libsndfile
 * working on a byte string in memory. Export builds the complete file there, calibration chunk
 * first and interleaved frames after it, and hands the bytes to the file layer in one go. Import
 * parses the chunk, picks the task channels, buffers the levels and closes the handle before it
 * changes the global task. Calibration counts only if its JSON parses fully and has one record per
 * file channel; otherwise the samples are taken without it.
 */
#include "task/wav_exchange.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "platform/language.h"
#include "task/csv_table.h"
#include "task/data_exchange.h"
#include "task/task.h"

namespace merak {

namespace {

using namespace plat::io;

void setDetail(std::string* detail, const std::string& text) {
  if (detail) *detail = text;
}

// ---- libsndfile on bytes in memory, so the files themselves go through the file layer ----

struct MemoryFile {
  std::string bytes;
  sf_count_t position = 0;
};

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// A target before byte 0 gives -1 and leaves the position alone. One past the end is accepted: a
// later read gives 0, a later write fills the gap with zero bytes.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : memLength(user);
  sf_count_t to = base + offset;
  if (to < 0) return -1;
  m->position = to;
  return to;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t size = memLength(user);
  if (m->position >= size || count <= 0) return 0;
  sf_count_t n = std::min(count, size - m->position);
  std::memcpy(ptr, m->bytes.data() + m->position, static_cast<size_t>(n));
  m->position += n;
  return n;
}

// Overwrites in place and grows the string only when the write reaches past its end, so libsndfile
// can go back and fill in header sizes without losing the samples behind them.
sf_count_t memWrite(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(m->position + count);
  if (m->bytes.size() < end) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->position, ptr, static_cast<size_t>(count));
  m->position += count;
  return count;
}

sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO memoryIo() { return {memLength, memSeek, memRead, memWrite, memTell}; }

// ---- The calibration comment: a small JSON object ----

void jsonString(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b >= 0x7F) {  // the CP437 character as its Unicode escape
      const char32_t u = plat::cp437ToUnicode(b);
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// One record per exported channel, in the order of the interleaved WAV channels, because the
// reader pairs record k with file channel k. The reader parses the sample rate and first sample
// but does not keep them.
std::string calibrationJson(const std::vector<int>& channels, int64_t first) {
  std::string out = "{\"merak\":1,\"sampleRate\":" + csvNumber(task.sampleRate) + ",\"firstSample\":" +
                    std::to_string(first) + ",\"channels\":[";
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const ChannelRecord& r = task.channelTable[channels[i]];
    if (i) out += ',';
    out += "{\"channel\":" + std::to_string(channels[i]) + ",\"name\":";
    jsonString(out, r.name);
    out += ",\"unit\":";
    jsonString(out, r.unit);
    out += ",\"zeroLevel\":" + std::to_string(r.zeroLevel) + ",\"cal1Level\":" + std::to_string(r.cal1Level) +
           ",\"cal2Level\":" + std::to_string(r.cal2Level) + ",\"sensitivity\":" + csvNumber(r.sensitivity) +
           ",\"decibels\":" + std::to_string(r.decibels) + ",\"dbReference\":" + csvNumber(r.dbReference) +
           ",\"dbAtReference\":" + csvNumber(r.dbAtReference) + "}";
  }
  return out + "]}";
}

// What the reader takes from the comment: per channel number, its fields as texts or numbers.
struct JsonChannel {
  int channel = 0;
  std::map<std::string, std::string> texts;
  std::map<std::string, double> numbers;
};

// A strict reader of the one shape calibrationJson writes (keys in any order, blanks allowed);
// anything else is no calibration.
class CalibrationReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit CalibrationReader(std::string_view s) : s_(s) {}

  // May fail with some records already in *out; the caller clears them. Besides "channels", each
  // top-level value has to be a number, and "merak" has to be 1. Only blanks may follow the
  // closing brace.
  bool read(std::vector<JsonChannel>* out) {
    bool isMerak = false, haveChannels = false;
    if (!expect('{')) return false;
    do {
      std::string key;
      if (!string(&key) || !expect(':')) return false;
      if (key == "channels") {
        if (!channels(out)) return false;
        haveChannels = true;
      } else {
        double v = 0;
        if (!number(&v)) return false;
        if (key == "merak") isMerak = v == 1;
      }
    } while (expect(','));
    return expect('}') && atEnd() && isMerak && haveChannels;
  }

 private:
  bool channels(std::vector<JsonChannel>* out) {
    if (!expect('[')) return false;
    if (expect(']')) return true;
    do {
      JsonChannel c;
      if (!expect('{')) return false;
      do {
        std::string key, text;
        double v = 0;
        if (!string(&key) || !expect(':')) return false;
        if (peek() == '"') {
          if (!string(&text)) return false;
          c.texts[key] = text;
        } else {
          if (!number(&v)) return false;
          c.numbers[key] = v;
        }
      } while (expect(','));
      if (!expect('}')) return false;
      double number = c.numbers.count("channel") ? c.numbers["channel"] : 0;
      // The range is checked before the cast, because converting a double outside int's range is
      // undefined. Out-of-range or missing numbers become 0, which fileChannels refuses.
      c.channel = number >= 1 && number <= kMaxAdChannels ? static_cast<int>(number) : 0;
      out->push_back(std::move(c));
    } while (expect(','));
    return expect(']');
  }

  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  char peek() {
    blanks();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  // Consumes the character only on a match, so the loops can use expect(',') as their condition
  // and test for the closing bracket next.
  bool expect(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  bool atEnd() {
    blanks();
    return i_ == s_.size();
  }
  // Undoes jsonString, giving CP437 bytes again. Blanks are skipped before the opening quote only;
  // those inside belong to the text. Escapes jsonString does not write are refused, except the one
  // for a slash.
  bool string(std::string* out) {
    if (!expect('"')) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      if (e == 'u') {
        if (i_ + 4 > s_.size()) return false;
        unsigned v = 0;
        for (char h : s_.substr(i_, 4)) {
          int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
          if (d < 0) return false;
          v = v * 16 + static_cast<unsigned>(d);
        }
        const int byte = plat::unicodeToCp437(v);
        *out += byte >= 0 ? static_cast<char>(byte) : '?';
        i_ += 4;
      } else if (e == '"' || e == '\\' || e == '/') {
        *out += e;
      } else {
        return false;
      }
    }
    return expect('"');
  }
  // Collects every character a number could contain and leaves the check of their order to
  // parseReal. The explicit test for a zero byte is needed because strchr also finds the
  // terminator of its search string.
  bool number(double* v) {
    blanks();
    std::size_t start = i_;
    while (i_ < s_.size() && std::strchr("+-0123456789.eE", s_[i_]) && s_[i_] != '\0') ++i_;
    return plat::parseReal(s_.substr(start, i_ - start), v);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

constexpr char kChunkId[] = "mrak";

// The comment of a WAV file is too short for 32 channels: the calibration has a chunk of its own.
bool setCalibrationChunk(SNDFILE* f, std::string json) {
  if (json.size() % 2) json += ' ';  // RIFF chunks are of even length
  SF_CHUNK_INFO chunk{};
  std::memcpy(chunk.id, kChunkId, 4);
  chunk.id_size = 4;
  chunk.datalen = static_cast<unsigned>(json.size());
  chunk.data = json.data();
  return sf_set_chunk(f, &chunk) == SF_ERR_NO_ERROR;
}

// The calibration of 32 channels takes a few kilobytes; a chunk that claims more than the file
// holds (or far more than any calibration) is no calibration of ours.
constexpr std::size_t kMaxChunkBytes = 1u << 20;

std::string calibrationChunk(SNDFILE* f, std::size_t fileBytes) {
  SF_CHUNK_INFO chunk{};
  std::memcpy(chunk.id, kChunkId, 4);
  chunk.id_size = 4;
  SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(f, &chunk);
  if (!it || sf_get_chunk_size(it, &chunk) != SF_ERR_NO_ERROR || chunk.datalen == 0) return {};
  // Has to come before the allocation below: datalen is read from the file and may claim anything
  // up to 4 GB.
  if (chunk.datalen > fileBytes || chunk.datalen > kMaxChunkBytes) return {};
  std::string data(chunk.datalen, '\0');
  chunk.data = data.data();
  if (sf_get_chunk_data(it, &chunk) != SF_ERR_NO_ERROR) return {};
  // The padding goes next, since a zero byte after the JSON would make atEnd fail.
  data.resize(std::min<std::size_t>(chunk.datalen, data.size()));
  while (!data.empty() && (data.back() == '\0' || data.back() == ' ')) data.pop_back();
  return data;
}

// Works in blocks: 10000 samples go out as 4096, 4096 and 1808 frames. Sample j of the k-th
// channel stands at j * channels + k, so with 3 channels j = 2 and k = 1 give 7.
int writeFrames(SNDFILE* f, const std::vector<int>& channels, int64_t first, int64_t count) {
  constexpr int64_t kFrames = 4096;
  std::vector<short> frames(static_cast<size_t>(kFrames) * channels.size());
  for (int64_t i = first; i < first + count; i += kFrames) {
    const int64_t n = std::min(kFrames, first + count - i);
    for (int64_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < channels.size(); ++k)
        frames[static_cast<size_t>(j) * channels.size() + k] = channelSamples(channels[k])[static_cast<size_t>(i + j)];
    if (sf_writef_short(f, frames.data(), n) != n) return kDiskFull;
  }
  return kOk;
}

}  // namespace

// The target path is not touched until the whole WAV stands in memory and was closed without
// error. No channels or an empty range give kReadError.
int writeWavExport(const ExportRequest& request, const std::string& path) {
  const std::vector<int> channels = exportChannels(request.channel);
  int64_t first = 0, count = 0;
  exportSampleRange(request.block, first, count);
  if (channels.empty() || count <= 0) return kReadError;
  SF_INFO info{};
  // The header holds whole Hz only: 44100.4 is stored as 44100, and a rate that rounds to 0 or
  // below becomes 1. The unrounded rate goes into the JSON.
  info.samplerate = static_cast<int>(std::clamp(std::lround(task.sampleRate), 1L, 1L << 30));
  info.channels = static_cast<int>(channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  MemoryFile memory;
  SF_VIRTUAL_IO io = memoryIo();
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (!f) return kWriteProtected;
  std::string name = task.taskName;
  if (!name.empty()) sf_set_string(f, SF_STR_TITLE, name.c_str());
  sf_set_string(f, SF_STR_SOFTWARE, "merak " MERAK_VERSION);
  sf_set_string(f, SF_STR_COMMENT, "merak: channel calibration as JSON in the chunk 'mrak'");
  // The chunk has to be set before the first frame is written, as libsndfile takes such chunks
  // only ahead of the audio data.
  int error = setCalibrationChunk(f, calibrationJson(channels, first)) ? kOk : kWriteProtected;
  if (error == kOk) error = writeFrames(f, channels, first, count);
  // Closing completes the header, so it must come before memory.bytes is used, and it runs even
  // after an error to release the handle. An earlier error keeps its code.
  if (sf_close(f) != 0 && error == kOk) error = kDiskFull;
  if (error) return error;
  return plat::writeFileReplacing(path, [&](plat::BlockFile& out) {
    return out.write(memory.bytes.data(), memory.bytes.size());
  });
}

namespace {

struct ReadFrames {
  std::vector<int16_t> levels;  // interleaved, `used` channels per frame
  int used = 0;
  sf_count_t frames = 0;
};

// 16-bit PCM level for level, everything else scaled so that full scale is level 32767.
bool readLevels(SNDFILE* f, const SF_INFO& info, ReadFrames& r) {
  const bool pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  constexpr sf_count_t kFrames = 1024;
  std::vector<short> shorts(static_cast<size_t>(kFrames * info.channels));
  std::vector<double> doubles(static_cast<size_t>(kFrames * info.channels));
  // Makes libsndfile scale integer samples of every width to -1.0 .. 1.0, which the factor 32768
  // below relies on.
  if (!pcm16) sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  while (r.frames < info.frames) {
    sf_count_t want = std::min(kFrames, info.frames - r.frames);
    sf_count_t got = pcm16 ? sf_readf_short(f, shorts.data(), want) : sf_readf_double(f, doubles.data(), want);
    // A file that ends before its declared frame count is accepted with the frames that came; only
    // a libsndfile error fails. The caller refuses a result of 0 frames.
    if (got <= 0) return sf_error(f) == SF_ERR_NO_ERROR;
    for (sf_count_t j = 0; j < got; ++j)
      for (int k = 0; k < r.used; ++k) {
        // Steps by the file's channel count but takes only the first `used`: with 6 channels in
        // the file and 4 used, frame 2 starts at 12 and gives 12 to 15.
        size_t at = static_cast<size_t>(j * info.channels + k);
        if (pcm16) {
          r.levels.push_back(shorts[at]);
          continue;
        }
        // 0.5 gives 16384; 1.0 gives 32768 and is cut to 32767, -1.0 to -32767. NaN becomes 0,
        // because its cast to an integer would be undefined.
        const double v = std::nearbyint(doubles[at] * 32768.0);
        r.levels.push_back(static_cast<int16_t>(std::isnan(v) ? 0 : std::clamp(v, -32767.0, 32767.0)));
      }
    r.frames += got;
  }
  return true;
}

std::string scalingText(const SF_INFO& info, int used, double rate) {
  const bool pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  std::string text = plat::tr(pcm16 ? "16 bit PCM: uroven = vzorek" : "uroven = vzorek * 32768 (plny rozsah = 32767)");
  if (used < info.channels) text += plat::tr(", cte se ") + std::to_string(used) + plat::tr(" z ") + std::to_string(info.channels) + plat::tr(" kanalu");
  // The tolerance is relative: at 1000 Hz the rates must differ by more than 0.000001 Hz. For a
  // calibrated file the caller passes the task's own rate, so the remark does not appear.
  if (std::fabs(rate - task.sampleRate) > 1e-9 * std::max(1.0, std::fabs(rate)))
    text += plat::tr(", soubor ") + csvNumber(rate) + plat::tr(" Hz, uloha ") + csvNumber(task.sampleRate) + " Hz";
  return text;
}

// Fields the record lacks or gives as non-finite keep their present value. Integer fields are
// rounded and cut to their type's range before the cast.
void applyCalibration(ChannelRecord& r, const JsonChannel& c) {
  auto number = [&](const char* key, auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    auto it = c.numbers.find(key);
    if (it == c.numbers.end() || !std::isfinite(it->second)) return;
    if constexpr (std::is_integral_v<Field>)
      field = static_cast<Field>(std::clamp<double>(std::nearbyint(it->second), std::numeric_limits<Field>::min(),
                                                    std::numeric_limits<Field>::max()));
    else
      field = it->second;
  };
  if (auto it = c.texts.find("name"); it != c.texts.end()) r.name = it->second;
  if (auto it = c.texts.find("unit"); it != c.texts.end()) r.unit = it->second;
  number("zeroLevel", r.zeroLevel);
  number("cal1Level", r.cal1Level);
  number("cal2Level", r.cal2Level);
  number("decibels", r.decibels);
  number("dbAtReference", r.dbAtReference);
  // A sensitivity or reference of 0 would make every value the same; such a file is not merak's.
  if (auto it = c.numbers.find("sensitivity"); it != c.numbers.end() && std::isfinite(it->second) && it->second != 0)
    r.sensitivity = it->second;
  if (auto it = c.numbers.find("dbReference"); it != c.numbers.end() && std::isfinite(it->second) && it->second > 0)
    r.dbReference = it->second;
}

// The task channel of each file channel: merak's numbers when the comment names them all
// within the task, else 1, 2, ...
std::vector<int> fileChannels(const std::vector<JsonChannel>& calibration, int used) {
  // Records naming 5 and 2 give {5, 2}: the first file channel goes to task channel 5. Records
  // naming 3 and 3 stop at the duplicate, and the result is {1, 2}.
  std::vector<int> out;
  if (static_cast<int>(calibration.size()) == used) {
    for (const JsonChannel& c : calibration) {
      if (c.channel < 1 || c.channel > task.adChannelCount || std::count(out.begin(), out.end(), c.channel)) break;
      out.push_back(c.channel);
    }
    if (static_cast<int>(out.size()) == used) return out;
  }
  out.clear();
  for (int k = 1; k <= used; ++k) out.push_back(k);
  return out;
}

// The smallest capacity among the target channels rules, since one sample count holds for the
// whole task. Capacities of 8000 and 5000 with a maximum of 6000 give 5000.
int limitFrames(const std::vector<int>& channels) {
  int64_t limit = task.maxSamplesPerChannel;
  for (int ch : channels) limit = std::min<int64_t>(limit, channelCapacity(ch));
  return static_cast<int>(std::max<int64_t>(limit, 0));
}

}  // namespace

int readWavImportBytes(std::string_view bytes, WavImportInfo* out, std::string* detail) {
  setDetail(detail, "");
  MemoryFile memory{std::string(bytes), 0};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (!f) {
    setDetail(detail, plat::tr("zvukovy soubor nelze cist: ") + sf_strerror(nullptr));
    return kReadError;
  }
  ReadFrames r;
  r.used = std::min<int>(info.channels, task.adChannelCount);
  std::vector<JsonChannel> calibration;
  const std::string json = calibrationChunk(f, bytes.size());
  bool calibrated = !json.empty() && CalibrationReader(json).read(&calibration) &&
                    static_cast<int>(calibration.size()) == info.channels;
  // A refused parse may leave records behind, and both fileChannels and the loop over calibration
  // below would use them.
  if (!calibrated) calibration.clear();
  const std::vector<int> channels = fileChannels(calibration, r.used);
  // The channels must be settled first, because their capacities decide how many frames fit.
  // Cutting info.frames below makes readLevels stop there.
  const sf_count_t limit = limitFrames(channels);
  const sf_count_t wanted = info.frames;
  info.frames = std::min(info.frames, limit);
  bool ok = r.used > 0 && info.frames > 0 && readLevels(f, info, r) && r.frames > 0;
  // The error text is asked for while the handle is still open.
  if (!ok) setDetail(detail, r.used > 0 && wanted > 0 ? plat::tr("chyba ve zvukovem souboru: ") + sf_strerror(f)
                                                      : plat::tr("soubor neobsahuje zadna data"));
  sf_close(f);
  if (!ok) return kReadError;

  for (int ch = 1; ch <= task.adChannelCount; ++ch) {  // the others keep theirs, 0 beyond what they held
    auto samples = channelSamples(ch);
    // With 100 samples held and 250 read, 100 to 249 are zeroed in each channel, so that channels
    // outside the file show no stale pool contents once sampleCount is 250. This needs the old
    // count, so sampleCount is set later.
    const int64_t held = std::clamp<int64_t>(task.sampleCount, 0, static_cast<int64_t>(samples.size()));
    const int64_t end = std::min<int64_t>(r.frames, static_cast<int64_t>(samples.size()));
    if (held < end) std::fill(samples.begin() + held, samples.begin() + end, int16_t{0});
  }
  for (sf_count_t j = 0; j < r.frames; ++j)
    for (int k = 0; k < r.used; ++k)
      channelSamples(channels[static_cast<size_t>(k)])[static_cast<size_t>(j)] = r.levels[static_cast<size_t>(j * r.used + k)];
  // Record k belongs to file channel k. A file wider than the task has more records than channels,
  // and the surplus is left out.
  for (std::size_t k = 0; k < calibration.size() && k < channels.size(); ++k)
    applyCalibration(task.channelTable[channels[k]], calibration[k]);
  if (calibrated) task.taskModified = true;
  task.sampleCount = static_cast<int32_t>(r.frames);
  finishDataImport();
  if (wanted > r.frames) setDetail(detail, "Neni dostatek pameti, cte se pouze " + std::to_string(r.frames) + " vz/kan");
  if (out) {
    out->channels = r.used;
    out->samples = static_cast<int32_t>(r.frames);
    out->sampleRate = info.samplerate;
    out->calibrated = calibrated;
    out->scaling = scalingText(info, r.used, calibrated ? task.sampleRate : info.samplerate);
  }
  return kOk;
}

int readWavImport(const std::string& path, WavImportInfo* info, std::string* detail) {
  std::string bytes;
  if (int e = plat::readWholeFile(path, &bytes)) {
    setDetail(detail, "");
    return e;
  }
  return readWavImportBytes(bytes, info, detail);
}

}  // namespace merak
