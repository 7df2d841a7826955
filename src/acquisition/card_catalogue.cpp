/*
 * Describes the converter cards as constant rows and turns the chosen one into the globals that
 * the rest of the converter code reads. applyCardType copies the row of converter.cardType into
 * family, maxGainIndex, maxInputNumber, rangeTable and converterFacts, and works out the number of
 * outputs. The functions that read and write controlWord depend on that state, so the same word
 * can mean different inputs and ranges under different families. Code that changes
 * converter.cardType must therefore call applyCardType before it touches a channel's word. Unknown
 * types fall back to the first row.
 */
#include "acquisition/card_catalogue.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "platform/language.h"
#include "task/task.h"
#include "ui/number_text.h"

namespace merak {
namespace {

// 0xF1 is the plus-minus sign of code page 437.
#define PM "\xF1"

// Hot letters go one to a name, in the same order: 16 is picked by 6 because 1 already stands for
// gain 1. The table may hold more gains than a card has, since the row's maxGainIndex sets the
// limit.
constexpr RangeTable kGains16{" 1  2  4  8  16 ", "12486", 5, {1, 2, 4, 8, 16}, {}, false};
constexpr RangeTable kAdabGains{" 1 10 100 ", "1  ", 3, {1, 10, 100}, {}, false};
constexpr RangeTable kDtGains{" 1  2  4  8 ", "1248", 4, {1, 2, 4, 8}, {}, false};
// Factors are relative to a span of 10 V: +-0.5 spans 1 V and gets 10, +-10 spans 20 V and gets
// 0.5. The ranges without a sign have an offset of 2048, half of the 4096 levels. PM is a literal
// of its own because a digit right after \xF1 would be read as part of the hex escape.
constexpr RangeTable k818Ranges{" " PM "5 " PM "2.5 " PM "1 " PM "0.5 10 5 2 1 " PM "10 ", "         ", 9,
                                {1, 2, 5, 10, 1, 2, 5, 10, 0.5},
                                {0, 0, 0, 0, 2048, 2048, 2048, 2048, 0}, true};
constexpr RangeTable kHRanges{" " PM "5 " PM "2.5 " PM "1.25 " PM "0.625 10 5 2.5 1.25 " PM "10 ", "         ",
                              9, {1, 2, 4, 8, 1, 2, 4, 8, 0.5},
                              {0, 0, 0, 0, 2048, 2048, 2048, 2048, 0}, true};
constexpr RangeTable kHgRanges{
    " " PM "5 " PM "0.5 " PM "0.05 " PM "0.005 10 1 0.1 0.01 " PM "10 " PM "1 " PM "0.1 " PM "0.01 ",
    "            ", 12, {1, 10, 100, 1000, 1, 10, 100, 1000, 0.5, 5, 50, 500},
    {0, 0, 0, 0, 2048, 2048, 2048, 2048, 0, 0, 0, 0}, true};
constexpr RangeTable kLRanges{" " PM "5 " PM "2.5 " PM "1.25 " PM "0.625 ", "    ", 4, {1, 2, 4, 8}, {}, true};
constexpr RangeTable k1226Ranges{" " PM "5 " PM "1 ", "51", 2, {1, 5}, {}, true};
#undef PM

// The PCA_1408 keeps the common layout (input bits 0-3, range bits 4-7) so that stored words
// stay readable; its inputs 16..31 cannot be told from range bit 0 and are not offered.
constexpr CardCatalogueEntry kCatalogue[kCardTypeCount] = {
    {kFamilyPcl812, 2, true, 15, 0, &kGains16, 0, 4096, 0, 4096},          // PCL_812
    {kFamilyPcl812, 2, true, 15, 4, &kGains16, 0, 4096, 0, 4096},          // PCL_812PG
    {kFamilyPcl812, 1, true, 7, 4, &kGains16, 0, 4096, 0, 4096},           // PCL_711S
    {kFamilyPcl714, 2, true, 15, 0, &kGains16, 0, 16384, 0, 16384},        // PCL_714
    {kFamilyPcl818, 2, true, 15, 8, &k818Ranges, 0, 4096, 0, 4096},        // PCL_818
    {kFamilyPcl818, 1, true, 15, 11, &kHgRanges, 0, 4096, 0, 4096},        // PCL_818HG
    {kFamilyPcl818, 1, true, 15, 8, &kHRanges, 0, 4096, 0, 4096},          // PCL_818H
    {kFamilyPcl818, 1, true, 15, 3, &kLRanges, 0, 4096, 0, 4096},          // PCL_818L
    {kFamilyDacPad71, 0, false, 7, 8, &kHRanges, 0, 4096, 0, 4096},        // DACPad71A
    {kFamilyDacPad71, 0, false, 7, 11, &kHgRanges, 0, 4096, 0, 4096},      // DACPad71B
    {kFamilyAdicom1216, 0, false, 15, 0, &kGains16, 0, 4096, 0, 4096},     // ADICOM_1216
    {kFamilyAdicom1216A, 1, false, 15, 0, &kGains16, 0, 4096, 0, 4096},    // ADICOM_1216A
    {kFamilyPca1215, 0, true, 15, 0, &kGains16, 0, 4096, 0, 4096},         // PCA_1215
    {kFamilyPca1226, 2, false, 15, 1, &k1226Ranges, 0, 4096, 0, 4096},     // PCA_1226
    {kFamilyPcl812, 2, false, 31, 4, &kGains16, 0, 4096, 0, 4096},         // PCA_1208
    {kFamilyPca1408, 2, false, 15, 4, &kGains16, 0, 16384, 0, 4096},       // PCA_1408
    {kFamilyEmmp1208, 2, false, 7, 4, &kGains16, 0, 4096, 0, 4096},        // EMMP_1208
    {kFamilyDas8, 2, false, 7, 4, &kGains16, 0, 4096, 0, 4096},            // DAS-8
    {kFamilyLpm16, 0, false, 15, 0, &kGains16, -4096, 4096, 0, 4096},      // LPM_16
    {kFamilyAdab, 2, false, 63, 2, &kAdabGains, 0, 4096, 0, 4096},         // ADAB
    {kFamilyDt2812, 2, false, 15, 3, &kDtGains, 0, 4096, 0, 4096},         // DT_2812
};
// A sound device: inputs 0..15 of the device, no ranges, two outputs (a stereo pair), full
// 16-bit levels.
constexpr CardCatalogueEntry kAudioEntry{kFamilyAudio, 2, false, 15, 0, &kGains16, -32768, 32767, -32768, 32767};

// Input field (mask of its bits) and range field (shift, width) of controlWord by family.
struct WordLayout {
  uint16_t inputBits;
  int rangeShift;
  uint16_t rangeBits;
};
// The high byte holds the settling constant in every layout; only the low byte is divided
// differently. Under kFamilyPcl812 the word 0x0843 is input 3 with range 2; under the default
// layout it is input 3 with range 4.
WordLayout layoutOf(int fam) {
  switch (fam) {
    case kFamilyPcl812: return {0x1F, 5, 0x07};
    case kFamilyAdab: return {0x3F, 6, 0x03};
    case kFamilyDt2812: return {0x0F, 6, 0x03};
    default: return {0x0F, 4, 0x0F};
  }
}

std::string_view familyHeader(int fam) {
  switch (fam) {
    case 0: return " Analogovy vstup: PCL 812/711 ";
    case 1: return " Analogovy vstup: ADAB        ";
    case 2: return " Analogovy vstup: PCL 714     ";
    case 3: return " Analogovy vstup: PCL 818     ";
    case 4: return " Analogovy vstup: PCA 1215    ";
    case 5: return " Analogovy vstup: AD 1216S    ";
    case 6: return " Analogovy vstup: PCA 1226    ";
    case 7: return " Analogovy vstup: NI LPM 16   ";
    case 8: return " Analogovy vstup: EMMP 1208   ";
    case 10: return " Analogovy vstup: PCA 1408    ";
    case 11: return " Analogovy vstup: AD 1216A    ";
    case 12: return " Analogovy vstup: DAS 8       ";
    case 13: return " Analogovy vstup: DACPad 71   ";
    case 14: return " Analogovy vstup: DT 2812     ";
    case kFamilyAudio: return " Analogovy vstup: zvuk. zariz.";
    default: return {};
  }
}

// Counts words from 0 and skips runs of blanks, so leading and trailing blanks do not count as
// words: index 2 of " 1 10 100 " gives 100. An index below 0 or past the last word gives an empty
// string.
std::string wordOf(std::string_view list, int index) {
  int k = 0;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    std::size_t j = i;
    while (j < list.size() && list[j] != ' ') ++j;
    if (j > i) {
      if (k == index) return std::string(list.substr(i, j - i));
      ++k;
    }
    i = j;
  }
  return {};
}

}  // namespace

