// The acquisition system as the rest of the program sees it: start and stop, timer divisors and
// frequencies, the numbered actions, the settings records, and the binding of the entry points
// into the shell's service table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/io_bus/io_bus.h"

#include "shell/services.h"

namespace merak {

// Measurement parameters kept with the task (the run uses them).
extern uint8_t startMode;  // 0 Klav, 1 Trig, 2 Oscil
extern int32_t samplesPerChannel;
extern uint8_t channelSync;
// delayBetweenStarts and preStartDelay are task settings (task/task_settings.h).
extern int32_t preStartTicks;  // preStartDelay in ticks at excitationRate
void resetMeasurementParameters();

// Sets pitDivisor, tickDivider and excitationRate for the requested frequency.
void computeTimerDivisors(double frequency);
double setExcitationRate(double frequency);
double measureMaxExcitationRate();
// In virtual time the measurement cannot mean anything; it answers this instead.
void setVirtualMaxExcitationRate(double rate);
void checkFeasibleFrequency();
// Forgets the frequency checkFeasibleFrequency saw last.
void forgetCheckedFrequency();
void stepRange(int channel, int step);

// The card test's result as text ("" for 0).
const char* cardTestText(int result);
// The box of a card that failed its test: on a bus where nothing can answer (no real ports
// given) with the hint where real ports come from.
std::string cardTestFailureText(int result, bool busReachesDevices);
// The box of a card whose ports could not be opened, after the real cause.
std::string portRefusalBoxText(const plat::PortRefusal& refusal);

void initConverter_();
void releaseConverter_();
void converterAction_(int action);
int converterConfigSection_(ConfigText& file, int op);

// Dialogs of the acquisition screens, bound when they exist: converterAction 1, 2, 5 and 6.
extern std::function<void()> converterSettingsDialog;
extern std::function<void()> channelInputsDialog;
extern std::function<void()> measurementSummaryBox;
extern std::function<void()> measurementParametersDialog;

// The keyboard stop hook of a run: any key press clears the run flag and is swallowed.
void installKeyStop();
void removeKeyStop();

// The externally clocked ADAB acquisition: stores up to `requested` samples per channel from
// runState.storeStart on; returns the count stored.
int32_t adabExternalAcquisition(int32_t requested);

// Puts the seven acquisition entry points into the service table.
void bindAcquisitionServices();
// Everything back to the defaults (tests).
void resetAcquisition();

}  // namespace merak
