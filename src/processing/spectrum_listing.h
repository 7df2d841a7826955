// The texts and ranges of the spectrum screen apart from the drawing: the readout and print
// lines, titles, the protocol header and listings, the value range of Norm, the logarithmic
// grid and the accelerating cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace merak {

// Frequency from/to, value from/to, phase from/to of the graphs.
struct SpectrumRange {
  double frequencyFrom = 0, frequencyTo = 1;
  double valueFrom = 0, valueTo = 1;
  double phaseFrom = -180, phaseTo = 180;
};

struct SpectrumListingState {
  SpectrumRange spectrumRange;
  // Limits of the selective listing, and the dialog rows and menu item last used (for the run).
  double listFrom = 0.0, listTo = 20000.0, listAbove = 0.0;
  int16_t listDialogRow = 1;
  int16_t protocolChoice = 1;
};
extern SpectrumListingState spectrumListing;
void initSpectrumScreenSettings();

// From 0 (from fs/N on a logarithmic axis) to M fs / N.
void setFullFrequencyRange();
// The value range from the data for amplitudeAxis; the phase range -180..180.
void setNormRange();

// The value shown for an amplitude with the linear axis, whatever amplitudeAxis is.
double linearSpectrumValue(double amplitude);
std::string linearSpectrumUnitText();

std::vector<std::string> spectrumReadoutLines(int line, bool withPhase);
std::vector<std::string> zoomReadoutLines(int line, double frequency, double value);
// "Spec: " and the values of the line, without the note and the line end.
std::string spectrumPrintLine(int line, bool withPhase);

// The two title lines under the plots.
std::string spectrumChannelTitle(int ch, int32_t first, int32_t last);
std::string spectrumKindTitle();  // kind text up to " vzorcich."
std::string spectrumProcessingTitle();  // smoothing and window

std::vector<std::string> spectrumProtocolHeader(int ch);
std::vector<std::string> spectrumFixedListing();
// listFrom, listTo and listAbove brought into the ranges of the current spectrum.
void normaliseListLimits();
std::vector<std::string> spectrumSelectedListing();

// Grid values of a logarithmic axis over lo..hi: the decades and the lines inside them that a
// decade of decadePixels pixels has room for. labelled are all of them.
std::vector<double> logGridValues(double lo, double hi, double decadePixels, bool frequencyAxis);

// The cursor moves by dx times the step; the step starts again at 1 on a new press or a change
// of direction and doubles after each move up to 32.
struct CursorStep {
  int step = 1;
  int previousDx = 0;
  int move(int dx, bool fresh);
};

}  // namespace merak
