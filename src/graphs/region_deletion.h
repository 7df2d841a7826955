// Cutting samples out of the record: inside or outside a block, or within a block the samples
// that meet (or miss) the task's trigger band. The measured channels are cut together and stay
// sample-aligned; one excitation channel is cut on its own. Blocks are sample indexes with both
// ends included; callers confirm before calling.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

void deleteInsideBlock(int32_t first, int32_t last);
void deleteOutsideBlock(int32_t first, int32_t last);
// ch is an excitation channel (ch <= 0) the caller has selected with selectViewChannel.
void deleteChannelInsideBlock(int16_t ch, int32_t first, int32_t last);
void deleteChannelOutsideBlock(int16_t ch, int32_t first, int32_t last);
void deleteTriggerMatching(int32_t first, int32_t last);
void deleteTriggerNonMatching(int32_t first, int32_t last);

// The level of the trigger channel lies in the task's trigger band (triggerMode 1: within
// trigger0Level..trigger1Level, 2: outside it; 0: never).
bool meetsTriggerCondition(int16_t level);

// The analysis menu's "Zrusit": a list of the deletions, applied to the current block.
void regionDeletionDialog();

// The lines the dialog shows above its list (without the leading empty row).
std::string regionDeletionInfo();

}  // namespace merak
