/*
 * Turns the command-line choice of a converter into settings that are applied later. A simulated
 * card is put on the bus at once and its type and base are remembered; for a sound device the name
 * alone is kept. The two choices exclude each other, since accepting one clears the other.
 * applyCommandLineCard then copies the remembered choice into converter. Errors come back as text,
 * and a refused option leaves the earlier choice and the bus as they were.
 */
#include "acquisition/card_options.h"

#include <cstdlib>
#include <optional>
#include <sstream>

#include "acquisition/audio_converter.h"
#include "acquisition/card_catalogue.h"
#include "platform/io_bus/raw_ports.h"

namespace merak {
namespace {

struct CommandLineCard {
  int type;
  uint16_t base;
};
std::optional<CommandLineCard> gCommandLineCard;
std::optional<std::string> gCommandLineAudio;

}  // namespace


plat::SimCardSpec simCardSpecFor(int cardType, uint16_t base) {
  const CardCatalogueEntry& e = catalogueEntry(cardType);
  plat::SimCardSpec s;
  s.family = e.family;
  s.base = base;
  s.levelMin = e.adLevelMin;
  s.levelMax = e.adLevelMax;
  // Only the first count entries are in use. The resizing below then brings both lists to
  // maxGainIndex + 1 entries: an index limit of 3 gives 4, whatever the count was.
  s.gainFactor.assign(e.ranges->gainFactor.begin(), e.ranges->gainFactor.begin() + e.ranges->count);
  s.zeroOffset.assign(e.ranges->zeroOffset.begin(), e.ranges->zeroOffset.begin() + e.ranges->count);
  // Ranges the card type does not select read as range 0 on the card too.
  s.gainFactor.resize(static_cast<std::size_t>(e.maxGainIndex + 1));
  s.zeroOffset.resize(static_cast<std::size_t>(e.maxGainIndex + 1));
  s.inputCount = e.family == kFamilyAdab ? 64 : 32;
  if (e.addsExtraDa) {
    s.extraDaIsPca1204 = e.family == kFamilyPca1215;
    s.extraDaOutputs = s.extraDaIsPca1204 ? 4 : 6;
  }
  return s;
}

std::string attachSimulatedCard(const std::string& text) {
  std::string head = text, signals;
  // The parts are cut from the right: signals first, then the fault, then the base. ADAB@300/ff:S
  // gives the signal S, the fault ff, the base 300 and the type ADAB. Looking for the @ before the
  // slash would leave "/ff" in the base text.
  if (auto colon = text.find(':'); colon != std::string::npos) {
    head = text.substr(0, colon);
    signals = text.substr(colon + 1);
  }
  plat::SimFault fault = plat::SimFault::none;
  if (auto slash = head.find('/'); slash != std::string::npos) {
    std::string f = head.substr(slash + 1);
    head = head.substr(0, slash);
    if (f == "silent") fault = plat::SimFault::silent;
    else if (f == "ff") fault = plat::SimFault::readsFF;
    else return "--card-sim: the fault is silent or ff";
  }
  std::string baseText;
  if (auto at = head.find('@'); at != std::string::npos) {
    baseText = head.substr(at + 1);
    head = head.substr(0, at);
  }
  int type = cardTypeFromName(head);
  if (type < 0) return "--card-sim: unknown card type '" + head + "' (the types: " + std::string(kCardTypeWords) + ")";
  const CardCatalogueEntry& e = catalogueEntry(type);
  bool printerPort = e.family == kFamilyEmmp1208 || e.family == kFamilyDas8;
  uint16_t base = printerPort ? 0x378 : 0x220;
  if (!baseText.empty()) {
    char* end = nullptr;
    unsigned long b = std::strtoul(baseText.c_str(), &end, 16);
    // A character left over after the digits refuses the text, so "300h" fails. The upper limit
    // also catches a negative number, which strtoul turns into a huge one.
    if (*end || b < 0x100 || b > 0x3FF) return "--card-sim: the base is a hexadecimal port 100..3FF";
    base = static_cast<uint16_t>(b);
  }
  plat::SimCardSpec spec = simCardSpecFor(type, base);
  spec.fault = fault;
  // The extra output card sits at 300h, or at 320h when the main card is there.
  spec.extraDaBase = base >= 0x2F0 && base < 0x310 ? 0x320 : 0x300;
  if (!signals.empty()) {
    std::stringstream in(signals);
    std::string item;
    while (std::getline(in, item, ',')) {
      plat::SimSignal s;
      // Signals are read against the level limits of the chosen card type, and one bad item
      // refuses the whole option.
      if (!plat::parseSimSignal(item, e.adLevelMin, e.adLevelMax, s))
        return "--card-sim: cannot read the signal '" + item + "'";
      spec.inputs.push_back(s);
    }
  }
  // The bus is replaced only after every part has been read. The spec is moved away here and must
  // not be used afterwards.
  plat::setIoBus(std::make_unique<plat::SimCardBus>(std::move(spec)));
  gCommandLineCard = CommandLineCard{type, base};
  gCommandLineAudio.reset();
  return {};
}

bool isAudioCaptureDevice(const std::string& name) {
  for (const std::string& d : plat::audioCaptureDevices())
    if (d == name) return true;
  return false;
}

std::string chooseCommandLineAudio(const std::string& device) {
  if (!device.empty() && !isAudioCaptureDevice(device)) {
    std::string error, list;
    // The devices are listed a second time to collect the names and the system's error text for
    // the message.
    for (const std::string& d : plat::audioCaptureDevices(&error)) list += (list.empty() ? "'" : ", '") + d + "'";
    return "--card-audio: no capture device '" + device + "' (the devices: " + (list.empty() ? "none" : list) +
           (error.empty() ? "" : "; " + error) + ")";
  }
  gCommandLineAudio = device;
  gCommandLineCard.reset();
  return {};
}

void applyCommandLineCard() {
  // applyCardType comes after the assignments so that it runs with the new type in place.
  if (gCommandLineAudio) {
    converter.cardType = kAudioConverter;
    audioDeviceName = *gCommandLineAudio;
    converter.cardValid = true;  // initConverter opens the device
    converter.emulation = false;
    applyCardType();
    return;
  }
  if (!gCommandLineCard) return;
  converter.cardType = static_cast<int16_t>(gCommandLineCard->type);
  converter.baseAddress = gCommandLineCard->base;
  converter.cardValid = true;  // as when the base is entered: initConverter tests the card
  converter.emulation = false;
  applyCardType();
}

void forgetCommandLineCard() {
  gCommandLineCard.reset();
  gCommandLineAudio.reset();
}

std::string useCardPorts(const std::string& bases) { return plat::useRawPorts(bases); }

}  // namespace merak
