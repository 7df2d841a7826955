// Each converter card family once: its registers (offsets from the base address and the bits
// that matter) and the port sequences of its operations. The driver runs these sequences and the
// simulated cards answer on these registers, so the two read from one description and cannot
// drift apart. Families that do not convert on their own (the software successive
// approximation, the printer-port cards, the scanning card) keep their protocols in the driver,
// but take their register names from here too.
#pragma once

#include <cstdint>
#include <span>

namespace plat::cards {

// A byte the driver computes from the channel: ((source >> shift) & mask) * times + add, where
// the source is the channel's control word, its settling count, a byte or word the operation read
// before, or nothing (a constant `add`).
struct Value {
  enum Source : uint8_t {
    constant,
    controlWord,
    settling,
    lastRepeatRead,  // the byte the last repeated read gave
    lastWord,        // the last data word read
  };
  Source source = constant;
  uint8_t shift = 0;
  uint16_t mask = 0;
  uint16_t add = 0;
  uint8_t times = 1;  // ((source >> shift) & mask) * times + add
};

// One step of an operation.
struct Step {
  enum Kind : uint8_t {
    write,        // out(B + offset, value)
    read,         // in(B + offset), discarded
    readWord,     // inw(B + offset), discarded
    readRepeat,   // in(B + offset), value times: the settling of cards that settle by reading
    settle,       // a delay of value passes
    settleLong,   // a delay of value long passes
    waitEnd,      // polls the end-of-conversion bit of the registers
    // The card test's steps. A poll that runs out of its limit ends the test with 1 (no end of
    // conversion); a check that reads 0xFF makes the result 2 (data unreadable).
    writeWord,      // outw(B + offset, value)
    resetCard,      // the family's reset
    pollWhileAbove, // poll while in(B + offset) > value, at most limit reads
    pollWhileSet,   // poll while in(B + offset) has any bit of value
    pollUntilSet,   // poll until in(B + offset) has a bit of value
    failIfFF,       // in(B + offset) = 0xFF gives 2
    failIfWordFF,   // inw(B + offset) = 0xFFFF gives 2
    failIfPairFF,   // in(B + offset) and in(B + value) both 0xFF give 2 at once
    calibrate,      // up to limit checks of a bit of in(B + offset) while it is set, 100 ms apart
    extraOutputsMid,  // every output of the extra output card to mid-scale (the card's own rule)
    // A burst's steps.
    store,            // the level from the data registers into the burst's cell
    storeFromStatus,  // the same, the high bits taken from the status read that saw the end
  };
  Kind kind;
  int8_t offset = 0;
  Value value{};
  uint16_t limit = 0;
};

// Where a field sits in a register: field = (byte >> shift) & mask.
struct Field {
  int8_t offset = -1;
  uint8_t shift = 0;
  uint8_t mask = 0;
};

enum class StartKind : uint8_t {
  anyWrite,          // any write to the start register
  risingBit0,        // bit 0 of the start register going from 0 to 1
  zeroAfterNonZero,  // a 0 written after a value that was not
  withInput,         // writing the input starts the conversion
  control,           // the control register's convert codes (ADAB: 0x10 once, 0x90 continuous)
};

// How the result is assembled once the conversion ended. A byte pair is read in the order the
// documentation writes it: high first where it writes (high AND mask) << 8 OR low.
struct DataRegisters {
  int8_t low = -1, high = -1;  // byte registers
  int8_t word = -1;            // a word register instead (low byte at word, high at word + 1)
  uint8_t highMask = 0xFF;
  uint8_t highBias = 0;   // the card adds this to the high bits (the driver takes it off)
  uint8_t wordShift = 0;  // the word holds the level << shift, the input in the bits below
  bool highFirst = true;
  bool highFromStatus = false;  // the status read that saw the end carries the high bits
};

struct Registers {
  Field input, range;
  int8_t start = -1;
  StartKind startKind = StartKind::anyWrite;
  int8_t status = -1;
  uint8_t endBits = 0;      // the end-of-conversion bits of the status register
  bool doneWhenSet = false;  // they read 1 when it ended (else 1 while it runs)
  DataRegisters data;
  int8_t digitalOut = -1;
  int8_t da = -1;      // first analog output (low byte, high byte per output); -1 none
  uint8_t daShift = 0;  // outputs take the value << daShift
};

struct Family {
  int number = -1;
  const char* name = "";
  Registers registers;
  std::span<const Step> reset;    // to a known idle state
  std::span<const Step> convert;  // one conversion of the channel, up to its end
  std::span<const Step> test;     // the card test: 0 good, 1 no end of conversion, 2 unreadable
  // A burst of conversions of one channel: once before, per sample, once after.
  std::span<const Step> burstStart, burstSample, burstEnd;
};

// The family that converts on its own, or nullptr (5, 6, 8, 11, 12 and unknown numbers).
const Family* isaFamily(int number);

// Family numbers, as the card catalogue gives them.
enum Number : int {
  pcl812 = 0, adab = 1, pcl714 = 2, pcl818 = 3, pca1215 = 4, adicom1216 = 5, pca1226 = 6,
  lpm16 = 7, emmp1208 = 8, pca1408 = 10, adicom1216A = 11, das8 = 12, dacPad71 = 13, dt2812 = 14,
};

// ADICOM 1216 and 1216A: a DAC, a comparator and a multiplexer; the program converts.
namespace successiveApproximation {
constexpr int comparator = 1;  // read: bit 0 = 1 while the input lies below the DAC code
constexpr int dacLow = 1;      // write: DAC bits 7-0
constexpr int dacHigh = 2;     // write: multiplexer input in bits 4-7, DAC bits 11-8 in 0-3
constexpr int output = 3;      // 1216A: analog output, bits 5-0, then bits 11-6 with bit 6 set
constexpr uint8_t outputHighHalf = 0x40;
}  // namespace successiveApproximation

// EMMP 1208 and DAS 8 on a printer port: data, status and control of the port, and the card's
// registers behind them (chosen in control bits 0-2, latched by a rising bit 3).
namespace printerPort {
constexpr int data = 0, status = 1, control = 2;
constexpr uint8_t strobe = 8;
constexpr uint8_t busy = 0x80;      // status bit 7
constexpr int nibbleShift = 3;      // status bits 3-6 carry a nibble of the result
constexpr int regInput = 0, regStart = 1, regDigitalOut = 2, regInit = 3, regOutput0 = 4, regOutput1 = 6;
// The nibble the status shows, by control: 2 bits 11-8, 1 bits 7-4, 0 bits 3-0.
constexpr uint8_t nibbleHigh = 2, nibbleMiddle = 1, nibbleLow = 0;
}  // namespace printerPort

// PCA 1226: the card scans a programmed list of channels into a result buffer.
namespace scanCard {
constexpr int p0 = 0;  // write: list data; read: result words, low byte then high byte
constexpr int p1 = 1;  // write: list index
constexpr int p2 = 2;  // write: control; read: status
constexpr int p3 = 3;  // write: end of the list; read: acknowledge of the data flag
constexpr uint8_t listDigitalOut = 0x60, listEntry = 0x40, startScan = 0x11;
constexpr uint8_t scanning = 0x01, dataReady = 0x02;  // status bits
constexpr int da = 4, digitalOut = 12;
}  // namespace scanCard

}  // namespace plat::cards
