// The one task in memory: the channel table, the task parameters, the sample pool and the block,
// with the conversions between converter levels and physical values and the operations that
// change the channel table.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace merak {

// ---- Texts with a declared maximum length --------------------------------------------------

// The one place where a text is cut to its declared maximum length.
std::string cutText(std::string_view text, std::size_t maxLength);

// A std::string that never holds more than N characters: construction, assignment and += cut.
// It is a std::string otherwise, so it concatenates, compares and binds to const std::string&.
// Calls that take a std::string& (getline, append) bypass the cut: read into a std::string and
// assign.
template <std::size_t N>
class BoundedText : public std::string {
 public:
  static constexpr std::size_t maxLength = N;
  BoundedText() = default;
  BoundedText(std::string_view s) : std::string(cutText(s, N)) {}
  BoundedText(const std::string& s) : std::string(cutText(s, N)) {}
  BoundedText(const char* s) : std::string(cutText(s, N)) {}
  BoundedText& operator=(std::string_view s) {
    std::string::operator=(cutText(s, N));
    return *this;
  }
  BoundedText& operator=(const std::string& s) { return *this = std::string_view(s); }
  BoundedText& operator=(const char* s) { return *this = std::string_view(s); }
  BoundedText& operator+=(std::string_view s) {
    std::string joined = *this;
    joined += s;
    return *this = std::string_view(joined);
  }
  BoundedText& operator+=(char c) { return *this += std::string_view(&c, 1); }
};

// Declared lengths. Paths and file names keep their whole Linux form; the editors scroll.
constexpr std::size_t kUnitLength = 9;
constexpr std::size_t kNameLength = 31;
constexpr std::size_t kRemarkLength = 63;
constexpr std::size_t kTaskNameLength = 31;
constexpr std::size_t kTaskDirLength = 4095;
constexpr std::size_t kTaskFileNameLength = 255;
constexpr std::size_t kProtocolDeviceLength = 255;

// ---- Channel records -----------------------------------------------------------------------

struct ChannelRecord {
  uint16_t controlWord = 0x0800;
  uint16_t digitalOut = 0;
  int32_t bufferCapacity = 1024;
  int32_t definedCount = 1;
  int32_t zeroLevel = 0;
  int32_t cal1Level = 2048;
  int32_t cal2Level = 4096;
  int32_t dataMax = 4096;
  int32_t dataMin = 0;
  int16_t trigger0Level = 2048;
  int16_t trigger1Level = 4096;
  double sensitivity = 1.0;
  double dbAtReference = 0.0;
  double dbReference = 1.0;
  BoundedText<kUnitLength> unit = "[-]";
  BoundedText<kNameLength> name;
  BoundedText<kRemarkLength> remark1, remark2, remark3;
  // Offset of the channel's samples in the pool, in units of 8 samples; run-time only.
  uint32_t sampleSegment = 0xA000;
  int32_t viewLow = 0, viewHigh = 4096;
  int32_t scopeLow = 0, scopeHigh = 4096;
  int16_t reserved1 = 0, reserved2 = 0, reserved3 = 255, reserved4 = 40;
  double ignoredRange = 0.0;
  double fatigueLimit = 200.0;
  double cyclesToFatigueLimit = 2000000.0;
  double woehlerExponent = 3.45;
  double cortenDolanConstant = 0.8;
  double rainflowLowLevel = -1.0, rainflowHighLevel = 1.0;
  int16_t rainflowLevelCount = 0;
  int16_t colour = 15;
  int16_t decibels = 0;
};

constexpr int kFirstChannelIndex = -9;  // lowest DA slot
constexpr int kLastChannelIndex = 33;   // the template
constexpr int kTemplateIndex = 33;
constexpr int kMaxAdChannels = 32;
constexpr int kMaxDaChannels = 10;

// The channel records, indexed -9..33.
class ChannelTable {
 public:
  ChannelRecord& operator[](int i) {
    assert(i >= kFirstChannelIndex && i <= kLastChannelIndex);
    return slots_[static_cast<std::size_t>(i - kFirstChannelIndex)];
  }
  const ChannelRecord& operator[](int i) const {
    assert(i >= kFirstChannelIndex && i <= kLastChannelIndex);
    return slots_[static_cast<std::size_t>(i - kFirstChannelIndex)];
  }
  static constexpr bool valid(int i) { return i >= kFirstChannelIndex && i <= kLastChannelIndex; }

 private:
  std::array<ChannelRecord, kLastChannelIndex - kFirstChannelIndex + 1> slots_{};
};

// ---- Sample pool ---------------------------------------------------------------------------

