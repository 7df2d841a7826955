/*
 * Runs the parameter dialog of one channel and the calibration arithmetic behind it. Channels from
 * 1 up are measured inputs, those from 0 down excitation outputs. The loop in
 * channelParameterDialog redraws the fields, lets the current one be edited and uses the key that
 * ended the edit to move on or leave. Edits go into task.channelTable; the physical values of
 * calibration points and triggers are not stored but derived by linearPhysical, and
 * solveCalibration turns them back into sensitivity and zero. runChannelParameterDialog adds the
 * live view, whose level applyMeasuredLevel puts into the field the cursor was on.
 */
#include "acquisition/channel_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/language.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "task/task_texts.h"
#include "ui/menu_positions.h"

namespace merak {

// These keys end the dialog and are handed to the caller. kTakeLevelKey is the one that
// runChannelParameterDialog acts on itself.
const std::string kChannelDialogExitKeys = {static_cast<char>(key::pgUp),
                                            static_cast<char>(key::pgDn),
                                            static_cast<char>(key::esc),
                                            static_cast<char>(kTakeLevelKey)};

const std::string kEqualLevelsText = "Hodnoty cejchu 1 a 2 jsou totozne - nelze resit meritko ";
const std::string kEqualPhysicalText = "Fyzikalni hodn. cejchu 1 a 2 totozne - nelze resit meritko";

namespace {

// Window rows 2..24 over the whole width; fields are placed inside its frame.
constexpr int kTop = 2, kBottom = 24;

// The dialog's fields in their order on the screen.
enum ChannelField : int {
  // The order matters: the numbers index kPlaces, the cursor steps through them, and
  // fieldTakesMeasuredLevel compares them as ranges. The trigger fields must stay last, because a
  // channel without them simply ends at field 16.
  kNameField = 1,
  kRemark1Field,
  kRemark2Field,
  kRemark3Field,
  kUnitField,
  kRangeField,
  kSensitivityField,
  kZeroField,
  kCal1LevelField,
  kCal2LevelField,
  kCal1ValueField,
  kCal2ValueField,
  kDbAtReferenceField,
  kDbReferenceField,
  kColourField,
  kDecibelsField,
  kTrigger0LevelField,
  kTrigger1LevelField,
  kTrigger0ValueField,
  kTrigger1ValueField
};

struct FieldPlace {
  int column, row, width;
};
// Index 0 unused: fields are numbered from 1.
constexpr std::array<FieldPlace, 21> kPlaces = {{{0, 0, 0},
                                                 {14, 2, 31},
                                                 {2, 3, 63},
                                                 {2, 4, 63},
                                                 {2, 5, 63},
                                                 {14, 6, 9},
                                                 {42, 6, 25},
                                                 {35, 7, 10},
                                                 {35, 8, 6},
                                                 {14, 9, 6},
                                                 {14, 10, 6},
                                                 {27, 9, 10},
                                                 {27, 10, 10},
                                                 {21, 11, 8},
                                                 {35, 11, 10},
                                                 {14, 12, 7},
                                                 {14, 13, 3},
                                                 {14, 14, 6},
                                                 {14, 15, 6},
                                                 {27, 14, 10},
                                                 {27, 15, 10}}};

// Seven characters per name, cut out by position, so a translation must keep the same cells.
// Colour 12 is the fourth name and starts at (12 - 9) * 7 = 21, which gives "Cervena".
const char* const kColourWords = "Modra  Zelena Kyan   CervenaFialovaZluta  Bila   ";
constexpr int kFirstColour = 9, kLastColour = 15;

constexpr double kRealLimit = 1e30;
constexpr int32_t kCalLevelLimit = 99999;

// A key of 0 stands for no key and matches nothing, even if the set holds a zero character.
bool contains(const std::string& keys, uint8_t k) {
  return k != 0 && keys.find(static_cast<char>(k)) != std::string::npos;
}

// Converting a double outside the int32_t range is undefined in C++, so both ends are caught
// before the cast; NaN gives 0.
int32_t roundToInt32(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// The limits are cut to 16 bits because trigger levels are stored as int16_t: a top level of 65535
// would become 32767. A reversed range shrinks to the single level lo, which keeps the later
// std::clamp valid.
void levelRange(int ch, int32_t& lo, int32_t& hi) {
  lo =
      std::max<int32_t>(ch <= 0 ? converterFacts.daLevelMin : converterFacts.adLevelMin, INT16_MIN);
  hi =
      std::min<int32_t>(ch <= 0 ? converterFacts.daLevelMax : converterFacts.adLevelMax, INT16_MAX);
  if (hi < lo) hi = lo;
}

// The level field and the value field of a trigger are two views of one stored level. Any field
// outside the T0 pair yields T1, so callers must pass trigger fields.
int16_t& triggerLevel(ChannelRecord& rec, int field) {
  return field == kTrigger0LevelField || field == kTrigger0ValueField ? rec.trigger0Level
                                                                      : rec.trigger1Level;
}

// The physical values the trigger fields accept: those of the channel's level range.
void triggerPhysicalRange(int ch, double& lo, double& hi) {
  int32_t a = 0, b = 0;
  levelRange(ch, a, b);
  const ChannelRecord& rec = task.channelTable[ch];
  const double pa = linearPhysical(rec, a), pb = linearPhysical(rec, b);
  // A negative sensitivity turns the range round, so the ends are sorted: with zero 0 and
  // sensitivity -0.01, levels 0 to 4095 give -40.95 to 0.
  lo = std::min(pa, pb);
  hi = std::max(pa, pb);
}

std::string colourWord(int16_t colour) {
  // A colour outside the word list is shown as its number, since the position computed below would
  // fall outside the names.
  if (colour < kFirstColour || colour > kLastColour) return padRight(std::to_string(colour), 7);
  return plat::tr(kColourWords).substr(static_cast<size_t>(colour - kFirstColour) * 7, 7);
}

std::string realShown(double v, int width) { return padRight(realFieldText(v, width), width); }
std::string intShown(int64_t v, int width) { return padRight(std::to_string(v), width); }

// Texts are padded to the field width so that a shorter value wipes out the longer one drawn
// before it.
std::string fieldText(int ch, int field) {
  const ChannelRecord& rec = task.channelTable[ch];
  const int w = kPlaces[static_cast<size_t>(field)].width;
  switch (field) {
    case kNameField: return padRight(rec.name, w);
    case kRemark1Field: return padRight(rec.remark1, w);
    case kRemark2Field: return padRight(rec.remark2, w);
    case kRemark3Field: return padRight(rec.remark3, w);
    case kUnitField: return padRight(rec.unit, w);
    case kRangeField: return padRight(channelRangeText(ch, true), w);
    case kSensitivityField: return realShown(rec.sensitivity, w);
    case kZeroField: return intShown(rec.zeroLevel, w);
    case kCal1LevelField: return intShown(rec.cal1Level, w);
    case kCal2LevelField: return intShown(rec.cal2Level, w);
    case kCal1ValueField: return realShown(linearPhysical(rec, rec.cal1Level), w);
    case kCal2ValueField: return realShown(linearPhysical(rec, rec.cal2Level), w);
    case kDbAtReferenceField: return realShown(rec.dbAtReference, w);
    case kDbReferenceField: return realShown(rec.dbReference, w);
    case kColourField: return colourWord(rec.colour);
    case kDecibelsField: return rec.decibels ? "Ano" : "Ne ";
    case kTrigger0LevelField: return intShown(rec.trigger0Level, w);
    case kTrigger1LevelField: return intShown(rec.trigger1Level, w);
    case kTrigger0ValueField: return realShown(linearPhysical(rec, rec.trigger0Level), w);
    case kTrigger1ValueField: return realShown(linearPhysical(rec, rec.trigger1Level), w);
    default: return {};
  }
}

bool hasUnitAfter(int field) {
  return field == kSensitivityField || field == kCal1ValueField || field == kCal2ValueField ||
         field == kTrigger0ValueField || field == kTrigger1ValueField;
}

void writeAt(int column, int row, const std::string& text) {
  gotoXY(column, row);
  writeText(text);
}

void drawLabels(int ch) {
  static const char* const labels[] = {
      " Nazev     :",
      " Jednotka  :              Merici rozsah: ",
      " Citlivost na 1 hladinu AD prev.: ",
      " Cejchovni hodnota nuly signalu :        hladin AD",
      " Cejch C1  :        hl. =",
      " Cejch C2  :        hl. =",
      " Referencni uroven:          dB = ",
      " Barva     : ",
      " Decibely  : ",
      " Trigger T0:        hl. =",
      " Trigger T1:        hl. ="};
  static constexpr int rows[] = {2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The trigger labels are the last two entries, so a count of 9 leaves them out. This has to
  // agree with the 16 or 20 fields of channelDialogFieldCount.
  const int count = hasTriggerFields(ch) ? 11 : 9;
  for (int i = 0; i < count; ++i) writeAt(1, rows[i], labels[i]);
}

void drawField(int ch, int field) {
  const FieldPlace& p = kPlaces[static_cast<size_t>(field)];
  writeAt(p.column, p.row, fieldText(ch, field));
  if (hasUnitAfter(field)) writeText(" " + padRight(task.channelTable[ch].unit, static_cast<int>(kUnitLength)));
}

void drawFields(int ch) {
  // The field count is the one the cursor uses, so trigger values are drawn just where their
  // labels are.
  for (int f = 1, n = channelDialogFieldCount(ch); f <= n; ++f) drawField(ch, f);
}

void stringHint(size_t length) {
  statusLine(plat::tr("Lze zadat retezec, pocet znaku max. ") + std::to_string(length));
}

// A text field: the typed text is kept on Enter (and on Down where that confirms too).
template <std::size_t N>
uint8_t editText(BoundedText<N>& value, const FieldPlace& p, const std::string& keys,
                 bool downConfirms) {
  stringHint(N);
  // The edit runs on a copy, so leaving with a key that does not confirm drops the typed text. The
  // task is marked as modified only if the text really differs.
  std::string text = value;
  uint8_t k = 0;
  editLine(text, p.width, p.column, p.row, "", keys, k, N);
  if ((k == key::enter || (downConfirms && k == key::down)) && text != value) {
    value = text;
    task.taskModified = true;
  }
  return k;
}

// A field that is only shown: the cursor waits on it for a key that leaves.
uint8_t waitOnField(const FieldPlace& p, const std::string& keys) {
  showCursor();
  gotoXY(p.column, p.row);
  uint8_t k = 0;
  // Keys outside the set are swallowed. The set must hold at least one key the user can press, or
  // the wait has no end.
  do k = readCommandKey();
  while (!contains(keys, k));
  popCursor();
  return k;
}

// Colour and presentation: Left and Right change the value at once.
uint8_t chooseByArrows(int ch, int field, const std::string& keys) {
  ChannelRecord& rec = task.channelTable[ch];
  const FieldPlace& p = kPlaces[static_cast<size_t>(field)];
  statusLine(field == kColourField ? "Sipka vlevo / vpravo meni barvu grafiky"
                         : "Sipka vlevo / vpravo meni prezentaci");
  showCursor();
  uint8_t k = 0;
  for (;;) {
    drawField(ch, field);
    gotoXY(p.column, p.row);
    k = readCommandKey();
    if (k == key::left || k == key::right) {
      // The record changes with each press, so leaving with Esc does not bring the old value back.
      if (field == kColourField) cycleValue(k, rec.colour, int16_t{kFirstColour}, int16_t{kLastColour}, int16_t{1});
      else rec.decibels = rec.decibels ? 0 : 1;
      task.taskModified = true;
      // The measuring range is shown in dB while the presentation is on.
      if (field == kDecibelsField) drawField(ch, kRangeField);
      continue;
    }
    if (contains(keys, k)) break;
  }
  popCursor();
  return k;
}

// A sensitivity of 0 maps every level to one value and cannot be turned back.
uint8_t editSensitivity(ChannelRecord& rec, const FieldPlace& p, const std::string& keys) {
  uint8_t k = 0;
  rangeHint(-kRealLimit, kRealLimit);
  for (;;) {
    // Each round starts from the stored sensitivity, so a refused 0 gives way to the old value.
    // Here zeroLevel stays as it is, so a new slope shifts the physical values shown for the
    // calibration points and triggers.
    double s = rec.sensitivity;
    editReal(s, -kRealLimit, kRealLimit, p.width, p.column, p.row, keys, k);
    if (k == key::enter && s == 0.0) {
      errorBox("0 -> chybne zadane cislo");
      continue;
    }
    rec.sensitivity = s;
    return k;
  }
}

// A calibration level keeps both calibration values: the line through them is solved again.
uint8_t editCalibrationLevel(ChannelRecord& rec, int field, const FieldPlace& p, const std::string& keys) {
  // Both values must be taken before the edit, because they are derived from the levels. Taken
  // afterwards, they would lie on the old line and solving would change nothing but rounding. With
  // levels 0 and 1000 standing for 0 and 10, moving C2 to 2000 halves the sensitivity from 0.01 to
  // 0.005.
  const double p1 = linearPhysical(rec, rec.cal1Level);
  const double p2 = linearPhysical(rec, rec.cal2Level);
  uint8_t k = 0;
  rangeHint(-kCalLevelLimit, kCalLevelLimit);
  int32_t& level = field == kCal1LevelField ? rec.cal1Level : rec.cal2Level;
  editInteger(level, -kCalLevelLimit, kCalLevelLimit, p.width, p.column, p.row, keys, k);
  if (k == key::enter) showCalibrationFailures(solveCalibration(rec, p1, p2));
  return k;
}

uint8_t editCalibrationValue(ChannelRecord& rec, int field, const FieldPlace& p, const std::string& keys) {
  const double p1 = linearPhysical(rec, rec.cal1Level);
  const double p2 = linearPhysical(rec, rec.cal2Level);
  uint8_t k = 0;
  rangeHint(-kRealLimit, kRealLimit);
  double v = field == kCal1ValueField ? p1 : p2;
  editReal(v, -kRealLimit, kRealLimit, p.width, p.column, p.row, keys, k);
  // The edited point gets the typed value and the other keeps its own. With levels 0 and 1000
  // standing for 0 and 10, typing 20 at C2 raises the sensitivity from 0.01 to 0.02.
  if (k == key::enter)
    showCalibrationFailures(
        solveCalibration(rec, field == kCal1ValueField ? v : p1, field == kCal2ValueField ? v : p2));
  return k;
}

uint8_t editRealWithin(double& value, double lo, double hi, const FieldPlace& p, const std::string& keys) {
  uint8_t k = 0;
  rangeHint(lo, hi);
  editReal(value, lo, hi, p.width, p.column, p.row, keys, k);
  return k;
}

uint8_t editTriggerLevel(int ch, int field, const FieldPlace& p, const std::string& keys) {
  uint8_t k = 0;
  int32_t lo = 0, hi = 0;
  levelRange(ch, lo, hi);
  rangeHint(lo, hi);
  // The casts lose nothing, since levelRange has already cut both limits to 16 bits.
  editInteger(triggerLevel(task.channelTable[ch], field), static_cast<int16_t>(lo), static_cast<int16_t>(hi),
              p.width, p.column, p.row, keys, k);
  return k;
}

// The trigger as a physical value, kept as the nearest level the converter gives.
uint8_t editTriggerValue(int ch, int field, const FieldPlace& p, const std::string& keys) {
  ChannelRecord& rec = task.channelTable[ch];
  double lo = 0, hi = 0;
  triggerPhysicalRange(ch, lo, hi);
  int16_t& level = triggerLevel(rec, field);
  double v = linearPhysical(rec, level);
  const uint8_t k = editRealWithin(v, lo, hi, p, keys);
  // This inverts linearPhysical: with sensitivity 0.01 and zero 100, the value 5.004 gives 600.4,
  // is stored as level 600 and is shown as 5 at the next drawing. A sensitivity of 0 has no
  // inverse, so the level is then left alone.
  if (k == key::enter && rec.sensitivity != 0.0) {
    int32_t a = 0, b = 0;
    levelRange(ch, a, b);
    level = static_cast<int16_t>(std::clamp(roundToInt32(v / rec.sensitivity + rec.zeroLevel), a, b));
  }
  return k;
}

uint8_t editField(int ch, int field, const std::string& keys) {
  ChannelRecord& rec = task.channelTable[ch];
  const FieldPlace& p = kPlaces[static_cast<size_t>(field)];
  switch (field) {
    case kNameField: return editText(rec.name, p, keys, false);
    case kRemark1Field: return editText(rec.remark1, p, keys, true);
    case kRemark2Field: return editText(rec.remark2, p, keys, true);
    case kRemark3Field: return editText(rec.remark3, p, keys, true);
    case kUnitField: return editText(rec.unit, p, keys, false);
    case kRangeField:
      statusLine("Merici rozsah kanalu: fyzikalni hodnoty krajnich hladin prevodniku");
      return waitOnField(p, keys);
    case kZeroField:
      statusLine(ch >= 1 ? "Nula se pocita z cejchu C1 a C2, [Ctrl T] ji odmeri"
                         : "Nula se pocita z cejchu C1 a C2");
      return waitOnField(p, keys);
    case kSensitivityField: return editSensitivity(rec, p, keys);
    case kCal1LevelField:
    case kCal2LevelField: return editCalibrationLevel(rec, field, p, keys);
    case kCal1ValueField:
    case kCal2ValueField: return editCalibrationValue(rec, field, p, keys);
    case kDbAtReferenceField: return editRealWithin(rec.dbAtReference, -100, 200, p, keys);
    // The lower limit keeps the reference above 0, because decibels are the logarithm of a ratio
    // to it.
    case kDbReferenceField: return editRealWithin(rec.dbReference, 1e-30, kRealLimit, p, keys);
    case kColourField:
    case kDecibelsField: return chooseByArrows(ch, field, keys);
    case kTrigger0LevelField:
    case kTrigger1LevelField: return editTriggerLevel(ch, field, p, keys);
    case kTrigger0ValueField:
    case kTrigger1ValueField: return editTriggerValue(ch, field, p, keys);
    default: return waitOnField(p, keys);
  }
}

}  // namespace

// Excitation channels fail the first test. The rest depends on the task, so the same channel can
// have 16 fields at one opening and 20 at another.
bool hasTriggerFields(int ch) {
  return ch >= 1 && ch <= task.adChannelCount && ch == task.triggerChannel && task.triggerMode >= 1;
}

int channelDialogFieldCount(int ch) { return hasTriggerFields(ch) ? 20 : 16; }

std::string channelDialogTitle(int ch) {
  if (ch >= 1) return plat::tr(" Vstupni kanal AD ") + std::to_string(ch) + " ";
  return plat::tr(" Budici kanal DA ") + std::to_string(daChannelNumber(ch)) + " ";
}

// With zero 100 and sensitivity 0.01, level 600 gives (600 - 100) * 0.01 = 5. The level is a
// double, so fractional levels can be converted as well.
double linearPhysical(const ChannelRecord& rec, double level) {
  return (level - rec.zeroLevel) * rec.sensitivity;
}

// Lays a line through (cal1Level, p1) and (cal2Level, p2). Levels 1000 and 3000 for the values 10
// and 50 give the sensitivity 40 / 2000 = 0.02 and the zero 1000 - 10 / 0.02 = 500. The zero is
// rounded to a whole level, so p1 and p2 may come back slightly changed.
int solveCalibration(ChannelRecord& rec, double p1, double p2) {
  int failures = 0;
  // Equal levels give no slope, so the old sensitivity is kept and only the zero is moved to fit
  // p1.
  if (rec.cal2Level != rec.cal1Level)
    rec.sensitivity = (p2 - p1) / (static_cast<double>(rec.cal2Level) - rec.cal1Level);
  else
    failures |= calibration::equalLevels;
  // Equal physical values give a slope of 0, which would divide by zero here, so the line falls
  // back to zero 0 and sensitivity 1. Both failure bits can be set together if the levels are
  // equal and the old sensitivity was already 0.
  if (rec.sensitivity != 0.0 && std::isfinite(rec.sensitivity)) {
    rec.zeroLevel = roundToInt32(rec.cal1Level - p1 / rec.sensitivity);
  } else {
    rec.zeroLevel = 0;
    rec.sensitivity = 1.0;
    failures |= calibration::equalPhysical;
  }
  return failures;
}

void showCalibrationFailures(int failures) {
  if (failures & calibration::equalLevels) errorBox(kEqualLevelsText);
  if (failures & calibration::equalPhysical) errorBox(kEqualPhysicalText);
}

uint8_t channelParameterDialog(int ch, int& field, const std::string& exitKeys) {
  const int count = channelDialogFieldCount(ch);
  // The caller's field may date from a channel with trigger fields: 19 on a channel with 16 fields
  // starts again at the name.
  if (field < kNameField || field > count) field = kNameField;
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(1, kTop, kScreenColumns, kBottom, attr::window, channelDialogTitle(ch));
  drawLabels(ch);
  // Editors leave on the dialog's own keys and on the caller's. Of these, Esc and the keys in
  // exitKeys close the dialog; the others come back to the loop to move the cursor.
  std::string keys = kDialogExitKeys;
  for (char c : exitKeys)
    if (keys.find(c) == std::string::npos) keys += c;
  uint8_t k = 0;
  for (;;) {
    // Everything is redrawn in each round, because one edit can change several derived fields: a
    // new calibration level alters sensitivity, zero and range.
    drawFields(ch);
    k = editField(ch, field, keys);
    // Enter counts as a change in any field, even if the value is the same.
    if (k == key::enter) task.taskModified = true;
    if (k == key::esc || contains(exitKeys, k)) break;
    cycleValue(k, field, 1, count, 1);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
  return k;
}

// Both tests rely on the enum order: fields 8 to 12 are the zero and the calibration points, 17 to
// 20 the triggers.
bool fieldTakesMeasuredLevel(int field) {
  return (field >= kZeroField && field <= kCal2ValueField) ||
         (field >= kTrigger0LevelField && field <= kTrigger1ValueField);
}

MeasuredLevel applyMeasuredLevel(int ch, int field, double level, int& failures) {
  // Cleared before the early returns, so the caller can read it after an ignored level too.
  failures = 0;
  if (ch < 1 || ch > task.adChannelCount || !fieldTakesMeasuredLevel(field)) return MeasuredLevel::ignored;
  if (field >= kTrigger0LevelField && !hasTriggerFields(ch)) return MeasuredLevel::ignored;
  // Also what the live view returns when it is left with Esc (-1e10), and NaN.
  if (!(level >= -32768.0 && level <= 32767.0)) return MeasuredLevel::ignored;
  ChannelRecord& rec = task.channelTable[ch];
  // As in the dialog's editors, the physical values are read before a level changes. With levels 0
  // and 1000 for 0 and 10, a measured 200 at C1 still stands for 0, so the sensitivity becomes 10
  // / 800 = 0.0125 and the zero 200.
  const double p1 = linearPhysical(rec, rec.cal1Level);
  const double p2 = linearPhysical(rec, rec.cal2Level);
  const int32_t c = static_cast<int32_t>(std::nearbyint(level));
  switch (field) {
    // Moving the zero keeps the slope, so the calibration levels stay and their physical values
    // shift.
    case kZeroField: rec.zeroLevel = c; break;
    case kCal1LevelField:
    case kCal1ValueField:
      rec.cal1Level = c;
      failures = solveCalibration(rec, p1, p2);
      break;
    case kCal2LevelField:
    case kCal2ValueField:
      rec.cal2Level = c;
      failures = solveCalibration(rec, p1, p2);
      break;
    default: triggerLevel(rec, field) = static_cast<int16_t>(c); break;
  }
  task.taskModified = true;
  return MeasuredLevel::taken;
}

uint8_t runChannelParameterDialog(int ch, const std::function<double(int)>& signalView) {
  // The dialog updates the remembered field by reference, so afterwards it names the field the
  // cursor was left on, and that is the one to receive the level.
  const uint8_t k = channelParameterDialog(ch, menuPositions.channelDialogField, kChannelDialogExitKeys);
  if (k != kTakeLevelKey || ch < 1 || !fieldTakesMeasuredLevel(menuPositions.channelDialogField) || !signalView)
    return k;
  // The live view gets a window over the whole screen. It is closed before any failure box is
  // shown.
  openWindow(1, 1, kScreenColumns, kScreenRows, true, attr::screen, false, attr::screen, "",
             attr::screen, "", attr::screen);
  const double level = signalView(ch);
  closeWindow();
  int failures = 0;
  // The result can be dropped: an ignored level leaves failures at 0, so no box appears.
  applyMeasuredLevel(ch, menuPositions.channelDialogField, level, failures);
  showCalibrationFailures(failures);
  return k;
}

}  // namespace merak
