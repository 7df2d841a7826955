// The converter card catalogue and what the user sets about the card: card type, base address
// and state, the extra analog output card, the measuring model, frequencies and timer divisors,
// and the per-channel converter settings packed into each channel's controlWord.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace merak {

// Card types, in catalogue order.
enum CardType : int16_t {
  PCL_812, PCL_812PG, PCL_711S, PCL_714, PCL_818, PCL_818HG, PCL_818H, PCL_818L, DACPad71A,
  DACPad71B, ADICOM_1216, ADICOM_1216A, PCA_1215, PCA_1226, PCA_1208, PCA_1408, EMMP_1208, DAS_8,
  LPM_16, ADAB, DT_2812,
};
constexpr int kCardTypeCount = 21;
// The identifiers, in order, as the card type list shows them.
constexpr std::string_view kCardTypeWords =
    "PCL_812 PCL_812PG PCL_711S PCL_714 PCL_818 PCL_818HG PCL_818H PCL_818L DACPad71A DACPad71B "
    "ADICOM_1216 ADICOM_1216A PCA_1215 PCA_1226 PCA_1208 PCA_1408 EMMP_1208 DAS-8 LPM_16 ADAB "
    "DT_2812";
std::string cardTypeName(int type);
// The index of an identifier (case-insensitive), or -1.
int cardTypeFromName(std::string_view name);

// Driver families; 9 is not used by any card type.
enum CardFamily : int16_t {
  kFamilyPcl812 = 0, kFamilyAdab = 1, kFamilyPcl714 = 2, kFamilyPcl818 = 3, kFamilyPca1215 = 4,
  kFamilyAdicom1216 = 5, kFamilyPca1226 = 6, kFamilyLpm16 = 7, kFamilyEmmp1208 = 8,
  kFamilyPca1408 = 10, kFamilyAdicom1216A = 11, kFamilyDas8 = 12, kFamilyDacPad71 = 13,
  kFamilyDt2812 = 14,
  kFamilyAudio = 15,  // a sound device (audio_converter.h)
};

// Beyond the card catalogue: a sound card or USB audio interface as the converter, chosen
// like any card type (after DT_2812).
constexpr int16_t kAudioConverter = kCardTypeCount;
constexpr int kConverterTypeCount = kCardTypeCount + 1;
inline constexpr const char* kAudioConverterName = "AUDIO";

enum MeasureMode : uint8_t { kRychly = 0, kNormalni = 1, kExtern = 2 };

struct RangeTable {
  std::string_view rangeNames;
  std::string_view rangeHotLetters;
  int count;
  std::array<double, 12> gainFactor;
  std::array<int, 12> zeroOffset;
  bool voltage;  // voltage ranges rather than gains
  // The name of range `index`, a word of rangeNames.
  std::string rangeName(int index) const;
};

// One catalogue row.
struct CardCatalogueEntry {
  CardFamily family;
  int ownDa;
  bool addsExtraDa;
  int maxInputNumber;
  int maxGainIndex;
  const RangeTable* ranges;
  int32_t adLevelMin, adLevelMax;
  int32_t daLevelMin, daLevelMax;
};
const CardCatalogueEntry& catalogueEntry(int type);

struct ConverterSettings {
  int16_t cardType = PCL_812;
  uint16_t baseAddress = 0x220;
  bool cardValid = false;
  bool emulation = true;
  uint16_t extraDaBase = 0x220;
  bool extraDaValid = false;
  double fastFrequency = 30000;
  uint8_t measureMode = kNormalni;
  double maxExcitationRate = 1500;
  uint16_t pitDivisor = 2387;
  uint16_t tickDivider = 1;
  uint16_t tickIncrement = 10;
};
extern ConverterSettings converter;
inline bool audioConverterSelected() { return converter.cardType == kAudioConverter; }

// What applyCardType derives from the card type.
extern CardFamily family;
extern int maxGainIndex;
extern int maxInputNumber;
extern int extraDaChannels;
extern const RangeTable* rangeTable;
extern std::string_view rangeLabel;
extern std::string_view extraDaLabel;

constexpr std::string_view kDriverName = "RERIREZU";
inline std::string driverName() { return std::string(kDriverName); }

// Back to the defaults, with the card type applied.
void resetConverterSettings();
void applyCardType();
// extraDaChannels and daChannelCount alone, after extraDaValid changed.
void applyExtraDaCount();
// Families that offer the extra analog output card.
bool familyOffersExtraDa(int family);

// ---- controlWord ------------------------------------------------------------------------------
int inputNumber(uint16_t controlWord);
int rangeIndex(uint16_t controlWord);
int settlingConstant(uint16_t controlWord);
// Each clamps its value and keeps the other fields.
uint16_t withInputNumber(uint16_t controlWord, int input);
uint16_t withRangeIndex(uint16_t controlWord, int range);
uint16_t withSettlingConstant(uint16_t controlWord, int settling);
// The input number as the user sees and enters it (ADICOM_1216 counts from 1; an entered
// PCA_1215 input 8 is stored as 9).
int shownInputNumber(uint16_t controlWord);
uint16_t withShownInputNumber(uint16_t controlWord, int shown);

void normaliseChannelSettings();
// describeChannel behind the service table.
void describeConverterChannel(std::string& text, int kind, int channel);
// The base address the family can use.
uint16_t normaliseBaseAddress(int family, uint16_t base);
// "neplatna", "platna" or "emulace".
std::string converterStateWord();

}  // namespace merak
