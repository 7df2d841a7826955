/*
 * Holds the task, the converter facts and the sample pool, and keeps channel records, pool layout
 * and selected block in step. Reserving the pool only records its size; layoutSampleStore must
 * then give the channels their offsets, which starting a task, inserting a channel or deleting one
 * while no samples are held does. channelSamples turns an offset into a span, and the extreme
 * scans read that span after selectViewChannel has set the sample count that applies. Conversions
 * and recalibration rest on each record's zero level and sensitivity, and on its reference values
 * when it shows decibels.
 */
#include "task/task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/program_exit.h"
#include "task/acquisition_services.h"
#include "task/protocol_device.h"

namespace merak {

std::string cutText(std::string_view text, std::size_t maxLength) {
  return std::string(text.substr(0, std::min(text.size(), maxLength)));
}

Task task;
ConverterFacts converterFacts;

namespace {

// The card rechecks its highest system frequency for the new channel count.
void recheckConverter() { converterAction(converterOp::recheckMaxRate); }

// The pool comes from calloc and so must be given back with free; the default deleter would use
// delete.
struct FreeDeleter {
  void operator()(int16_t* p) const { std::free(p); }
};
std::unique_ptr<int16_t, FreeDeleter> pool;
int configuredPoolMiB = kDefaultPoolMiB;

// Saturating conversions; NaN has no sensible level and becomes 0.
int32_t roundToInt32(double x) {
  if (std::isnan(x)) return 0;
  double r = std::nearbyint(x);
  // The limits are tested before the cast, because converting a double outside the int32 range is
  // undefined.
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int16_t roundToLevel16(double x) {
  // Saturates in two stages, so -40000 ends as -32767; -32768 is never produced, which keeps the
  // range symmetric.
  int32_t r = roundToInt32(x);
  return static_cast<int16_t>(std::clamp<int32_t>(r, -32767, 32767));
}

// DA slots run from 0 downwards and AD channels from 1 upwards; the template at 33 therefore
// counts as AD.
bool isDa(int ch) { return ch <= 0; }

std::string twoColumns(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

// Smallest and largest of a non-empty run of samples; a value loop the compiler can vectorise,
// unlike minmax_element's iterator search.
std::pair<int16_t, int16_t> sampleExtremes(std::span<const int16_t> s) {
  // The start values are reversed so that the first sample replaces both. An empty run would
  // return them as they are, so both scans leave before calling with no samples.
  int16_t lo = INT16_MAX, hi = INT16_MIN;
  for (int16_t v : s) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

// With its closing separator, as a split path gives it, so a file name can follow directly.
std::string currentDirectoryText() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec || dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

void forgetInsertBase() { converterFacts.insertBaseKnown = false; }

// ---- Pool ----------------------------------------------------------------------------------

bool setPoolMiB(std::string_view text) {
  // Six digits at most keep the value below 1000000, so the sum in the loop cannot overflow. Signs
  // and blanks are refused, leading zeros are accepted.
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxPoolMiB) return false;
  // Changed only after every check has passed; a pool already reserved keeps its size.
  configuredPoolMiB = value;
  return true;
}

int poolMiB() { return configuredPoolMiB; }

bool reserveSamplePool(std::size_t bytes) {
  // The old pool goes first, so the two are never held together. After a failure there is no pool
  // and the store is all zero; spans taken from the old pool are invalid in either case.
  pool.reset();
  task.sampleStore = SampleStore{};
  // Rounds down to units of 16 bytes: 100 bytes give 6 units, 96 bytes.
  std::size_t units = bytes / (kSamplesPerUnit * sizeof(int16_t));
  if (units == 0 || units > std::numeric_limits<uint32_t>::max()) return false;
  // calloc: the pages stay untouched until samples land in them, and unused ones read as 0.
  auto* p = static_cast<int16_t*>(std::calloc(units * kSamplesPerUnit, sizeof(int16_t)));
  if (!p) return false;
  pool.reset(p);
  task.sampleStore.poolSegment = 0;
  task.sampleStore.poolParagraphs = static_cast<uint32_t>(units);
  return true;
}

void reserveSamplePoolOrExit() {
  // Widened before the shift, since 2048 MiB in bytes does not fit an int.
  std::size_t bytes = static_cast<std::size_t>(configuredPoolMiB) << 20;
  if (bytes <= 65536 || !reserveSamplePool(bytes)) {
    std::fputs("Neni rezerva pameti pro ulozeni dat!\nPouzijte pocitac s vetsi operacni pameti.\n",
               stderr);
    plat::exitProgram(255);
  }
}

std::span<int16_t> poolSamples() {
  if (!pool) return {};
  return {pool.get(), static_cast<std::size_t>(task.sampleStore.poolParagraphs) * kSamplesPerUnit};
}

int32_t channelCapacity(int ch) {
  if (!ChannelTable::valid(ch) || ch == kTemplateIndex || !pool) return 0;
  const ChannelRecord& rec = task.channelTable[ch];
  uint32_t end = task.sampleStore.poolSegment + task.sampleStore.poolParagraphs;
  // An offset outside the pool gives capacity 0. DA buffers that outgrow the pool can get such
  // offsets from layoutSampleStore.
  if (rec.sampleSegment < task.sampleStore.poolSegment || rec.sampleSegment >= end) return 0;
  // The room left caps the declared size: a DA buffer of 1024 samples lying 100 units before the
  // end holds only 800.
  int64_t room = static_cast<int64_t>(end - rec.sampleSegment) * kSamplesPerUnit;
  int64_t wanted = isDa(ch) ? std::max<int32_t>(rec.bufferCapacity, 0) : task.maxSamplesPerChannel;
  return static_cast<int32_t>(std::min(room, wanted));
}

std::span<int16_t> channelSamples(int ch) {
  int32_t n = channelCapacity(ch);
  if (n <= 0) return {};
  const ChannelRecord& rec = task.channelTable[ch];
  std::size_t first =
      static_cast<std::size_t>(rec.sampleSegment - task.sampleStore.poolSegment) * kSamplesPerUnit;
  return {pool.get() + first, static_cast<std::size_t>(n)};
}

// ---- Task ----------------------------------------------------------------------------------

void buildChannelTemplate() {
  bool da = isDa(task.currentChannel);
  int32_t lo = da ? converterFacts.daLevelMin : converterFacts.adLevelMin;
  int32_t hi = da ? converterFacts.daLevelMax : converterFacts.adLevelMax;
  ChannelRecord t;
  t.controlWord = converterFacts.templateControlWord;
  // The middle of the range, not half its width: ranges that start below 0 would otherwise put
  // C1 onto C2.
  t.cal1Level = lo + (hi - lo) / 2;
  // For levels -2048..2047 this puts C1 at -1 and C2 at 2047; half the width would be 2047 for
  // both.
  t.cal2Level = hi;
  t.dataMax = hi;
  t.dataMin = lo;
  t.trigger0Level = static_cast<int16_t>(t.cal1Level);
  t.trigger1Level = static_cast<int16_t>(hi);
  t.viewLow = t.scopeLow = lo;
  t.viewHigh = t.scopeHigh = hi;
  channelTemplate() = t;
}

namespace {

// Makes `fresh` the task: the directory and device it starts with, every channel slot a copy of
// the template, the pool laid out.
void startTask(Task fresh) {
  fresh.taskDir = currentDirectoryText();
  if (fresh.protocolDevice.empty()) fresh.protocolDevice = "PRN";
  task = std::move(fresh);
  // The order matters: the template depends on the new task's currentChannel, the slots copy the
  // template, and the layout reads each DA slot's bufferCapacity.
  buildChannelTemplate();
  for (int i = kFirstChannelIndex; i <= kMaxAdChannels; ++i)
    task.channelTable[i] = channelTemplate();
  layoutSampleStore();
}

}  // namespace

void initialiseTask() {
  Task fresh;
  // Assigns only the TaskSettings part of the old task; the rest of fresh keeps its initial
  // values, apart from the members copied below.
  static_cast<TaskSettings&>(fresh) = task;
  fresh.daChannelCount = task.daChannelCount;
  fresh.bandHalfWidth = task.bandHalfWidth;
  fresh.protocolDevice = task.protocolDevice;
  // Carries the pool's size over; without it the layout would find no units and report too little
  // memory.
  fresh.sampleStore = task.sampleStore;
  fresh.levelOverflow = task.levelOverflow;
  fresh.measurementTime = task.measurementTime;
  startTask(std::move(fresh));
}

void resetTask() {
  // Reset before startTask, because the template takes its level range and control word from these
  // facts.
  converterFacts = ConverterFacts{};
  resetProtocolDeviceOrigin();
  Task fresh;
  // The pool's position and size are enough; the layout works out the AD fields again.
  fresh.sampleStore.poolSegment = task.sampleStore.poolSegment;
  fresh.sampleStore.poolParagraphs = task.sampleStore.poolParagraphs;
  startTask(std::move(fresh));
}

void clearData() {
  // Only the flag, the count and the block are reset; the sample values stay in the pool.
  task.dataValid = 0;
  task.sampleCount = 0;
  task.blockStart = task.blockEnd = 0;
}

// DA buffers lie first, each rounded up to whole units, and the AD channels share the rest
// equally. A 64 MiB pool has 4194304 units; one DA buffer of 1024 samples takes 128, and three AD
// channels then get 1398058 units each, 11184464 samples. Offsets may move, so held samples are
// dropped first.
void layoutSampleStore() {
  clearData();
  task.memoryTooSmall = 0;
  // Counts outside the table would address slots that do not exist.
  int da = std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels);
  // At least 1, as this count divides the AD part below.
  int ad = std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels);
  SampleStore& s = task.sampleStore;
  uint64_t next = s.poolSegment;
  // With two DA channels this visits slots -1 and 0, the lowest slot getting the lowest offset.
  for (int i = 1 - da; i <= 0; ++i) {
    task.channelTable[i].sampleSegment =
        static_cast<uint32_t>(std::min<uint64_t>(next, UINT32_MAX));
    next += unitsForSamples(task.channelTable[i].bufferCapacity);
  }
  uint64_t daUnits = next - s.poolSegment;
  // The minimum of 512 units, 4096 samples, is for all AD channels together, not for each.
  if (daUnits + kMinAdUnits > s.poolParagraphs) {
    task.memoryTooSmall = 1;
    // The AD locations may now lie on the DA buffers: nothing may be stored there.
    task.maxSamplesPerChannel = 0;
    s.adPoolSegment = static_cast<uint32_t>(std::min<uint64_t>(next, UINT32_MAX));
    s.adPoolParagraphs = 0;
    s.paragraphsPerAdChannel = 0;
    return;
  }
  s.adPoolSegment = static_cast<uint32_t>(next);
  s.adPoolParagraphs = static_cast<uint32_t>(s.poolParagraphs - daUnits);
  s.paragraphsPerAdChannel = s.adPoolParagraphs / static_cast<uint32_t>(ad);
  for (int j = 1; j <= ad; ++j)
    task.channelTable[j].sampleSegment =
        s.adPoolSegment + s.paragraphsPerAdChannel * static_cast<uint32_t>(j - 1);
  task.maxSamplesPerChannel = static_cast<int32_t>(std::min<uint64_t>(
      static_cast<uint64_t>(s.paragraphsPerAdChannel) * kSamplesPerUnit, INT32_MAX));
}

void insertChannel(int position) {
  // A position one past the last channel is allowed and appends; a full table or any other
  // position leaves the task unchanged without a report.
  if (task.adChannelCount >= kMaxAdChannels || position < 1 || position > task.adChannelCount + 1 ||
      position > kMaxAdChannels)
    return;
  // Taken once and then reused, so later changes to channel 1 do not alter the base until
  // forgetInsertBase or resetTask clears the flag.
  if (!converterFacts.insertBaseKnown) {
    converterFacts.insertBaseWord = task.channelTable[1].controlWord;
    converterFacts.insertDigitalOut = task.channelTable[1].digitalOut;
    converterFacts.insertBaseKnown = true;
  }
  // Read before the records move, since an insert at position 1 shifts channel 1 to slot 2.
  uint16_t channel1Input =
      static_cast<uint16_t>(task.channelTable[1].controlWord & ~converterFacts.controlInputMask);
  // Runs from the top down so that each record is copied before its slot is overwritten.
  for (int i = kMaxAdChannels; i > position; --i) task.channelTable[i] = task.channelTable[i - 1];
  ChannelRecord& rec = task.channelTable[position];
  rec = channelTemplate();
  // Bits inside the mask come from the base word, the others from the input number. With mask
  // 0xFFF0 and channel 1 on input 2, position 3 gets input 3 + 2 - 1 = 4; a sum of 16 wraps to 0.
  // With all ones no input bits remain and the base word is used whole.
  uint16_t m = converterFacts.controlInputMask;
  rec.controlWord =
      static_cast<uint16_t>((converterFacts.insertBaseWord & m) +
                            ((position + channel1Input - 1) & static_cast<uint16_t>(~m)));
  rec.digitalOut = converterFacts.insertDigitalOut;
  ++task.adChannelCount;
  if (task.triggerMode > 0 && task.triggerChannel >= position) ++task.triggerChannel;
  // Every AD share shrinks with the extra channel, so this also discards the samples held.
  layoutSampleStore();
  recheckConverter();
  task.taskModified = true;
}

void deleteChannel(int position) {
  if (task.adChannelCount <= 1 || position < 1 || position > task.adChannelCount ||
      position > kMaxAdChannels)
    return;
  for (int i = position; i < kMaxAdChannels; ++i) task.channelTable[i] = task.channelTable[i + 1];
  --task.adChannelCount;
  task.taskModified = true;
  // As insertChannel does, keep a defined trigger on the channel it named; deleting that
  // channel leaves no trigger.
  if (task.triggerMode > 0 && task.triggerChannel == position) {
    task.triggerMode = 0;
  } else if (task.triggerMode > 0 && task.triggerChannel > position) {
    --task.triggerChannel;
  }
  if (task.triggerChannel > task.adChannelCount) task.triggerMode = 0;
  // With samples held the layout stays: the moved records carry their sampleSegment along, so each
  // remaining channel still finds its own samples. The larger shares come with the next layout.
  if (task.sampleCount == 0) layoutSampleStore();
  recheckConverter();
}

void selectViewChannel(int ch) {
  if (isDa(ch)) {
    task.viewRate = task.excitationRate;
    // Each DA channel has its own count, while all AD channels share sampleCount. clampBlock
    // relies on the count set here, so it is called last.
    task.viewSampleCount = ChannelTable::valid(ch) ? task.channelTable[ch].definedCount : 0;
  } else {
    task.viewRate = task.sampleRate;
    task.viewSampleCount = task.sampleCount;
  }
  clampBlock(ch);
}

void clampBlock(int ch) {
  bool da = isDa(ch);
  // Coming back from a DA channel restores the AD block, which the shorter or longer DA data may
  // have changed.
  if (!da && task.lastClampWasDa) {
    task.blockStart = task.adBlockStart;
    task.blockEnd = task.adBlockEnd;
  }
  if (task.viewSampleCount <= 0) {
    // Nothing to select: the empty task's block rather than 0..-1.
    task.blockStart = task.blockEnd = 0;
  } else {
    // The end is cut before it is compared with the start. With 1000 samples, 200..1500 becomes
    // 200..999, but 1200..1500 ends before it starts and becomes the whole range 0..999.
    if (task.blockEnd >= task.viewSampleCount || task.blockEnd < 0)
      task.blockEnd = task.viewSampleCount - 1;
    if (task.blockEnd < task.blockStart) {
      task.blockStart = 0;
      task.blockEnd = task.viewSampleCount - 1;
    }
    if (task.blockStart < 0) task.blockStart = 0;
  }
  if (!da) {
    task.adBlockStart = task.blockStart;
    task.adBlockEnd = task.blockEnd;
  }
  task.lastClampWasDa = da;
}

void scanChannelExtremes(int ch) {
  selectViewChannel(ch);
  auto samples = channelSamples(ch);
  std::size_t n = std::min<std::size_t>(
      samples.size(), static_cast<std::size_t>(std::max(task.viewSampleCount, 0)));
  // With no samples the record keeps its previous extremes; the view has been switched to this
  // channel all the same.
  if (n == 0) return;
  auto [lo, hi] = sampleExtremes(samples.first(n));
  ChannelRecord& rec = task.channelTable[ch];
  rec.dataMax = hi;
  rec.dataMin = lo;
}

bool scanRangeExtremes(int ch, int32_t from, int32_t to, int32_t& outMax, int32_t& outMin) {
  selectViewChannel(ch);
  auto samples = channelSamples(ch);
  // Signed 64-bit, so that an empty channel gives last = -1 and falls out at the test below
  // instead of wrapping.
  int64_t last = std::min<int64_t>(static_cast<int64_t>(samples.size()), task.viewSampleCount) - 1;
  int64_t first = std::max<int64_t>(from, 0);
  last = std::min<int64_t>(to, last);
  if (first > last) return false;
  auto [lo, hi] = sampleExtremes(
      samples.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)));
  outMax = hi;
  outMin = lo;
  // The outputs describe the range alone, while the record's extremes are only widened;
  // scanChannelExtremes is the one that replaces them.
  ChannelRecord& rec = task.channelTable[ch];
  rec.dataMax = std::max(rec.dataMax, outMax);
  rec.dataMin = std::min(rec.dataMin, outMin);
  return true;
}

