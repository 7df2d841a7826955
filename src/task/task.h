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

// channelTable[i] for i in -9..33: DA channels 1 - daChannelCount..0, AD channels
// 1..adChannelCount, the template at 33.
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

extern ChannelTable channelTable;
inline ChannelRecord& channelTemplate() { return channelTable[kTemplateIndex]; }

// ---- Converter facts the model depends on (set by the card selection) ----------------------

extern int32_t adLevelMin, adLevelMax;  // 0, 4096 before any card is chosen
extern int32_t daLevelMin, daLevelMax;  // 0, 4096 before any card is chosen
// Bits of controlWord that do not carry the input number; all ones before a card is chosen.
extern uint16_t controlInputMask;
// controlWord given to the template when it is built.
extern uint16_t templateControlWord;
// The card selection calls this: the next inserted channel takes channel 1's word as its base.
void forgetInsertBase();

// ---- Task globals --------------------------------------------------------------------------

extern int16_t adChannelCount;  // 1..32
extern int16_t daChannelCount;  // 0..10, from the converter configuration
extern int16_t dataValid;       // >= 1 while the AD channels hold samples
extern int16_t triggerChannel;
extern int16_t triggerMode;  // 0 none, 1 inside T0..T1, 2 outside
extern int16_t spectrumWindow;
extern int16_t spectrumEqualize;
extern BoundedText<kTaskNameLength> taskName;
extern std::array<BoundedText<kRemarkLength>, 3> taskRemarks;
extern double sampleRate;
extern double excitationRate;
extern double viewRate;
extern int32_t viewSampleCount;
extern int32_t sampleCount;
extern double filterFrequency;
extern BoundedText<kTaskDirLength> taskDir;
extern BoundedText<kTaskFileNameLength> taskFileName;
extern bool taskModified;
extern int32_t blockStart, blockEnd;
extern int32_t adBlockStart, adBlockEnd;
extern int16_t currentChannel;
extern int32_t maxSamplesPerChannel;
extern int16_t memoryTooSmall;
extern BoundedText<kProtocolDeviceLength> protocolDevice;

// Further task parameters, stored with the task.
extern int16_t butterworthOrder;
extern int16_t summationWidth;
extern double outlierWidth;
extern double bandHalfWidth;
extern int16_t frequencyAxisLog;
extern int16_t amplitudeAxis;
extern int16_t rmsSpectrum;
extern int16_t windowGainCorrection;
extern int16_t weightingFilter;
extern int16_t remarkDisplay;  // bit 0 task remarks, bit 1 channel remarks in graph views
extern int16_t stationarityDivisions;

// Direction of the last physicalToLevel saturation: -1, 0 or +1.
extern int16_t levelOverflow;

// Values above 1 have been used for "valid" too.
inline bool haveData() { return dataValid >= 1; }

// The selected sample range.
struct Block {
  int32_t start = 0;
  int32_t end = 0;
  int32_t length() const { return end - start + 1; }
};
inline Block currentBlock() { return {blockStart, blockEnd}; }
inline void setBlock(Block b) {
  blockStart = b.start;
  blockEnd = b.end;
}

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
extern SampleStore sampleStore;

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

// ---- Operations ----------------------------------------------------------------------------

void initialiseTask();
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
inline int daChannelNumber(int ch) { return ch + daChannelCount; }

// ---- Time stamp of a measurement -----------------------------------------------------------

extern plat::DateTime measurementTime;
// Taken as a measurement starts.
void captureMeasurementTime();
// The first remark line with the 20-character stamp "yyyy.mm.dd-hh:mm:ss " in place of its
// first 20 characters.
std::string timeStampedRemark(std::string_view oldLine, const plat::DateTime& t);
// taskRemarks[0] := timeStampedRemark(taskRemarks[0], measurementTime).
void stampTaskRemark();

}  // namespace merak
