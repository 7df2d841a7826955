/*
 * Runs two modal dialogs, one for the converter settings and one for the inputs of the current
 * channel. Both loop in the same way: redraw the rows, run the editor of the row remembered in
 * menuPositions, and use the exit key it returns to choose the next row or to leave on Esc.
 * Accepted values go straight into converter and task, so Esc undoes nothing already entered. A
 * change in the number of outputs also moves the sample pool, so a new card type, or an extra card
 * that alters the count, is refused while measured data is held.
 */
#include "acquisition/card_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>
#include <string>

#include "acquisition/audio_converter.h"
#include "acquisition/card_catalogue.h"
#include "acquisition/card_driver.h"
#include "acquisition/converter.h"
#include "platform/language.h"
#include "platform/timer_tick.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "ui/menu_positions.h"

namespace merak {


namespace {

// Up, Enter, Down, Esc.
const std::string kExits = "\x05\x0d\x18\x1b";
// U and X are no hex digits, so they can end the address field as commands.
const std::string kAddressExits = kExits + "UuXx";
constexpr int kValueColumn = 23;  // behind the 22-character labels
const char* const kRefusedTypeChange = "Namerene hodnoty musi byt pred zmenou typu vymazany!";

uint8_t readExitKey(const std::string& exits) {
  for (;;) {
    uint8_t k = readCommandKey();
    if (exits.find(static_cast<char>(k)) != std::string::npos) return k;
  }
}

// A key other than Up moves down, so Enter, U and X also go on to the next row. Both ends wrap: Up
// from row 1 of 7 gives 7.
int nextRow(uint8_t k, int row, int rows) {
  if (k == key::up) return row == 1 ? rows : row - 1;
  return row == rows ? 1 : row + 1;
}

// position counts from 1 and is both the start and the result. k is handed back whatever the
// outcome, because the caller needs it to move between rows; only true means that the choice is to
// be stored.
bool pickValue(int row, const std::string& items, const std::string& hot, int& position, uint8_t& k,
               const std::string& exits) {
  const TextWindow& w = textWindow();
  menuBarHot(w.x1 + kValueColumn - 1, w.y1 + row - 1, items, hot, exits, barFlag::arrows | barFlag::hotLetters,
             attr::window, attr::selected, attr::hot, k, position);
  return k == key::enter && position >= 1;
}

// ---- Converter settings -----------------------------------------------------------------------

// The dialog's rows from the top; the last one only shows the highest excitation rate.
enum ConverterRow : int {
  kCardTypeRow = 1,
  kAddressRow,
  kMeasureModeRow,
  kFastRateRow,
  kSampleRateRow,
  kExtraDaRow,
  kExcitationRateRow,
  kMaxExcitationRow
};
constexpr int kEditableConverterRows = kExcitationRateRow;

bool offersExtraDa() { return familyOffersExtraDa(family) && catalogueEntry(converter.cardType).addsExtraDa; }
std::string validWord(bool valid) { return plat::tr(valid ? "platna" : "neplatna"); }
std::string modelWord(int mode) { return listItem(plat::tr("Rychly Normalni Extern"), mode + 1, " "); }

// The device's name cut to what the row has room for, then the state word.
std::string audioDeviceRowText(const std::string& name) {
  return plat::tr(" Zvukove zarizeni   : ") + audioDeviceLabel(name).substr(0, 19) + "  " + converterStateWord();
}

std::string converterRowText(int row, int shownType) {
  switch (row) {
    case kCardTypeRow: return plat::tr(" Typ AD karty       : ") + cardTypeName(shownType);
    case kAddressRow:
      if (audioConverterSelected()) return audioDeviceRowText(audioDeviceName);
      return plat::tr(" Bazova adresa (HEX)  ") + hexDigits(converter.baseAddress, 3) + "  " + converterStateWord();
    case kMeasureModeRow: return plat::tr(" Model mereni       : ") + modelWord(converter.measureMode);
    case kFastRateRow: return plat::tr(" Vzork.frekv.[Rychly] ") + numTextPadded(converter.fastFrequency, 10) + " Hz";
    case kSampleRateRow: return plat::tr(" Vzorkovaci frekvence ") + fixedText(task.sampleRate, 12, 4) + " Hz";
    case kExtraDaRow:
      // The empty text is still followed by clearToLineEnd in drawConverterRows, which wipes the
      // row of the card shown before.
      if (!offersExtraDa()) return "";
      return plat::tr(extraDaLabel) + hexDigits(converter.extraDaBase, 3) + "  " + validWord(converter.extraDaValid);
    case kExcitationRateRow: return plat::tr(" Systemova frekvence: ") + fixedText(task.excitationRate, 12, 4) + " Hz";
    default: return plat::tr(" Max. syst. frekvence ") + fixedText(converter.maxExcitationRate, 12, 4) + " Hz";
  }
}

const char* converterHelp(int row) {
  if (audioConverterSelected() && row == kAddressRow) return "Sipka vlevo/vpravo = volba zarizeni, [U]=zrusit, [X]=emulace ";
  if (audioConverterSelected() && row == kSampleRateRow) return "Sipka vlevo/vpravo = vzorkovaci frekvence zarizeni";
  switch (row) {
    case kCardTypeRow: return "Sipka vlevo/vpravo = volba typu AD karty ";
    case kAddressRow: return "Zadejte adresu karty, [U]=zrusit adresu, [X]=emulace ";
    case kMeasureModeRow: return "Zpusob vzorkovani a rizeni multiplexu-blize viz navod";
    case kFastRateRow: return "Frekvence rychle merici procedury (Fast) v Hz";
    case kSampleRateRow: return "Budici a vzorkovaci frekvence pro mod Normal [vz.za sec/kanal]";
    case kExtraDaRow: return "Zadejte adresu DA karty, [U]=zrusit adresu ";
    default: return "Budici frekvence pro mod Extern [vz.za sec/kanal]";
  }
}

void drawConverterRows(int shownType) {
  for (int r = kCardTypeRow; r <= kMaxExcitationRow; ++r) {
    gotoXY(1, r);
    writeText(converterRowText(r, shownType));
    clearToLineEnd();
  }
}

// A change of the output count moves the excitation buffers in the pool: with no samples held
// the pool is laid out again; with samples the change is refused before it is made.
void relayoutAfter(int oldDaCount) {
  // oldDaCount has to be read before the change. Callers run this before prepareConverter, so that
  // it meets a pool laid out for the new count, and again after it, in case the count has changed
  // meanwhile.
  if (task.daChannelCount != oldDaCount && !haveData()) layoutSampleStore();
}

// Refuses first and changes nothing while samples are held. Otherwise applyCardType must come
// before the loops, which use the new output count and the new level limits.
void changeCardType(int type) {
  if (haveData()) {
    errorBox(kRefusedTypeChange);
    return;
  }
  const int oldDa = task.daChannelCount;
  converter.cardValid = false;
  converter.cardType = static_cast<int16_t>(type);
  applyCardType();
  // Outputs occupy the entries from 1 - daChannelCount to 0: 8 outputs take -7 to 0.
  for (int ch = 1 - task.daChannelCount; ch <= 0; ++ch) task.channelTable[ch].definedCount = 1;
  for (int ch = 1; ch <= kMaxAdChannels; ++ch) {
    // Levels differ between cards, 0 to 4096 on PCL_812 and -4096 to 4096 on LPM_16, so the old
    // scope limits would not fit.
    task.channelTable[ch].scopeLow = converterFacts.adLevelMin;
    task.channelTable[ch].scopeHigh = converterFacts.adLevelMax;
  }
  relayoutAfter(oldDa);
  prepareConverter();
  relayoutAfter(oldDa);
  task.taskModified = true;
}

// Scrolling only changes the row on the screen. The type takes effect on Enter, and Up, Down and
// Esc drop it.
uint8_t editCardType() {
  int shown = converter.cardType;
  for (;;) {
    uint8_t k = readCommandKey();
    if (k == key::right || k == key::left) {
      // Left adds one less than the count instead of subtracting 1, so the operand of % stays
      // non-negative: from 0 it gives 21, the sound device.
      shown = (shown + (k == key::right ? 1 : kConverterTypeCount - 1)) % kConverterTypeCount;
      gotoXY(1, 1);
      writeText(converterRowText(1, shown));
      clearToLineEnd();
      continue;
    }
    if (kExits.find(static_cast<char>(k)) == std::string::npos) continue;
    if (k == key::enter && shown != converter.cardType) changeCardType(shown);
    return k;
  }
}

// The sound device of the row: arrows choose among the system's capture devices, Enter takes
// the one shown and opens it.
uint8_t editAudioDevice() {
  // audioDeviceChoices puts the default device first, so the list is not empty and the remainder
  // below is defined. A stored device that is no longer listed starts the row at that first entry.
  const std::vector<std::string> choices = audioDeviceChoices();
  auto at = std::find(choices.begin(), choices.end(), audioDeviceName);
  auto shown = static_cast<std::size_t>(at == choices.end() ? 0 : at - choices.begin());
  for (;;) {
    uint8_t k = readCommandKey();
    if (k == key::right || k == key::left) {
      shown = (shown + (k == key::right ? 1 : choices.size() - 1)) % choices.size();
      gotoXY(1, 2);
      writeText(audioDeviceRowText(choices[shown]));
      clearToLineEnd();
      continue;
    }
    switch (std::toupper(k)) {
      case 'U':
      case 'X':
        converter.cardValid = false;
        converter.emulation = std::toupper(k) == 'X';
        prepareConverter();
        task.taskModified = true;
        return k;
      case key::enter:
        audioDeviceName = choices[shown];
        converter.cardValid = true;
        converter.emulation = false;
        prepareConverter();
        task.taskModified = true;
        return k;
      default:
        if (kExits.find(static_cast<char>(k)) != std::string::npos) return k;
    }
  }
}

// The sampling rate of a sound device: one of the rates it offers.
uint8_t editAudioRate() {
  const std::vector<int> rates = audioRateChoices();
  // Without this test an empty list would lead to a division by zero in the remainder below.
  if (rates.empty() || !converter.cardValid) return readExitKey(kExits);
  // lower_bound needs the rates in ascending order and finds the first one not below the current
  // rate: with 44100 and 48000 on offer, 45000 starts at 48000. A rate above the last one starts
  // at the last.
  auto at = std::lower_bound(rates.begin(), rates.end(), static_cast<int>(std::nearbyint(task.sampleRate)));
  auto shown = static_cast<std::size_t>(std::min<std::ptrdiff_t>(at - rates.begin(), std::ssize(rates) - 1));
  for (;;) {
    uint8_t k = readCommandKey();
    if (k == key::right || k == key::left) {
      shown = (shown + (k == key::right ? 1 : rates.size() - 1)) % rates.size();
      gotoXY(1, 5);
      writeText(" Vzorkovaci frekvence " + fixedText(rates[shown], 12, 4) + " Hz");
      clearToLineEnd();
      continue;
    }
    if (kExits.find(static_cast<char>(k)) == std::string::npos) continue;
    if (k == key::enter) {
      // Both rates are set together because the sound device plays one frame for each frame it
      // captures.
      task.sampleRate = task.excitationRate = rates[shown];
      prepareConverter();
      task.taskModified = true;
    }
    return k;
  }
}

uint8_t editBaseAddress() {
  uint8_t k = 0;
  uint16_t base = converter.baseAddress;
  editHex(base, 0, 0x3FF, 3, kValueColumn, 2, kAddressExits, k);
  const int oldDa = task.daChannelCount;
  switch (std::toupper(k)) {
    case 'U':
      converter.cardValid = false;
      converter.emulation = false;
      task.taskModified = true;
      break;
    case 'X':
      converter.cardValid = false;
      converter.emulation = true;
      task.taskModified = true;
      break;
    case key::enter:
      converter.baseAddress = base;
      converter.cardValid = true;
      converter.emulation = false;
      // A new card address also withdraws the extra output card, which has to be entered again;
      // the output count is then recomputed and compared with oldDa.
      converter.extraDaValid = false;
      applyExtraDaCount();
      relayoutAfter(oldDa);
      prepareConverter();
      relayoutAfter(oldDa);
      task.taskModified = true;
      break;
    default: break;
  }
  return k;
}

uint8_t editExtraDa() {
  uint8_t k = 0;
  if (!offersExtraDa()) return readExitKey(kExits);
  uint16_t base = converter.extraDaBase;
  editHex(base, 0x200, 0x3FF, 3, kValueColumn, 6, kAddressExits, k);
  int up = std::toupper(k);
  if (up != 'U' && up != 'X' && k != key::enter) return k;
  // The extra card counts only beside a valid converter card. Enter without one stores the address
  // but adds no outputs, and U or X withdraws the card.
  bool valid = k == key::enter && converter.cardValid;
  const int oldDa = task.daChannelCount;
  // Works out the count that applyExtraDaCount will reach, because the refusal has to come before
  // a setting is changed: PCL_812 goes from 2 to 8, PCA_1215 from 0 to 4. The two formulas must be
  // kept in step.
  const int newDa = catalogueEntry(converter.cardType).ownDa + (valid ? (family == kFamilyPca1215 ? 4 : 6) : 0);
  if (newDa != oldDa && haveData()) {
    // The pool would have to be laid out again, and the measured samples with it.
    errorBox(kRefusedTypeChange);
    return k;
  }
  if (k == key::enter) converter.extraDaBase = base;
  converter.extraDaValid = valid;
  applyCardType();
  relayoutAfter(oldDa);
  prepareConverter();
  applyCardType();
  relayoutAfter(oldDa);
  task.taskModified = true;
  return k;
}

uint8_t editFrequency(double& value, double min, double max, int width, int row) {
  uint8_t k = 0;
  rangeHint(min, max);
  editReal(value, min, max, width, kValueColumn, row, kExits, k);
  return k;
}

// The measuring mode; the sound card has none.
uint8_t editMeasureMode() {
  uint8_t k = 0;
  if (audioConverterSelected()) return readExitKey(kExits);
  const bool adab = family == kFamilyAdab;
  // Modes count from 0 and positions from 1. Cards other than ADAB have no third choice, so the
  // start position is held to the first two.
  int position = std::clamp<int>(converter.measureMode, 0, adab ? 2 : 1) + 1;
  // The shorter list is padded to the same 22 characters, so it covers the place of the missing
  // word.
  if (pickValue(kMeasureModeRow, adab ? "Rychly Normalni Extern" : "Rychly Normalni       ", adab ? "RNE" : "RN",
                position, k, kExits)) {
    converter.measureMode = static_cast<uint8_t>(position - 1);
    prepareConverter();
    task.taskModified = true;
  }
  return k;
}

uint8_t editFastRate() {
  double f = converter.fastFrequency;
  const uint8_t k = editFrequency(f, 10, 2000000, 10, kFastRateRow);
  if (k == key::enter) {
    converter.fastFrequency = f;
    if (converter.measureMode == kRychly) prepareConverter();
    task.taskModified = true;
  }
  return k;
}

// In the normal mode the sample rate is the excitation rate too.
uint8_t editSampleRate() {
  if (audioConverterSelected()) return editAudioRate();
  if (converter.measureMode == kRychly) return readExitKey(kExits);
  double f = task.sampleRate;
  // The limit lies 0.001 above maxExcitationRate so that the highest rate, shown rounded to four
  // decimals, is still accepted when typed in.
  const uint8_t k = editFrequency(f, 0.001, converter.maxExcitationRate + 0.001, 12, kSampleRateRow);
  if (k == key::enter) {
    task.sampleRate = f;
    if (converter.measureMode == kNormalni) {
      task.excitationRate = task.sampleRate;
      setExcitationRate(task.excitationRate);
    }
    prepareConverter();
    task.taskModified = true;
  }
  return k;
}

// Only the external mode has an excitation rate of its own.
uint8_t editExcitationRate() {
  if (converter.measureMode != kExtern) return readExitKey(kExits);
  double f = task.excitationRate;
  const uint8_t k = editFrequency(f, 0.001, converter.maxExcitationRate + 0.001, 12, kExcitationRateRow);
  if (k == key::enter) {
    task.excitationRate = f;
    setExcitationRate(task.excitationRate);
    prepareConverter();
    task.taskModified = true;
  }
  return k;
}

uint8_t editConverterRow(int row) {
  switch (row) {
    case kCardTypeRow: return editCardType();
    case kAddressRow: return audioConverterSelected() ? editAudioDevice() : editBaseAddress();
    case kMeasureModeRow: return editMeasureMode();
    case kFastRateRow: return editFastRate();
    case kSampleRateRow: return editSampleRate();
    case kExtraDaRow: return editExtraDa();
    default: return editExcitationRate();
  }
}

// A found card ends the emulation; an extra output card that did not answer gives its outputs up.
void settleCardState() {
  // Runs after each row edit, so the rows are not drawn again with a valid card and the emulation
  // both on. Without a valid card the extra outputs cannot stay.
  if (converter.cardValid) {
    converter.emulation = false;
  } else if (converter.extraDaValid) {
    const int oldDa = task.daChannelCount;
    converter.extraDaValid = false;
    applyExtraDaCount();
    relayoutAfter(oldDa);
  }
}

}  // namespace

void converterSettingsDialog() {
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(14, 6, 67, 15, attr::window, " Nastaveni parametru prevodniku ");
  int& remembered = menuPositions.converterDialogRow;
  if (remembered < kCardTypeRow || remembered > kEditableConverterRows) remembered = kCardTypeRow;
  for (;;) {
    // All rows are redrawn because one edit can change others: a new card type can alter the
    // address row, the mode and the extra card's row.
    drawConverterRows(converter.cardType);
    const int row = menuPositions.converterDialogRow;
    statusLine(converterHelp(row));
    const uint8_t k = editConverterRow(row);
    // Comes before the Esc test, so the state is settled on leaving too.
    settleCardState();
    if (k == key::esc) break;
    menuPositions.converterDialogRow = nextRow(k, row, kEditableConverterRows);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
}

// ---- Channel inputs ---------------------------------------------------------------------------

namespace {

// False for cards with one range only, such as PCL_812, even though its table lists five gains.
bool hasRangeRow() { return maxGainIndex > 0; }

std::string inputsRowText(int row, int ch) {
  const ChannelRecord& rec = task.channelTable[ch];
  switch (row) {
    case 1: return plat::tr(" Cislo vstupu       : ") + intText(shownInputNumber(rec.controlWord), 0);
    case 2: return plat::tr(" Konstanta ustaleni : ") + intText(settlingConstant(rec.controlWord), 0);
    case 3:
      if (!hasRangeRow()) return "";
      return plat::tr(rangeLabel) + rangeTable->rangeName(rangeIndex(rec.controlWord));
    default: return plat::tr(" Digit. OUT pro kanal ") + binDigits(rec.digitalOut, 8);
  }
}

const char* inputsHelp(int row) {
  switch (row) {
    case 1: return "Cislo vstupu 0 az 15 (0 az 7 u PCL 711, EMMP aj.)";
    case 2: return "Konstanta ustaleni po prepnuti kanalu (1 az 200) ";
    case 3: return "Sipka vlevo/vpravo = vstupni rozsah karty nebo zesileni";
    default: return "Binarni hodnota na digit.vystupu pri mereni kanalu";
  }
}

// Channels inserted later start from what the user set last.
void rememberAsTemplate(int ch) {
  // Holds until the next applyCardType, which puts the card's own template word back; digitalOut
  // is not reset there.
  channelTemplate().controlWord = task.channelTable[ch].controlWord;
  channelTemplate().digitalOut = task.channelTable[ch].digitalOut;
  task.taskModified = true;
}

// The input numbers the user may enter.
void inputLimits(int& low, int& high) {
  const bool fromOne = converter.cardType == ADICOM_1216;
  low = fromOne ? 1 : 0;
  // Inputs above 15 would share a bit with the range index of this card.
  int top = converter.cardType == PCA_1408 ? std::min(maxInputNumber, 15) : maxInputNumber;
  high = top + (fromOne ? 1 : 0);
}

uint8_t editRange(int ch) {
  ChannelRecord& rec = task.channelTable[ch];
  const std::string names(rangeTable->rangeNames);
  int position = rangeIndex(rec.controlWord) + 1;
  uint8_t k = 0;
  // The ranges of PCL_818 take exactly 30 characters and are laid out as a bar; those of PCL_818H
  // take 40, so there the arrows step through one name at a time.
  if (names.size() <= 30) {
    // A list with blanks for hot letters picks by the arrows alone.
    std::string hot(rangeTable->rangeHotLetters);
    const TextWindow& w = textWindow();
    menuBarHot(w.x1 + static_cast<int>(rangeLabel.size()), w.y1 + 2, names, hot, kExits,
               barFlag::arrows | barFlag::hotLetters, attr::window, attr::selected, attr::hot, k, position);
  } else {
    const int count = maxGainIndex + 1;
    for (;;) {
      k = readCommandKey();
      if (k == key::right || k == key::left) {
        // position counts from 1: with 12 ranges, Left from 1 gives (0 + 11) % 12 + 1 = 12.
        position = (position - 1 + (k == key::right ? 1 : count - 1)) % count + 1;
        gotoXY(1, 3);
        writeText(plat::tr(rangeLabel) + rangeTable->rangeName(position - 1));
        clearToLineEnd();
        continue;
      }
      if (kExits.find(static_cast<char>(k)) != std::string::npos) break;
    }
  }
  // The range shown when the row is left is the one that counts.
  if (position >= 1 && position - 1 != rangeIndex(rec.controlWord)) {
    // Reached on Esc as well, and only when the range differs, so leaving the row unchanged does
    // not mark the task as modified.
    rec.controlWord = withRangeIndex(rec.controlWord, position - 1);
    rememberAsTemplate(ch);
  }
  return k;
}

}  // namespace

void channelInputsDialog() {
  const int ch = task.currentChannel;
  if (ch < 1 || ch > task.adChannelCount || ch > kMaxAdChannels) return;
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(18, 8, 63, 13, attr::window, plat::tr(" Nastaveni vstupu kanalu ") + intText(ch, 0) + " ");
  if (menuPositions.channelInputsRow < 1 || menuPositions.channelInputsRow > 4) menuPositions.channelInputsRow = 1;
  for (;;) {
    for (int r = 1; r <= 4; ++r) {
      gotoXY(1, r);
      writeText(inputsRowText(r, ch));
      clearToLineEnd();
    }
    const int row = menuPositions.channelInputsRow;
    statusLine(inputsHelp(row));
    ChannelRecord& rec = task.channelTable[ch];
    uint8_t k = 0;
    switch (row) {
      case 1: {
        int low = 0, high = 0;
        inputLimits(low, high);
        // Brings a stored number that this card does not offer into range before it is edited; it
        // is written back on Enter only.
        int32_t shown = std::clamp(shownInputNumber(rec.controlWord), low, high);
        editInteger(shown, low, high, 3, kValueColumn, row, kExits, k);
        if (k == key::enter) {
          rec.controlWord = withShownInputNumber(rec.controlWord, shown);
          rememberAsTemplate(ch);
        }
        break;
      }
      case 2: {
        int32_t settling = settlingConstant(rec.controlWord);
        // 0 may be entered and is stored as 8 by withSettlingConstant.
        editInteger(settling, 0, 200, 3, kValueColumn, row, kExits, k);
        if (k == key::enter) {
          rec.controlWord = withSettlingConstant(rec.controlWord, settling);
          rememberAsTemplate(ch);
          prepareConverter();
        }
        break;
      }
      case 3:
        // The row can be current without ranges when it was remembered from a card that had them.
        if (!hasRangeRow()) k = readExitKey(kExits);
        else k = editRange(ch);
        break;
      default: {
        uint16_t out = rec.digitalOut;
        editBinary(out, 0, 255, 8, kValueColumn, row, kExits, k);
        if (k == key::enter) {
          rec.digitalOut = out;
          rememberAsTemplate(ch);
        }
        break;
      }
    }
    if (k == key::esc) break;
    // nextRow knows nothing of the absent range row, so the step after it passes over that row: Up
    // from 4 gives 3 and then 2, Enter from 2 gives 3 and then 4.
    menuPositions.channelInputsRow = nextRow(k, row, 4);
    // The range row is not there without ranges.
    if (menuPositions.channelInputsRow == 3 && !hasRangeRow()) menuPositions.channelInputsRow = k == key::up ? 2 : 4;
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
  // Done once after the dialog, even if nothing was changed, so the card's list follows the inputs
  // and ranges just edited. The guard is held until programScanList returns.
  if (converter.cardValid && converter.cardType == PCA_1226) {
    plat::InterruptGuard guard;
    programScanList();
  }
}

}  // namespace merak