// ---- Conversions ---------------------------------------------------------------------------

double levelToPhysical(const ChannelRecord& rec, double level) {
  double v = (level - rec.zeroLevel) * rec.sensitivity;
  if (rec.decibels == 0) return v;
  // The logarithm needs a positive value, so zero and negative ones are shown as 0.000001. With
  // reference 1 at 0 dB, a value of 100 gives 40 dB and this floor gives -120 dB.
  if (v <= 0) v = 0.000001;
  return 20.0 * std::log(v / rec.dbReference) / std::log(10.0) + rec.dbAtReference;
}

double levelToPhysical(int ch, double level) {
  return levelToPhysical(task.channelTable[ch], level);
}

// Inverse of levelToPhysical, apart from rounding, its floor for decibels and saturation. Every
// call overwrites task.levelOverflow, so it must be read before the next conversion; NaN gives
// level 0 with the flag at 1.
int16_t physicalToLevel(const ChannelRecord& rec, double value) {
  double p = value;
  if (rec.decibels != 0)
    p = std::exp((p - rec.dbAtReference) / 20.0 * std::log(10.0)) * rec.dbReference;
  double e = p / rec.sensitivity + rec.zeroLevel;
  if (std::isnan(e)) {
    task.levelOverflow = 1;
    return 0;
  }
  // The limit applies to the rounded level: -32767.4 is still a level in range.
  double r = std::nearbyint(e);
  if (r < -32767.0) {
    task.levelOverflow = -1;
    return -32767;
  }
  if (r > 32767.0) {
    task.levelOverflow = 1;
    return 32767;
  }
  task.levelOverflow = 0;
  return static_cast<int16_t>(r);
}

