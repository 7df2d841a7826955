// The analysis menu: a bar of evaluations over the channel list; each runs on the current channel
// and the block.
#pragma once

namespace merak {

extern const char* const kAnalysisMenuText;
extern const char* const kAnalysisHotLetters;


// Runs until Esc.
void analysisMenu();

}  // namespace merak
