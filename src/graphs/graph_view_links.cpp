/*
 * Passes requests of the graph views on to the hardcopy, deletion and data view code, narrowing
 * channel numbers where the owner takes int16_t.
 */
#include "graphs/graph_view_links.h"

#include "graphs/hardcopy.h"
#include "graphs/region_deletion.h"
#include "processing/data_view.h"

namespace merak::graphlink {

// The merak:: prefix is essential here and below: without it the name would find this very
// function and call itself without end.
void sendPrinterText(const std::string& text) { merak::sendPrinterText(text); }
void deleteInsideBlock(int32_t first, int32_t last) { merak::deleteInsideBlock(first, last); }
void deleteOutsideBlock(int32_t first, int32_t last) { merak::deleteOutsideBlock(first, last); }
void deleteChannelInsideBlock(int ch, int32_t first, int32_t last) {
  merak::deleteChannelInsideBlock(static_cast<int16_t>(ch), first, last);
}
void deleteChannelOutsideBlock(int ch, int32_t first, int32_t last) {
  merak::deleteChannelOutsideBlock(static_cast<int16_t>(ch), first, last);
}
int32_t numericDataViewFrom(int ch, int32_t start) {
  // The view takes its start from dataCursor and leaves its end there.
  dataCursor = start;
  showChannelNumbers(ch);
  return dataCursor;
}

}  // namespace merak::graphlink