ConverterSettings converter;
CardFamily family = kFamilyPcl812;
int maxGainIndex = 0;
int maxInputNumber = 15;
int extraDaChannels = 0;
const RangeTable* rangeTable = &kGains16;
std::string_view rangeLabel = " Zesileni na vstupu : ";
std::string_view extraDaLabel = " Baze PCL 726 (HEX)   ";

std::string RangeTable::rangeName(int index) const { return wordOf(rangeNames, index); }

std::string cardTypeName(int type) {
  if (type == kAudioConverter) return kAudioConverterName;
  return wordOf(kCardTypeWords, type >= 0 && type < kCardTypeCount ? type : 0);
}

int cardTypeFromName(std::string_view name) {
  for (int t = 0; t < kCardTypeCount; ++t) {
    std::string w = cardTypeName(t);
    // The lengths are compared first because std::equal takes its length from w and would read
    // past a shorter name.
    if (w.size() == name.size() &&
        std::equal(w.begin(), w.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return t;
  }
  return -1;
}

const CardCatalogueEntry& catalogueEntry(int type) {
  if (type == kAudioConverter) return kAudioEntry;
  return kCatalogue[type >= 0 && type < kCardTypeCount ? type : 0];
}

// The family alone does not decide: PCA_1208 belongs to kFamilyPcl812, but its row has addsExtraDa
// false.
bool familyOffersExtraDa(int fam) {
  return fam == kFamilyPcl812 || fam == kFamilyPcl714 || fam == kFamilyPcl818 || fam == kFamilyPca1215;
}

void resetConverterSettings() {
  converter = ConverterSettings{};
  applyCardType();
}

// The order matters: family is set before layoutOf and applyExtraDaCount read it. An invalid card
// type is replaced by PCL_812 in converter itself, so later lookups agree with the globals.
void applyCardType() {
  if (converter.cardType < 0 || converter.cardType >= kConverterTypeCount) converter.cardType = PCL_812;
  const CardCatalogueEntry& e = catalogueEntry(converter.cardType);
  family = e.family;
  maxGainIndex = e.maxGainIndex;
  maxInputNumber = e.maxInputNumber;
  converterFacts.controlInputMask = static_cast<uint16_t>(~layoutOf(family).inputBits);
  applyExtraDaCount();
  converterFacts.adLevelMin = e.adLevelMin;
  converterFacts.adLevelMax = e.adLevelMax;
  converterFacts.daLevelMin = e.daLevelMin;
  converterFacts.daLevelMax = e.daLevelMax;
  rangeTable = e.ranges;
  rangeLabel = e.ranges->voltage ? " Vstupni rozsah [V] : " : " Zesileni na vstupu : ";
  extraDaLabel = family == kFamilyPca1215 ? " Baze PCA 1204 (HEX)  " : " Baze PCL 726 (HEX)   ";
  // Settling constant 8, input 0 and the first range, except that PCA_1226 settles with 5. ADAB
  // needs 0xC0 in the low byte because its range bits are stored reversed and 3 means gain 1.
  converterFacts.templateControlWord = converter.cardType == ADAB ? 0x08C0 : converter.cardType == PCA_1226 ? 0x05C0 : 0x0800;
  forgetInsertBase();
  channelTemplate().controlWord = converterFacts.templateControlWord;
  if (family != kFamilyAdab && converter.measureMode == kExtern) converter.measureMode = kNormalni;
  // A sound device has its own clock and nothing else.
  if (family == kFamilyAudio) converter.measureMode = kNormalni;
}

void applyExtraDaCount() {
  const CardCatalogueEntry& e = catalogueEntry(converter.cardType);
  // Only the card types that count the extra card's outputs can drive it.
  extraDaChannels = e.addsExtraDa && converter.extraDaValid ? (family == kFamilyPca1215 ? 4 : 6) : 0;
  // The largest sum is 2 own outputs and 6 extra ones, as on PCL_812, which just fits the limit
  // below. PCA_1215 has none of its own and reaches 4.
  task.daChannelCount = static_cast<int16_t>(e.ownDa + extraDaChannels);
  assert(task.daChannelCount <= 8);  // the emulation's loop-back has room for 8 outputs
}

int inputNumber(uint16_t w) { return w & layoutOf(family).inputBits; }

// ADAB stores its ranges backwards: raw 3 is index 0 and raw 1 is index 2. Bits that name no range
// of the card, such as ADAB's raw 0, which becomes 3, read as index 0, so the result can index the
// range table.
int rangeIndex(uint16_t w) {
  WordLayout l = layoutOf(family);
  int raw = (w >> l.rangeShift) & l.rangeBits;
  int index = family == kFamilyAdab ? 3 - raw : raw;
  return index > maxGainIndex ? 0 : index;
}

int settlingConstant(uint16_t w) { return w >> 8; }

uint16_t withInputNumber(uint16_t w, int input) {
  WordLayout l = layoutOf(family);
  // The mask is a run of ones from bit 0, so it is also the largest number the field holds; the
  // clamp keeps the input out of the range bits.
  input = std::clamp(input, 0, std::min<int>(maxInputNumber, l.inputBits));
  return static_cast<uint16_t>((w & ~l.inputBits) | input);
}

uint16_t withRangeIndex(uint16_t w, int range) {
  WordLayout l = layoutOf(family);
  range = std::clamp(range, 0, maxGainIndex);
  int raw = family == kFamilyAdab ? 3 - range : range;
  uint16_t field = static_cast<uint16_t>(l.rangeBits << l.rangeShift);
  return static_cast<uint16_t>((w & ~field) | (raw << l.rangeShift));
}

// Zero and negative values become the default of 8, not the lowest constant. The cap of 200 also
// keeps the value within the high byte.
uint16_t withSettlingConstant(uint16_t w, int settling) {
  settling = settling <= 0 ? 8 : std::min(settling, 200);
  return static_cast<uint16_t>((w & 0x00FF) | settling << 8);
}

int shownInputNumber(uint16_t w) {
  return inputNumber(w) + (converter.cardType == ADICOM_1216 ? 1 : 0);
}

uint16_t withShownInputNumber(uint16_t w, int shown) {
  int input = shown;
  if (converter.cardType == ADICOM_1216) input = shown - 1;
  if (converter.cardType == PCA_1215 && shown == 8) input = 9;
  return withInputNumber(w, input);
}

void normaliseChannelSettings() {
  for (int ch = 1; ch <= std::min<int>(task.adChannelCount, kMaxAdChannels); ++ch) {
    uint16_t& w = task.channelTable[ch].controlWord;
    // Not a no-op: rangeIndex reads range bits the card does not have as 0, and writing the result
    // back clears them from the word. Input numbers are left as they are.
    w = withRangeIndex(w, rangeIndex(w));
    if (settlingConstant(w) == 0) w = withSettlingConstant(w, 8);
  }
}

void describeConverterChannel(std::string& text, int kind, int channel) {
  if (kind == 1 || kind == 2) {
    if (channel > 0 && channel <= kMaxAdChannels) {
      uint16_t w = task.channelTable[channel].controlWord;
      text = " C" + intText(shownInputNumber(w), 0);
      if (maxGainIndex > 0) text += " Z=" + rangeTable->rangeName(rangeIndex(w));
      text += " KU=" + intText(settlingConstant(w), 0);
    } else if (channel <= 0) {
      // Outputs lie at channel 0 and below: with 2 outputs, channel -1 is output 1 and channel 0
      // is output 2.
      text = plat::tr(" DA kanal ") + intText(channel + task.daChannelCount, 0);
    }
  } else if (kind == 3) {
    text = plat::tr("Adresa karty Hex ") + hexDigits(converter.baseAddress, 3);
  } else if (kind == 4) {
    text = std::string(familyHeader(family));
  }
}

// The families with a mask also get an aligned address. kFamilyAdicom1216 keeps bits 2 to 4 and
// moves them to 0x300, so 0x315 becomes 0x314; kFamilyDacPad71 turns 0x325 into 0x320.
uint16_t normaliseBaseAddress(int fam, uint16_t base) {
  switch (fam) {
    case kFamilyEmmp1208:
    case kFamilyDas8: return static_cast<uint16_t>(std::clamp<int>(base, 0x200, 0x3FC) & ~3);
    case kFamilyAdicom1216: return static_cast<uint16_t>((base & 0x1C) + 0x300);
    case kFamilyDacPad71: return static_cast<uint16_t>(std::clamp<int>(base, 0x300, 0x330) & ~15);
    default: return static_cast<uint16_t>(std::clamp<int>(base, 0x200, 0x3F0));
  }
}

std::string converterStateWord() {
  if (converter.cardValid) return plat::tr("platna");
  return plat::tr(converter.emulation ? "emulace" : "neplatna");
}

}  // namespace merak
