#include "platform/io_bus/card_families.h"

namespace plat::cards {
namespace {

// Values: a constant, bits of the control word W (L is its low byte), the settling count S.
constexpr Value k(uint8_t v) { return {Value::constant, 0, 0, v}; }
constexpr Value w(uint8_t shift, uint16_t mask, uint8_t add = 0) { return {Value::controlWord, shift, mask, add}; }
constexpr Value kL = w(0, 0xFF);
constexpr Value kS{Value::settling, 0, 0xFFFF, 0};

constexpr Step out(int8_t offset, Value v) { return {Step::write, offset, v}; }
constexpr Step in(int8_t offset) { return {Step::read, offset, {}}; }
constexpr Step inw(int8_t offset) { return {Step::readWord, offset, {}}; }
constexpr Step settle(Value passes = kS) { return {Step::settle, 0, passes}; }
constexpr Step settleLong() { return {Step::settleLong, 0, kS}; }
constexpr Step waitEnd() { return {Step::waitEnd, 0, {}}; }

constexpr Step outw(int8_t offset, uint16_t v) { return {Step::writeWord, offset, {Value::constant, 0, 0, v}}; }
constexpr Step reset() { return {Step::resetCard}; }
constexpr Step pollWhileAbove(int8_t offset, uint16_t value, uint16_t limit) {
  return {Step::pollWhileAbove, offset, k(static_cast<uint8_t>(value)), limit};
}
constexpr Step pollWhileSet(int8_t offset, uint8_t bits, uint16_t limit) {
  return {Step::pollWhileSet, offset, k(bits), limit};
}
constexpr Step pollUntilSet(int8_t offset, uint8_t bits, uint16_t limit) {
  return {Step::pollUntilSet, offset, k(bits), limit};
}
constexpr Step failIfFF(int8_t offset) { return {Step::failIfFF, offset}; }
constexpr Step store() { return {Step::store}; }

// The registers of a family, from the parts that differ.
constexpr Registers registers(Field input, Field range, int8_t start, StartKind startKind, int8_t status,
                              uint8_t endBits, bool doneWhenSet, DataRegisters data, int8_t digitalOut,
                              int8_t da, uint8_t daShift = 0) {
  return {input, range, start, startKind, status, endBits, doneWhenSet, data, digitalOut, da, daShift};
}
constexpr DataRegisters bytes(int8_t low, int8_t high, uint8_t highMask, bool highFirst, uint8_t highBias = 0) {
  return {low, high, -1, highMask, highBias, 0, highFirst, false};
}
constexpr DataRegisters word(int8_t at, uint8_t shift = 0) { return {-1, -1, at, 0xFF, 0, shift, true, false}; }
constexpr Field none{};

// ---- PCL 812/711 and PCA 1208 (family 0) --------------------------------------------------------
// 4/5 data (busy bit 4 of 5) | 9 range, 10 input, 11 mode, 12 start, 13 digital output, 4..7 outputs
constexpr Registers kPcl812 = registers({10, 0, 0x1F}, {9, 0, 0x07}, 12, StartKind::anyWrite, 5, 0x10, false,
                                        bytes(4, 5, 0x0F, true), 13, 4);
constexpr Step kPcl812Reset[] = {out(11, k(1)), in(5), in(4)};
constexpr Step kPcl812Test[] = {reset(), out(10, k(0)), out(9, k(0)), out(12, k(0)), pollWhileAbove(5, 15, 300),
                                failIfFF(5), reset()};
constexpr Step kPcl812Convert[] = {out(10, kL), out(9, w(5, 0x07)), {Step::readRepeat, 12, kS}, out(12, k(0)),
                                   waitEnd()};
// The start writes the last byte the settling reads gave.
constexpr Step kPcl812BurstStart[] = {out(10, kL), out(9, w(5, 0x07)), {Step::readRepeat, 12, kS}};
constexpr Step kPcl812BurstSample[] = {out(12, {Value::lastRepeatRead, 0, 0xFF, 0}), waitEnd(), store()};

// ---- ADAB (family 1) ----------------------------------------------------------------------------
// 8 data word | 10 status (busy bit 7, clock edge bit 1) | 0 input + gain (bits 6-7 = 3 - gain),
// 1 control, 2..5 outputs, 6 digital output
constexpr Registers kAdab = registers({0, 0, 0x3F}, {0, 6, 0x03}, 1, StartKind::control, 10, 0x80, false, word(8),
                                      6, 2);
constexpr Step kAdabReset[] = {inw(8)};
constexpr Step kAdabTest[] = {out(11, k(0xBF)), out(10, k(0)),   out(1, k(0)),   out(0, k(0xC0)),
                              out(15, k(0x36)), out(15, k(0x70)), out(1, k(0x10)), outw(2, 2048),
                              outw(4, 2048),    pollWhileSet(10, 0x80, 200), {Step::failIfWordFF, 8}, reset()};
constexpr Step kAdabConvert[] = {out(0, kL), settleLong(), out(1, k(0)), out(1, k(0x10)), waitEnd()};
constexpr Step kAdabBurstStart[] = {out(0, kL), settleLong(), out(1, k(0x90)), inw(8)};
constexpr Step kAdabBurstSample[] = {waitEnd(), store()};
constexpr Step kAdabBurstEnd[] = {out(1, k(0x10)), waitEnd(), inw(8)};

// ---- PCL 714 (family 2) -------------------------------------------------------------------------
// 4/5 data (busy bit 6) | 10 input, 11 start on a rising bit 0, 13 digital output, 4..7 outputs
constexpr Registers kPcl714 = registers({10, 0, 0x0F}, none, 11, StartKind::risingBit0, 5, 0x40, false,
                                        bytes(4, 5, 0x3F, true), 13, 4);
constexpr Step kPcl714Reset[] = {in(5), in(4)};
constexpr Step kPcl714Test[] = {reset(), out(10, k(0)), out(9, k(0)), out(11, k(1)), pollWhileAbove(5, 63, 300),
                                failIfFF(5), reset()};
constexpr Step kPcl714Convert[] = {out(10, kL), out(11, k(0)), settle(), out(11, k(1)), out(11, k(0)), waitEnd()};
constexpr Step kPcl714BurstStart[] = {out(10, kL), out(11, k(0)), settle()};
constexpr Step kPcl714BurstSample[] = {out(11, k(1)), out(11, k(0)), waitEnd(), store()};

// ---- PCL 818 (family 3) -------------------------------------------------------------------------
// 0 data word (level << 4, the input below), 8 status (busy bit 7) | 0 start, 1 range,
// 2 multiplexer (first channel in bits 0-3, last in 4-7), 3 digital output, 4..7 outputs (<< 4)
constexpr Registers kPcl818 = registers({2, 0, 0x0F}, {1, 0, 0x0F}, 0, StartKind::anyWrite, 8, 0x80, false,
                                        word(0, 4), 3, 4, 4);
constexpr Step kPcl818Reset[] = {out(2, k(0)), out(1, k(8)), out(8, k(0)), out(9, k(0))};
constexpr Step kPcl818Test[] = {reset(), out(0, k(0)), pollWhileSet(8, 0x80, 300), failIfFF(0), reset()};
// The settling count is the high byte of W.
constexpr Step kPcl818Convert[] = {out(2, kL), out(1, w(4, 0x0F)), settle(w(8, 0xFF)), out(0, k(0)), waitEnd()};
// First and last multiplexer channel both the input; each word read is written back, which
// starts the next conversion.
constexpr Step kPcl818BurstStart[] = {out(2, {Value::controlWord, 0, 0x0F, 0, 0x11}), out(1, w(4, 0x0F)), settle(),
                                      out(0, k(0))};
constexpr Step kPcl818BurstSample[] = {waitEnd(), store(), out(0, {Value::lastWord, 0, 0xFF, 0})};

// ---- PCA 1215 (family 4) ------------------------------------------------------------------------
// 2 status (busy bits 4-7, data bits 11-8) | 2 input and start; 3 data low | 3 digital output.
// Its outputs are on the PCA 1204 beside it.
constexpr Registers kPca1215 = registers({2, 0, 0x0F}, none, 2, StartKind::withInput, 2, 0xF0, false,
                                         {3, 2, -1, 0x0F, 0, 0, true, true}, 3, -1);
constexpr Step kPca1215Test[] = {in(3), in(2), out(2, k(0)), pollWhileSet(2, 0x80, 200), failIfFF(2), in(3),
                                 {Step::extraOutputsMid}, reset()};
constexpr Step kPca1215Convert[] = {settle(), out(2, kL), waitEnd()};
constexpr Step kPca1215BurstSample[] = {out(2, kL), waitEnd(), store()};

// ---- LPM 16 (family 7) --------------------------------------------------------------------------
// 0 status (done bit 0, calibrating bit 4), 2/3 data | 0 input (with bit 7 set), 1 reset of the
// done flag, 4 digital output, 7 calibrate, 8 start on 0 after non-zero
constexpr Registers kLpm16 = registers({0, 0, 0x0F}, none, 8, StartKind::zeroAfterNonZero, 0, 0x01, true,
                                       bytes(2, 3, 0xFF, false), 4, 4);
// The LPM reset (out 1, in 2, in 3) closes the card reset.
constexpr Step kLpm16Reset[] = {out(0, k(0x80)), out(7, k(0)), out(11, k(0x34)), out(6, k(0)),
                                out(1, k(0)),    in(2),        in(3)};
constexpr Step kLpm16Test[] = {reset(),       out(0, k(0x80)), out(11, k(0x30)), out(1, k(0)), in(2), in(3),
                               out(8, k(10)), out(8, k(0)),    pollUntilSet(0, 0x01, 2000),
                               {Step::failIfPairFF, 2, k(3)},  out(7, k(1)), in(7),
                               {Step::calibrate, 0, k(0x10), 16}, out(7, k(0)), out(1, k(0)), in(2), in(3)};
constexpr Step kLpm16Convert[] = {out(11, k(0x30)), out(0, w(0, 0x0F, 0x80)), out(8, kS), out(8, k(0)), waitEnd()};
constexpr Step kLpm16BurstStart[] = {out(11, k(0x30)), out(1, k(0)), in(2), in(3), out(0, w(0, 0x0F, 0x80)),
                                     out(8, kS),       out(8, k(0))};
constexpr Step kLpm16BurstSample[] = {waitEnd(), out(8, k(2)), out(8, k(0)), store()};
constexpr Step kLpm16BurstEnd[] = {waitEnd(), out(1, k(0)), in(2), in(3)};

// ---- PCA 1408 (family 10) -----------------------------------------------------------------------
// As family 0 with busy bit 6 and the high data bits offset by 32. Inputs 0..15: bit 4 of L
// belongs to the range.
constexpr Registers kPca1408 = registers({10, 0, 0x0F}, {9, 0, 0x0F}, 12, StartKind::anyWrite, 5, 0x40, false,
                                         bytes(4, 5, 0x3F, true, 32), 13, 4);
constexpr Step kPca1408Test[] = {reset(), out(10, k(0)), out(9, k(0)), out(12, k(0)), pollWhileAbove(5, 63, 300),
                                 failIfFF(5), reset()};
constexpr Step kPca1408Convert[] = {out(10, w(0, 0x0F)), out(9, w(4, 0x0F)), settle(), out(12, k(0)), waitEnd()};
constexpr Step kPca1408BurstStart[] = {out(10, w(0, 0x0F)), out(9, w(4, 0x0F)), settle()};
// The burst takes the high bits from the status read that saw the end.
constexpr Step kPca1408BurstSample[] = {out(12, k(0)), waitEnd(), {Step::storeFromStatus}};

// ---- DACPad 71 (family 13) ----------------------------------------------------------------------
// 4/5 data (busy bit 4 of 5) | 9 range bits 2-3, 10 input (or range bits 0-1 with bit 3 set),
// 12 start, 13 digital output; no outputs of its own (offset 0 as the card test sets it)
constexpr Registers kDacPad = registers({10, 0, 0x07}, {9, 0, 0x0C}, 12, StartKind::anyWrite, 5, 0x10, false,
                                        bytes(4, 5, 0xFF, true), 13, 0);
constexpr Step kDacPadReset[] = {out(11, k(0)), out(9, k(0)), out(10, k(8)), out(10, k(0)), in(5), in(4)};
constexpr Step kDacPadTest[] = {reset(), out(12, k(0)), pollWhileAbove(5, 15, 300), failIfFF(0), reset()};
constexpr Step kDacPadConvert[] = {out(10, w(0, 7)), out(9, w(4, 0x0C)), out(10, w(4, 3, 8)), settleLong(),
                                   out(12, k(0)), waitEnd()};
constexpr Step kDacPadBurstStart[] = {out(10, w(0, 7)), out(9, w(4, 0x0C)), out(10, w(4, 3, 8)), settleLong()};
constexpr Step kDacPadBurstSample[] = {out(12, k(0)), waitEnd(), store()};

// ---- DT 2812 (family 14) ------------------------------------------------------------------------
// 0 status (done bit 7), 2/3 data | 0 control, 1 input + range (bits 6-7) + start, 2..5 outputs,
// 6 digital output
constexpr Registers kDt2812 = registers({1, 0, 0x0F}, {1, 6, 0x03}, 1, StartKind::withInput, 0, 0x80, true,
                                        bytes(2, 3, 0xFF, false), 6, 2);
constexpr Step kDt2812Reset[] = {in(2), in(3)};
constexpr Step kDt2812Test[] = {out(0, k(0x30)), {Step::readRepeat, 0, {Value::constant, 0, 0, 300}}, reset(),
                                out(1, k(0)),    pollUntilSet(0, 0x80, 300), in(2), failIfFF(3), reset()};
constexpr Step kDt2812Convert[] = {out(1, kL), waitEnd()};
constexpr Step kDt2812BurstSample[] = {out(1, kL), waitEnd(), store()};

// ---- All of them ------------------------------------------------------------------------------------

struct Bursts {
  std::span<const Step> start, sample, end;
};

constexpr Family family(int number, const char* name, Registers r, std::span<const Step> reset,
                        std::span<const Step> test, std::span<const Step> convert, Bursts burst) {
  return {number, name, r, reset, convert, test, burst.start, burst.sample, burst.end};
}

const Family kFamilies[] = {
    family(pcl812, "PCL 812", kPcl812, kPcl812Reset, kPcl812Test, kPcl812Convert,
           {kPcl812BurstStart, kPcl812BurstSample, {}}),
    family(adab, "ADAB", kAdab, kAdabReset, kAdabTest, kAdabConvert, {kAdabBurstStart, kAdabBurstSample, kAdabBurstEnd}),
    family(pcl714, "PCL 714", kPcl714, kPcl714Reset, kPcl714Test, kPcl714Convert,
           {kPcl714BurstStart, kPcl714BurstSample, {}}),
    family(pcl818, "PCL 818", kPcl818, kPcl818Reset, kPcl818Test, kPcl818Convert,
           {kPcl818BurstStart, kPcl818BurstSample, {}}),
    family(pca1215, "PCA 1215", kPca1215, {}, kPca1215Test, kPca1215Convert, {{}, kPca1215BurstSample, {}}),
    family(lpm16, "LPM 16", kLpm16, kLpm16Reset, kLpm16Test, kLpm16Convert,
           {kLpm16BurstStart, kLpm16BurstSample, kLpm16BurstEnd}),
    family(pca1408, "PCA 1408", kPca1408, kPcl812Reset, kPca1408Test, kPca1408Convert,
           {kPca1408BurstStart, kPca1408BurstSample, {}}),
    family(dacPad71, "DACPad 71", kDacPad, kDacPadReset, kDacPadTest, kDacPadConvert,
           {kDacPadBurstStart, kDacPadBurstSample, {}}),
    family(dt2812, "DT 2812", kDt2812, kDt2812Reset, kDt2812Test, kDt2812Convert, {{}, kDt2812BurstSample, {}}),
};

}  // namespace

const Family* isaFamily(int number) {
  for (const Family& f : kFamilies)
    if (f.number == number) return &f;
  return nullptr;
}

}  // namespace plat::cards