// Samples are signed 16-bit converter levels; the pool is counted in units of 16 bytes
// (8 samples). Every offset below is in units from the start of the pool.
struct SampleStore {
  uint32_t poolSegment = 0;
  uint32_t poolParagraphs = 0;
  uint32_t adPoolSegment = 0;
  uint32_t adPoolParagraphs = 0;
  uint32_t paragraphsPerAdChannel = 0;
};

constexpr uint32_t kSamplesPerUnit = 8;
constexpr uint32_t kMinAdUnits = 512;
constexpr int kDefaultPoolMiB = 64;
constexpr int kMaxPoolMiB = 2048;

// --pool-mib: accepts a whole number of MiB, 1..kMaxPoolMiB.
bool setPoolMiB(std::string_view text);
int poolMiB();
// Takes a pool of `bytes` (cut to whole units); false when the memory cannot be had.
// The previous pool, if any, is given back first.
bool reserveSamplePool(std::size_t bytes);
// Start-up: reserves the configured pool, or writes "Neni rezerva pameti pro ulozeni dat!" and
// ends the program with exit code 255.
void reserveSamplePoolOrExit();
// The whole pool, poolParagraphs * 8 samples (empty before a reservation).
std::span<int16_t> poolSamples();

// Unit count of a DA buffer of `capacity` samples.
constexpr uint32_t unitsForSamples(int64_t capacity) {
  return capacity <= 0 ? 0
                       : static_cast<uint32_t>((capacity + kSamplesPerUnit - 1) / kSamplesPerUnit);
}
// Samples channel ch can hold where it lies: maxSamplesPerChannel for an AD channel,
// bufferCapacity for a DA channel, never past the end of the pool.
int32_t channelCapacity(int ch);
// The channel's samples, channelCapacity(ch) of them.
std::span<int16_t> channelSamples(int ch);

// ---- Converter facts the model depends on (set by the card selection) ----------------------

struct ConverterFacts {
  int32_t adLevelMin = 0, adLevelMax = 4096;  // before any card is chosen
  int32_t daLevelMin = 0, daLevelMax = 4096;
  // Bits of controlWord that do not carry the input number; all ones before a card is chosen.
  uint16_t controlInputMask = 0xFFFF;
  // controlWord given to the template when it is built.
  uint16_t templateControlWord = 0x0800;
  // Base word and digital output for inserted channels, taken from channel 1 on the first
  // insert after a card selection.
  bool insertBaseKnown = false;
  uint16_t insertBaseWord = 0;
  uint16_t insertDigitalOut = 0;
};
extern ConverterFacts converterFacts;
// The card selection calls this: the next inserted channel takes channel 1's word as its base.
void forgetInsertBase();

// ---- The task ------------------------------------------------------------------------------

constexpr std::size_t kSeriesFileNameLength = 50;

// Task parameters kept in the configuration file whose screens are the measurement run, the task
// dialogs, the meter and the graph views. A new task carries them over from the one before, as
// the dialogs that set them expect.
struct TaskSettings {
  int16_t resetBeforeStart = 1;     // 0 discard old samples before a run, 1 append
  int16_t timeStampOption = 0;      // 1 keep the start time in remark 1
  int16_t meterAveraging = 1;       // readings averaged per meter value, 1..256
  double delayBetweenStarts = 0.0;  // s, 0 = no alignment
  double preStartDelay = 0.0;       // s
  int16_t seriesMode = 1;           // 1 off, 2 repeat only, 3 data, 4 complete task
  int16_t seriesRepetitions = 1;    // 1..999
  int16_t seriesIndex = 0;          // 0..999
  BoundedText<kSeriesFileNameLength> seriesFileName = "AUTO";
  int16_t graphTopMargin = 0;   // 0..99 lines
  int16_t graphLeftMargin = 0;  // 0..99 characters
  int16_t keepGraphCursor = 0;  // 0 clear, 1 keep
};

