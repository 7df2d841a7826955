// The system menu: task, trigger, spectrum and histogram parameters, the configuration protocol,
// the oscilloscope, the converter settings, the meter and the complete graphics print.
#pragma once

namespace merak {

extern const char* const kSystemMenuItems;

// Runs until Esc.
void systemMenu();

// "Ad prevodnik": the converter settings dialog with the acquisition system stopped, then the
// maximum system frequency checked again for the new configuration.
void converterSettingsItem();

}  // namespace merak
