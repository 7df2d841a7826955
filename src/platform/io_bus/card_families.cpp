#include "platform/io_bus/card_families.h"

#include <array>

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

// PCL 812/711 and PCA 1208.
constexpr Step kPcl812Reset[] = {out(11, k(1)), in(5), in(4)};
constexpr Step kPcl812Convert[] = {out(10, kL), out(9, w(5, 0x07)), {Step::readRepeat, 12, kS}, out(12, k(0)),
                                   waitEnd()};
// ADAB.
constexpr Step kAdabReset[] = {inw(8)};
constexpr Step kAdabConvert[] = {out(0, kL), settleLong(), out(1, k(0)), out(1, k(0x10)), waitEnd()};
// PCL 714.
constexpr Step kPcl714Reset[] = {in(5), in(4)};
constexpr Step kPcl714Convert[] = {out(10, kL), out(11, k(0)), settle(), out(11, k(1)), out(11, k(0)), waitEnd()};
// PCL 818: the settling count is the high byte of W.
constexpr Step kPcl818Reset[] = {out(2, k(0)), out(1, k(8)), out(8, k(0)), out(9, k(0))};
constexpr Step kPcl818Convert[] = {out(2, kL), out(1, w(4, 0x0F)), settle(w(8, 0xFF)), out(0, k(0)), waitEnd()};
// PCA 1215: writing the input starts the conversion.
constexpr Step kPca1215Convert[] = {settle(), out(2, kL), waitEnd()};
// LPM 16: the LPM reset closes the card reset.
constexpr Step kLpm16Reset[] = {out(0, k(0x80)), out(7, k(0)), out(11, k(0x34)), out(6, k(0)),
                                out(1, k(0)),    in(2),        in(3)};
constexpr Step kLpm16Convert[] = {out(11, k(0x30)), out(0, w(0, 0x0F, 0x80)), out(8, kS), out(8, k(0)), waitEnd()};
// PCA 1408: inputs 0..15, bit 4 of L belongs to the range.
constexpr Step kPca1408Convert[] = {out(10, w(0, 0x0F)), out(9, w(4, 0x0F)), settle(), out(12, k(0)), waitEnd()};
// DACPad 71: the input, then the range in two parts (bits 2-3, then bits 0-1 marked by bit 3).
constexpr Step kDacPadReset[] = {out(11, k(0)), out(9, k(0)), out(10, k(8)), out(10, k(0)), in(5), in(4)};
constexpr Step kDacPadConvert[] = {out(10, w(0, 7)), out(9, w(4, 0x0C)), out(10, w(4, 3, 8)), settleLong(),
                                   out(12, k(0)), waitEnd()};
// DT 2812: one write selects input and range and starts.
constexpr Step kDt2812Reset[] = {in(2), in(3)};
constexpr Step kDt2812Convert[] = {out(1, kL), waitEnd()};

// The card tests.
constexpr Step kPcl812Test[] = {reset(), out(10, k(0)), out(9, k(0)), out(12, k(0)), pollWhileAbove(5, 15, 300),
                                failIfFF(5), reset()};
constexpr Step kPca1408Test[] = {reset(), out(10, k(0)), out(9, k(0)), out(12, k(0)), pollWhileAbove(5, 63, 300),
                                 failIfFF(5), reset()};
constexpr Step kPcl714Test[] = {reset(), out(10, k(0)), out(9, k(0)), out(11, k(1)), pollWhileAbove(5, 63, 300),
                                failIfFF(5), reset()};
constexpr Step kAdabTest[] = {out(11, k(0xBF)), out(10, k(0)),   out(1, k(0)),   out(0, k(0xC0)),
                              out(15, k(0x36)), out(15, k(0x70)), out(1, k(0x10)), outw(2, 2048),
                              outw(4, 2048),    pollWhileSet(10, 0x80, 200), {Step::failIfWordFF, 8}, reset()};
constexpr Step kPcl818Test[] = {reset(), out(0, k(0)), pollWhileSet(8, 0x80, 300), failIfFF(0), reset()};
constexpr Step kPca1215Test[] = {in(3),       in(2), out(2, k(0)), pollWhileSet(2, 0x80, 200), failIfFF(2),
                                 in(3),       {Step::extraOutputsMid}, reset()};
constexpr Step kLpm16Test[] = {reset(),       out(0, k(0x80)), out(11, k(0x30)), out(1, k(0)), in(2), in(3),
                               out(8, k(10)), out(8, k(0)),    pollUntilSet(0, 0x01, 2000),
                               {Step::failIfPairFF, 2, k(3)},  out(7, k(1)), in(7),
                               {Step::calibrate, 0, k(0x10), 16}, out(7, k(0)), out(1, k(0)), in(2), in(3)};
