// The conventions merak's numbers follow, in the words every CSV header, the README and the
// command line's machine-readable output use. One text per topic, kept here only.
#pragma once

#include <span>
#include <string_view>

namespace merak {

enum class Convention { samples, statistics, spectrum, histogram, rainflow, fatigue };

struct ConventionText {
  Convention topic;
  std::string_view key;   // "samples", "statistics", ...: the JSON key and the CSV row name
  std::string_view text;  // one line, no comma-free promise (CSV quotes it)
};

std::span<const ConventionText> conventionTexts();
std::string_view conventionText(Convention topic);
std::string_view conventionKey(Convention topic);

}  // namespace merak
