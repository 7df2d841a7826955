// Command-line choices of what the converter talks to: a simulated card or the real ports.
#pragma once

#include <string>

#include "platform/io_bus/sim_cards.h"

namespace merak {

// The simulated card of a card type, as the catalogue describes it, at `base`.
plat::SimCardSpec simCardSpecFor(int cardType, uint16_t base);

// --card-sim TYPE[@BASE][/silent|/ff][:SIGNAL,SIGNAL...]: a simulated card on the bus. TYPE is a
// card identifier (PCL_812, ADAB, ...); printer-port cards sit at the first printer port unless
// BASE says otherwise. Returns an error text, empty on success.
std::string attachSimulatedCard(const std::string& spec);
// The card named by --card-sim becomes the converter's card (its type and base, emulation off)
// after the settings file has been read, so the command line wins over remembered settings.
void applyCommandLineCard();
// Forgets the card of the command line (tests).
void forgetCommandLineCard();
// --card-audio [DEVICE]: the sound device named (as the system lists capture devices; "" the
// default device) becomes the converter in the same way. Returns an error text, empty on success.
std::string chooseCommandLineAudio(const std::string& device);
// Whether name is one of the capture devices the system lists.
bool isAudioCaptureDevice(const std::string& name);
// --card-ports BASES: the real ports, opened only at the listed bases.
std::string useCardPorts(const std::string& bases);

}  // namespace merak