constexpr Step kDacPadTest[] = {reset(), out(12, k(0)), pollWhileAbove(5, 15, 300), failIfFF(0), reset()};
constexpr Step kDt2812Test[] = {out(0, k(0x30)), {Step::readRepeat, 0, {Value::constant, 0, 0, 300}}, reset(), out(1, k(0)),
                                pollUntilSet(0, 0x80, 300), in(2), failIfFF(3), reset()};

// The bursts.
constexpr Step store() { return {Step::store}; }
constexpr Step kPcl812BurstStart[] = {out(10, kL), out(9, w(5, 0x07)), {Step::readRepeat, 12, kS}};
constexpr Step kPcl812BurstSample[] = {out(12, {Value::lastRepeatRead, 0, 0xFF, 0}), waitEnd(), store()};
constexpr Step kAdabBurstStart[] = {out(0, kL), settleLong(), out(1, k(0x90)), inw(8)};
constexpr Step kAdabBurstSample[] = {waitEnd(), store()};
constexpr Step kAdabBurstEnd[] = {out(1, k(0x10)), waitEnd(), inw(8)};
constexpr Step kPcl714BurstStart[] = {out(10, kL), out(11, k(0)), settle()};
constexpr Step kPcl714BurstSample[] = {out(11, k(1)), out(11, k(0)), waitEnd(), store()};
// PCL 818: first and last multiplexer channel both the input; each word read is written back,
// which starts the next conversion.
constexpr Step kPcl818BurstStart[] = {out(2, {Value::controlWord, 0, 0x0F, 0, 0x11}), out(1, w(4, 0x0F)), settle(),
                                      out(0, k(0))};
constexpr Step kPcl818BurstSample[] = {waitEnd(), store(), out(0, {Value::lastWord, 0, 0xFF, 0})};
constexpr Step kPca1215BurstSample[] = {out(2, kL), waitEnd(), store()};
constexpr Step kLpm16BurstStart[] = {out(11, k(0x30)), out(1, k(0)), in(2), in(3), out(0, w(0, 0x0F, 0x80)),
                                     out(8, kS),       out(8, k(0))};
constexpr Step kLpm16BurstSample[] = {waitEnd(), out(8, k(2)), out(8, k(0)), store()};
constexpr Step kLpm16BurstEnd[] = {waitEnd(), out(1, k(0)), in(2), in(3)};
constexpr Step kPca1408BurstStart[] = {out(10, w(0, 0x0F)), out(9, w(4, 0x0F)), settle()};
constexpr Step kPca1408BurstSample[] = {out(12, k(0)), waitEnd(), {Step::storeFromStatus}};
constexpr Step kDacPadBurstStart[] = {out(10, w(0, 7)), out(9, w(4, 0x0C)), out(10, w(4, 3, 8)), settleLong()};
constexpr Step kDacPadBurstSample[] = {out(12, k(0)), waitEnd(), store()};
constexpr Step kDt2812BurstSample[] = {out(1, kL), waitEnd(), store()};

struct Bursts {
  std::span<const Step> start, sample, end;
};

Family family(int number, const char* name, Registers r, std::span<const Step> reset,
              std::span<const Step> convert, std::span<const Step> test, Bursts burst) {
  return {number, name, r, reset, convert, test, burst.start, burst.sample, burst.end};
}