int16_t physicalToLevel(int ch, double value) {
  return physicalToLevel(task.channelTable[ch], value);
}

std::string unitText(int ch) {
  const ChannelRecord& rec = task.channelTable[ch];
  return rec.decibels != 0 ? std::string("dB") : std::string(rec.unit);
}

bool recalibrate(int ch, int32_t level, int kind) {
  ChannelRecord& rec = task.channelTable[ch];
  const double s = rec.sensitivity;
  // Physical values are taken with the old zero and scale before anything changes; the C1 and C2
  // cases rebuild the levels from them.
  const double p1 = (static_cast<double>(rec.cal1Level) - rec.zeroLevel) * s;
  const double p2 = (static_cast<double>(rec.cal2Level) - rec.zeroLevel) * s;
  const double pT0 = (static_cast<double>(rec.trigger0Level) - rec.zeroLevel) * s;
  const double pT1 = (static_cast<double>(rec.trigger1Level) - rec.zeroLevel) * s;
  switch (kind) {
    case kNewZero: {
      // Moving the zero from 0 to 100 gives d = -100 and turns C1 at 2048 into 2148. Distances
      // from zero stay the same, so the sensitivity needs no change unless a level hits its limit.
      int64_t d = static_cast<int64_t>(rec.zeroLevel) - level;
      auto shift32 = [d](int32_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v - d, INT32_MIN, INT32_MAX));
      };
      auto shift16 = [d](int16_t v) {
        return static_cast<int16_t>(std::clamp<int64_t>(v - d, -32767, 32767));
      };
      rec.zeroLevel = level;
      rec.cal1Level = shift32(rec.cal1Level);
      rec.cal2Level = shift32(rec.cal2Level);
      rec.trigger0Level = shift16(rec.trigger0Level);
      rec.trigger1Level = shift16(rec.trigger1Level);
      break;
    }
    case kNewCal1:
    case kNewCal2: {
      int32_t c1 = kind == kNewCal1 ? level : rec.cal1Level;
      int32_t c2 = kind == kNewCal2 ? level : rec.cal2Level;
      if (c1 == c2) return true;
      // Example: zero 0, scale 1, C1 2048 and C2 4096. Moving C2 to 3072 gives scale 2048 / 1024 =
      // 2 and zero 2048 - 2048 / 2 = 1024, so C2 still means (3072 - 1024) * 2 = 4096.
      double sNew = (p2 - p1) / (static_cast<double>(c2) - c1);
      // Equal physical values of C1 and C2 give no scale; the old calibration stays.
      if (sNew == 0.0 || !std::isfinite(sNew)) return true;
      rec.cal1Level = c1;
      rec.cal2Level = c2;
      rec.sensitivity = sNew;
      // The zero is a whole level, so the physical values can shift by up to half a level. The
      // triggers are placed from this rounded zero and must follow it.
      rec.zeroLevel = roundToInt32(c1 - p1 / sNew);
      rec.trigger0Level = roundToLevel16(pT0 / sNew + rec.zeroLevel);
      rec.trigger1Level = roundToLevel16(pT1 / sNew + rec.zeroLevel);
      break;
    }
    case kNewTrigger0:
      rec.trigger0Level = roundToLevel16(level);
      break;
    case kNewTrigger1:
      rec.trigger1Level = roundToLevel16(level);
      break;
    default:
      return false;
  }
  // Keeps T0 <= T1 after every change; T1 is the one that gives way, even when T1 itself was just
  // moved below T0.
  if (rec.trigger1Level < rec.trigger0Level) rec.trigger1Level = rec.trigger0Level;
  task.taskModified = true;
  return false;
}

