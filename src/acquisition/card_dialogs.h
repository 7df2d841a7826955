// The two card dialogs: the converter settings (card type, base address, measuring model,
// frequencies, extra analog output card) and the inputs of the current measured channel (input
// number, settling constant, range, digital output byte).
#pragma once

namespace merak {


void converterSettingsDialog();
void channelInputsDialog();

}  // namespace merak
