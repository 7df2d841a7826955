/*
 * Holds the two settings objects; a reset assigns a fresh one, so each field returns to its header
 * default, the list limits and box position included.
 */
#include "task/analysis_settings.h"

namespace merak {

HistogramSettings histogramSettings;
SpectrumSettings spectrumSettings;

void resetHistogramSettings() { histogramSettings = HistogramSettings{}; }
void initSpectrumSettings() { spectrumSettings = SpectrumSettings{}; }

}  // namespace merak