// The one task in memory. The initialisers are the values of a fresh program.
struct Task : TaskSettings {
  // channelTable[i] for i in -9..33: DA channels 1 - daChannelCount..0, AD channels
  // 1..adChannelCount, the template at 33.
  ChannelTable channelTable;
  int16_t adChannelCount = 1;  // 1..32
  int16_t daChannelCount = 0;  // 0..10, from the converter configuration
  int16_t dataValid = 0;       // >= 1 while the AD channels hold samples
  int16_t triggerChannel = 1;
  int16_t triggerMode = 0;  // 0 none, 1 inside T0..T1, 2 outside
  int16_t spectrumWindow = 0;
  int16_t spectrumEqualize = 0;
  BoundedText<kTaskNameLength> taskName = "Initial set";
  std::array<BoundedText<kRemarkLength>, 3> taskRemarks;
  double sampleRate = 500.0;
  double excitationRate = 500.0;
  double viewRate = 500.0;
  int32_t viewSampleCount = 0;
  int32_t sampleCount = 0;
  double filterFrequency = 100.0;
  BoundedText<kTaskDirLength> taskDir;  // the current directory once a task is started
  BoundedText<kTaskFileNameLength> taskFileName = "BASICKON";
  bool taskModified = false;
  // The block, the selected sample range.
  int32_t blockStart = 0, blockEnd = 0;
  // The AD block remembered while a DA channel is viewed, and the kind clampBlock saw last.
  int32_t adBlockStart = 0, adBlockEnd = 0;
  bool lastClampWasDa = false;
  int16_t currentChannel = 1;
  int32_t maxSamplesPerChannel = 0;
  int16_t memoryTooSmall = 0;
  BoundedText<kProtocolDeviceLength> protocolDevice;  // "PRN" once a task is started

  // Further task parameters, stored with the task.
  int16_t butterworthOrder = 6;
  int16_t summationWidth = 6;
  double outlierWidth = 3.0;
  double bandHalfWidth = 0.0;
  int16_t frequencyAxisLog = 0;
  int16_t amplitudeAxis = 0;
  int16_t rmsSpectrum = 0;
  int16_t windowGainCorrection = 0;
  int16_t weightingFilter = 0;
  int16_t remarkDisplay = 0;  // bit 0 task remarks, bit 1 channel remarks in graph views
  int16_t stationarityDivisions = 10;

  // Direction of the last physicalToLevel saturation: -1, 0 or +1.
  int16_t levelOverflow = 0;

  SampleStore sampleStore;
  // Taken as a measurement starts.
  plat::DateTime measurementTime{};
};
extern Task task;

inline ChannelRecord& channelTemplate() { return task.channelTable[kTemplateIndex]; }

// Values above 1 have been used for "valid" too.
inline bool haveData() { return task.dataValid >= 1; }

// The selected sample range.
struct Block {
  int32_t start = 0;
  int32_t end = 0;
  int32_t length() const { return end - start + 1; }
};
inline Block currentBlock() { return {task.blockStart, task.blockEnd}; }
inline void setBlock(Block b) {
  task.blockStart = b.start;
  task.blockEnd = b.end;
}

// ---- Operations ----------------------------------------------------------------------------

// A new task: every task variable to its initial value, keeping what outlives a task (the
// converter's DA channel count, the band half width, the protocol device, the settings).
void initialiseTask();
// The task of a fresh program, with the converter facts of no card chosen and the output
// device's memory of a fresh program; the pool stays.
void resetTask();
void clearData();
void layoutSampleStore();
// Rebuilds channelTemplate with the defaults for the level range of currentChannel's kind.
void buildChannelTemplate();
void insertChannel(int position);
void deleteChannel(int position);
void selectViewChannel(int ch);
void clampBlock(int ch);
void scanChannelExtremes(int ch);
// Largest and smallest sample of from..to (cut to the samples held); false when none lie there.
bool scanRangeExtremes(int ch, int32_t from, int32_t to, int32_t& outMax, int32_t& outMin);

double levelToPhysical(const ChannelRecord& rec, double level);
double levelToPhysical(int ch, double level);
int16_t physicalToLevel(const ChannelRecord& rec, double value);
int16_t physicalToLevel(int ch, double value);
std::string unitText(int ch);

// Kinds of recalibrate.
enum RecalibrateKind : int {
  kNewZero = 0,
  kNewCal1 = 1,
  kNewCal2 = 2,
  kNewTrigger0 = 3,
  kNewTrigger1 = 4
};
// Moves one calibration point to `level`, keeping the physical meaning of the stored levels;
// true on a conflict (nothing changed).
bool recalibrate(int ch, int32_t level, int kind);

// "#" + k (two columns) + ": " + name, or "B" + number for a DA channel.
std::string channelLabel(int ch);
// 1-based number of a DA channel as the user sees it (the lowest slot is 1).
inline int daChannelNumber(int ch) { return ch + task.daChannelCount; }

// ---- Time stamp of a measurement -----------------------------------------------------------

void captureMeasurementTime();
// The first remark line with the 20-character stamp "yyyy.mm.dd-hh:mm:ss " in place of its
// first 20 characters.
std::string timeStampedRemark(std::string_view oldLine, const plat::DateTime& t);
// taskRemarks[0] := timeStampedRemark(taskRemarks[0], measurementTime).
void stampTaskRemark();

}  // namespace merak
