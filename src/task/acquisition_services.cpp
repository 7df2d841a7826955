/*
 * Keeps one table of functions and forwards the converter calls of the rest of the program to it.
 * The callers depend on the forwarding functions alone, so the table can be bound again at run
 * time without changing them. The forwarders test their entry first, because calling an empty
 * std::function throws.
 */
#include "task/acquisition_services.h"

namespace merak {

// The table is built on the first call, so it is ready even for a binding made during static
// initialisation.
AcquisitionServices& acquisitionServices() {
  static AcquisitionServices services;
  return services;
}

// Replaces all seven entries without calling releaseConverter; a caller that has a converter
// running must release it first.
void bindIdleAcquisitionServices() {
  AcquisitionServices& s = acquisitionServices();
  s.initConverter = [] {};
  s.releaseConverter = [] {};
  s.runMeasurement = [] {};
  s.converterAction = [](int) {};
  s.describeChannel = [](std::string&, int, int) {};
  s.readChannelSample = [](int) -> int16_t { return 0; };
  s.converterConfigSection = [](ConfigText&, int) { return 0; };
}

// An entry left empty by a binding counts as unbound: it does nothing.
void initConverter() {
  if (acquisitionServices().initConverter) acquisitionServices().initConverter();
}
void releaseConverter() {
  if (acquisitionServices().releaseConverter) acquisitionServices().releaseConverter();
}
void runMeasurement() {
  if (acquisitionServices().runMeasurement) acquisitionServices().runMeasurement();
}
void converterAction(int kind) {
  if (acquisitionServices().converterAction) acquisitionServices().converterAction(kind);
}
void describeChannel(std::string& text, int kind, int channel) {
  if (acquisitionServices().describeChannel) acquisitionServices().describeChannel(text, kind, channel);
}
int16_t readChannelSample(int channel) {
  auto& f = acquisitionServices().readChannelSample;
  return f ? f(channel) : 0;
}
int converterConfigSection(ConfigText& file, int op) {
  auto& f = acquisitionServices().converterConfigSection;
  // 0 is the code for success, so a file writer carries on with the converter section left out.
  return f ? f(file, op) : 0;
}

}  // namespace merak