std::string channelLabel(int ch) {
  const ChannelRecord& rec = task.channelTable[ch];
  // With two DA channels, slot -1 reads "B 1: " and slot 0 "B 2: ", each followed by the name.
  if (isDa(ch)) return "B" + twoColumns(daChannelNumber(ch)) + ": " + rec.name;
  return "#" + twoColumns(ch) + ": " + rec.name;
}

// ---- Time stamp ----------------------------------------------------------------------------

void captureMeasurementTime() { task.measurementTime = plat::localDateTime(); }

std::string timeStampedRemark(std::string_view oldLine, const plat::DateTime& t) {
  char stamp[64];
  // The remainders keep each field to its width, which the fixed 20 characters taken below depend
  // on.
  std::snprintf(stamp, sizeof stamp, "%04d.%02d.%02d-%02d:%02d:%02d ", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  std::string line(stamp, 20);
  // Everything after the stamp's 20 characters stays, up to the line's full length.
  if (oldLine.size() > 20) line += oldLine.substr(20);
  // Leaves up to 43 characters of the old line after the stamp.
  return cutText(line, kRemarkLength);
}

// Uses the time stored by captureMeasurementTime, not the present one, so that call must come
// first. Stamping again replaces the earlier stamp; the first stamp overwrites whatever stood in
// those columns.
void stampTaskRemark() {
  task.taskRemarks[0] = timeStampedRemark(task.taskRemarks[0], task.measurementTime);
}

}  // namespace merak
