/*
 * Calls the init functions of the settings' owners and assigns the last results and view positions
 * directly. A remembered variable that neither those functions nor the assignments cover keeps its
 * value through a reset.
 */
#include "processing/processing_reset.h"

#include "processing/channel_spectrum.h"
#include "processing/data_view.h"
#include "processing/fft_spectrum.h"
#include "processing/filter_operations.h"
#include "processing/spectrum_listing.h"
#include "processing/spectrum_screen.h"
#include "processing/statistics.h"
#include "processing/statistics_log.h"

namespace merak {

void resetProcessingState() {
  initFilterSettings();
  initSpectrumSettings();
  spectrumResult = {};
  initSpectrumScreenSettings();
  initStatisticsLogSettings();
  statisticsResult = {};
  statisticsLines = {};
  spectrumChannel = 1;
  spectrumRate = 500;
  dataCursor = 0;
  showPhysical = 0;
  readoutBoxX = 494;
  readoutBoxY = 14;
}

}  // namespace merak
