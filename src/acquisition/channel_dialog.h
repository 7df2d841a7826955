// The channel parameter dialog: name, remarks and unit of one channel, its linear calibration
// from two points, the dB presentation, the graph colour and, on the trigger channel, the trigger
// levels; and taking a calibration or trigger level from a live measurement (Ctrl T).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "task/task.h"

namespace merak {

// Ctrl T ends the dialog so that its caller can measure a level for the current field.
constexpr uint8_t kTakeLevelKey = 0x14;
// The keys the channel table leaves the dialog with: PgUp, PgDn, Esc and Ctrl T.
extern const std::string kChannelDialogExitKeys;

// The trigger levels are part of the form only on the measured trigger channel while a trigger
// band is defined.
bool hasTriggerFields(int ch);
// 16, or 20 with the trigger fields.
int channelDialogFieldCount(int ch);
// " Vstupni kanal AD 3 " or " Budici kanal DA 7 ".
std::string channelDialogTitle(int ch);

// The physical value of a level by the linear calibration: (level - zeroLevel) * sensitivity.
double linearPhysical(const ChannelRecord& rec, double level);

// Bits of the result of solveCalibration: what could not be solved.
namespace calibration {
constexpr int equalLevels = 1;    // "Hodnoty cejchu 1 a 2 jsou totozne - nelze resit meritko "
constexpr int equalPhysical = 2;  // "Fyzikalni hodn. cejchu 1 a 2 totozne - nelze resit meritko"
}  // namespace calibration
extern const std::string kEqualLevelsText;
extern const std::string kEqualPhysicalText;

// Solves sensitivity and zeroLevel from cal1Level = p1 and cal2Level = p2. Equal levels keep
// the sensitivity; a sensitivity of 0 gives the neutral calibration (zero 0, sensitivity 1).
// Returns the calibration bits of what failed (0 when solved).
int solveCalibration(ChannelRecord& rec, double p1, double p2);

// Shows the message boxes of the failure bits of solveCalibration.
void showCalibrationFailures(int failures);

// Runs the dialog for channel ch from `field` until a key of exitKeys (Esc always ends it);
// returns that key, with `field` the field it ended on.
uint8_t channelParameterDialog(int ch, int& field, const std::string& exitKeys);

// The fields whose level Ctrl T can take by measurement: 8 to 12 and 17 to 20.
bool fieldTakesMeasuredLevel(int field);

// What applyMeasuredLevel did.
enum class MeasuredLevel { ignored, taken };
// Puts a measured level into the level of `field` of measured channel ch; for a calibration
// point the calibration is solved again so the physical values of C1 and C2 stay. A level
// outside -32768..32767 is ignored. failures receives the calibration bits.
MeasuredLevel applyMeasuredLevel(int ch, int field, double level, int& failures);

// One round of the channel table's "Parametry": the dialog from its remembered field, and after
// Ctrl T on a measured channel the level chosen in signalView(ch) taken into the current field.
// Returns the key that ended the dialog.
uint8_t runChannelParameterDialog(int ch, const std::function<double(int)>& signalView);

}  // namespace merak
