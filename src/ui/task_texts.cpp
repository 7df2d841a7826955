/*
 * Builds one-line texts for blocks, lengths and channel ranges, turning sample numbers into
 * seconds and converter levels into physical values.
 */
#include "ui/task_texts.h"

#include "platform/language.h"
#include "task/task.h"
#include "ui/number_text.h"

namespace merak {

std::string blockText(int32_t first, int32_t last, double rate) {
  // At a rate of 1000, samples 500 .. 2000 give 0.5 and 2 seconds; rate must not be zero.
  return plat::tr("Usek ") + std::to_string(first) + " .. " + std::to_string(last) + plat::tr(" vzorku = ") +
         numText(first / rate, 10) + " .. " + numText(last / rate, 10) + " sec.";
}

std::string lengthText(int32_t n, double rate) {
  return plat::tr("Delka  ") + std::to_string(n) + plat::tr(" vzorku = ") + numText(n / rate, 10) + " sec.";
}

std::string channelBlockTitle(int ch) {
  return channelLabel(ch) + "  " + blockText(task.blockStart, task.blockEnd, task.viewRate);
}

std::string channelRangeText(int ch, bool spaced) {
  // Channels from 0 down take the D/A level limits, those from 1 up the A/D ones.
  const bool da = ch <= 0;
  const double low =
      levelToPhysical(ch, da ? converterFacts.daLevelMin : converterFacts.adLevelMin);
  const double high =
      levelToPhysical(ch, da ? converterFacts.daLevelMax : converterFacts.adLevelMax);
  return numText(low, 7) + (spaced ? " / " : "/") + numText(high, 7) + " " + unitText(ch);
}

}  // namespace merak
