/*
 * Stores the wording of the number conventions in one constant table and finds entries by topic.
 * The texts are string literals in static storage, so the returned views stay valid for the whole
 * run and need no copy. The CSV export writes the samples text into its header, so a change of
 * wording here changes the exported files. A formula changed in a computation has to be changed
 * here too, since nothing links the two.
 */
#include "task/conventions.h"

namespace merak {

namespace {

// Each text says what the code computes, checked against the computations themselves.
constexpr ConventionText kTexts[] = {
    {Convention::samples, "samples",
     "time = sample index / sample rate in s; values are physical: (level - zero level) * sensitivity, "
     "on a dB channel 20 log10((level - zero level) * sensitivity / dB reference) + dB at reference"},
    {Convention::statistics, "statistics",
     "population moments (sums divided by N); variance and standard deviation about the mean; skewness = "
     "m3 / m2^1.5; kurtosis is the excess kurtosis m4 / m2^2 - 3 (a normal distribution gives 0); "
     "1E30 when the variance is 0"},
    {Convention::spectrum, "spectrum",
     "line k at k * fs / N; amplitude = peak amplitude 2 |X_k| / N (line 0 the mean), averaged linearly "
     "over the segments; RMS = amplitude * 0.7071 when chosen; power = amplitude^2 / 2 in unit^2; "
     "density = power / (fs / N) in unit^2/Hz, no noise-bandwidth correction of the window; window gain "
     "correction multiplies by a fixed factor per window (rectangle 1, triangle 2, Hanning 2.01, Hamming "
     "1.855, Blackman 2.37, flat top 1.111, Blackman-Harris 2.789, Kaiser-Bessel 1, exponential 0.5/0.2/0.1 "
     "1.39/2.01/2.563) so that a sine reads its amplitude; dB: amplitude 20 log10(value / dB reference), "
     "power and density 40 log10(amplitude / dB reference), plus dB at reference; on the logarithmic and "
     "dB axes amplitudes below 3 * sensitivity are raised to it"},
    {Convention::histogram, "histogram",
     "n + 1 classes of width w = (upper - lower) / n centred on lower + i * w, i = 0..n; a value goes to "
     "the nearest centre: class i holds [centre - w/2, centre + w/2] with a value on an edge rounded to the "
     "even class; values outside the interval count in the end classes"},
    {Convention::rainflow, "rainflow",
     "three-point rule on the turning points picked with the ignored range as hysteresis; counts full "
     "cycles only (no half cycles, so counts differ from ASTM E1049 tools); the record is closed against "
     "the grid top at both ends, the residue is counted as full cycles and the last pending extreme is "
     "dropped; a cycle counts when its range exceeds the ignored range; amplitude class = round(range / 2 / "
     "grid step), mean level = round((mean - grid low) / grid step)"},
    {Convention::fatigue, "fatigue",
     "damage D = sum over the rainflow amplitude classes j = 1..L/2 (full cycles) of n_j / Nc * (sigma_j / "
     "fatigue limit)^k, with the hypothesis choosing which classes count and their exponent; life = "
     "evaluated duration / D; no finite life below D = 1E-10"},
};

}  // namespace

// The span covers the table itself in its written order. A caller that lists the topics therefore
// picks up a new entry without being changed.
std::span<const ConventionText> conventionTexts() { return kTexts; }

// Searches by the topic field and not by position, so the table order is free. A Convention value
// without an entry gives an empty view and no error, so a new enumerator needs its entry added in
// kTexts.
std::string_view conventionText(Convention topic) {
  for (const ConventionText& c : kTexts)
    if (c.topic == topic) return c.text;
  return {};
}

// The same search for the short key, with the same empty result for a topic that has no entry.
std::string_view conventionKey(Convention topic) {
  for (const ConventionText& c : kTexts)
    if (c.topic == topic) return c.key;
  return {};
}

}  // namespace merak