const std::array<Family, 9>& families() {
  static const std::array<Family, 9> all = [] {
    Registers pcl812R{};
    pcl812R.input = {10, 0, 0x1F};
    pcl812R.range = {9, 0, 0x07};
    pcl812R.start = 12;
    pcl812R.status = 5;
    pcl812R.endBits = 0x10;
    pcl812R.data = {4, 5, -1, 0x0F, 0, 0, true};
    pcl812R.digitalOut = 13;
    pcl812R.da = 4;

    Registers pca1408R = pcl812R;
    pca1408R.input = {10, 0, 0x0F};
    pca1408R.range = {9, 0, 0x0F};
    pca1408R.endBits = 0x40;
    pca1408R.data = {4, 5, -1, 0x3F, 32, 0, true};

    Registers pcl714R = pcl812R;
    pcl714R.input = {10, 0, 0x0F};
    pcl714R.range = {};
    pcl714R.start = 11;
    pcl714R.startKind = StartKind::risingBit0;
    pcl714R.endBits = 0x40;
    pcl714R.data = {4, 5, -1, 0x3F, 0, 0, true};

    Registers adabR{};
    adabR.input = {0, 0, 0x3F};
    adabR.range = {0, 6, 0x03};  // stored as 3 - gain index
    adabR.start = 1;
    adabR.startKind = StartKind::control;
    adabR.status = 10;
    adabR.endBits = 0x80;
    adabR.data.word = 8;
    adabR.digitalOut = 6;
    adabR.da = 2;

    Registers pcl818R{};
    pcl818R.input = {2, 0, 0x0F};
    pcl818R.range = {1, 0, 0x0F};
    pcl818R.start = 0;
    pcl818R.status = 8;
    pcl818R.endBits = 0x80;
    pcl818R.data.word = 0;
    pcl818R.data.wordShift = 4;
    pcl818R.digitalOut = 3;
    pcl818R.da = 4;
    pcl818R.daShift = 4;

    Registers pca1215R{};
    pca1215R.input = {2, 0, 0x0F};
    pca1215R.start = 2;
    pca1215R.startKind = StartKind::withInput;
    pca1215R.status = 2;
    pca1215R.endBits = 0xF0;
    pca1215R.data = {3, 2, -1, 0x0F, 0, 0, true, true};  // the status carries bits 11-8
    pca1215R.digitalOut = 3;                       // its outputs are on the PCA 1204 beside it

    Registers lpm16R{};
    lpm16R.input = {0, 0, 0x0F};  // written with bit 7 set
    lpm16R.start = 8;
    lpm16R.startKind = StartKind::zeroAfterNonZero;
    lpm16R.status = 0;
    lpm16R.endBits = 0x01;
    lpm16R.doneWhenSet = true;
    lpm16R.data = {2, 3, -1, 0xFF, 0, 0, false};
    lpm16R.digitalOut = 4;
    lpm16R.da = 4;

    Registers dacPadR{};
    dacPadR.input = {10, 0, 0x07};  // a write with bit 3 set carries range bits 0-1 instead
    dacPadR.range = {9, 0, 0x0C};
    dacPadR.start = 12;
    dacPadR.status = 5;
    dacPadR.endBits = 0x10;
    dacPadR.data = {4, 5, -1, 0xFF, 0, 0, true};
    dacPadR.digitalOut = 13;
    dacPadR.da = 0;  // no outputs of its own; the offset the card test sets

    Registers dt2812R{};
    dt2812R.input = {1, 0, 0x0F};
    dt2812R.range = {1, 6, 0x03};
    dt2812R.start = 1;
    dt2812R.startKind = StartKind::withInput;
    dt2812R.status = 0;
    dt2812R.endBits = 0x80;
    dt2812R.doneWhenSet = true;
    dt2812R.data = {2, 3, -1, 0xFF, 0, 0, false};
    dt2812R.digitalOut = 6;
    dt2812R.da = 2;

    return std::array<Family, 9>{
        family(pcl812, "PCL 812", pcl812R, kPcl812Reset, kPcl812Convert, kPcl812Test,
               {kPcl812BurstStart, kPcl812BurstSample, {}}),
        family(adab, "ADAB", adabR, kAdabReset, kAdabConvert, kAdabTest,
               {kAdabBurstStart, kAdabBurstSample, kAdabBurstEnd}),
        family(pcl714, "PCL 714", pcl714R, kPcl714Reset, kPcl714Convert, kPcl714Test,
               {kPcl714BurstStart, kPcl714BurstSample, {}}),
        family(pcl818, "PCL 818", pcl818R, kPcl818Reset, kPcl818Convert, kPcl818Test,
               {kPcl818BurstStart, kPcl818BurstSample, {}}),
        family(pca1215, "PCA 1215", pca1215R, {}, kPca1215Convert, kPca1215Test, {{}, kPca1215BurstSample, {}}),
        family(lpm16, "LPM 16", lpm16R, kLpm16Reset, kLpm16Convert, kLpm16Test,
               {kLpm16BurstStart, kLpm16BurstSample, kLpm16BurstEnd}),
        family(pca1408, "PCA 1408", pca1408R, kPcl812Reset, kPca1408Convert, kPca1408Test,
               {kPca1408BurstStart, kPca1408BurstSample, {}}),
        family(dacPad71, "DACPad 71", dacPadR, kDacPadReset, kDacPadConvert, kDacPadTest,
               {kDacPadBurstStart, kDacPadBurstSample, {}}),
        family(dt2812, "DT 2812", dt2812R, kDt2812Reset, kDt2812Convert, kDt2812Test, {{}, kDt2812BurstSample, {}}),
    };
  }();
  return all;
}

}  // namespace

const Family* isaFamily(int number) {
  for (const Family& f : families())
    if (f.number == number) return &f;
  return nullptr;
}

}  // namespace plat::cards
