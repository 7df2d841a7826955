// The task configuration text (".CFG"): the task parameters, every channel record and the
// converter's measurement-parameter record, in CR LF lines of fixed positions. Formatting and
// parsing work on a TaskConfiguration image, never on the task itself, so a damaged file can be
// refused before anything of the task has changed.
//
// Every field of the "#CFG" section and of a channel section is described once, in
// configFields() and channelFields(): its line, its column, how it is written, the field it
// binds and the range a value read is brought into. Writing, reading, taking the image from the
// task and giving it back all work from these descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "task/analysis_settings.h"
#include "task/task.h"

namespace merak {

struct TaskConfiguration {
  // The records the "#CFG" section carries, as the file has them (named as the live records
  // are, so a field description can name both). In `task` only the described fields count;
  // adChannelCount and daChannelCount are the file's own counts, the sections decide.
  Task task;
  SpectrumSettings spectrumSettings;
  HistogramSettings histogramSettings;

  // Of the DA channels the file holds, those whose record was read (their samples come first in
  // the excitation data file).
  int16_t daRecordsRead = 0;

  // "#ADC" records of channels 1.., "#DAC" records from the lowest DA slot up.
  std::vector<ChannelRecord> ad, da;

  // The lines of the measurement-parameter record ("#DRV"), without their line ends.
  bool hasDriverRecord = false;
  std::vector<std::string> driverRecord;
};

// ---- Field descriptions --------------------------------------------------------------------

// One numeric field of a record R: read and written as a real whatever its type.
template <class R>
struct NumberBinding {
  const char* name = nullptr;
  double (*get)(const R&) = nullptr;
  void (*set)(R&, double) = nullptr;
  // Copies the field from an image into the live task (configuration fields only).
  void (*apply)(const R&) = nullptr;
};

template <class R>
struct TextBinding {
  const char* name = nullptr;
  std::size_t maxLength = 0;
  std::string (*get)(const R&) = nullptr;
  void (*set)(R&, const std::string&) = nullptr;
  void (*apply)(const R&) = nullptr;
};

// How a number is written.
enum class NumberFormat : uint8_t {
  integer,   // 18 columns
  integer9,  // 9 columns
  real,      // a blank and 17 columns
  realWide,  // 18 columns, 9 decimals
};
constexpr bool isIntegerFormat(NumberFormat f) {
  return f == NumberFormat::integer || f == NumberFormat::integer9;
}

// How a number read becomes its field's value. Integers are first rounded to the nearest (ties
// to even); then:
enum class Take : uint8_t {
  clamped,       // brought into lo..hi
  refusedBelow,  // below lo the text is damaged; otherwise brought into lo..hi
  positive,      // a value <= 0 gives the fallback field's value instead
  nonZero,       // 0 gives the fallback field's value instead
  word,          // an unsigned word; negative words (-32768..-1) are taken as the same bits
  notRead,       // written only
};

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// One field of a number; a packed number holds several, each `weight` times its value, and a
// value read is split by the weights before each part is brought into its own range.
template <class R>
struct NumberPart {
  NumberBinding<R> field;
  double lo = -kUnbounded, hi = kUnbounded;
  int64_t weight = 1;
};

// One number of a section: line (the section's key line is line 1) and column (0..2).
template <class R>
struct NumberField {
  int line = 0, column = 0;
  NumberFormat format = NumberFormat::integer;
  Take take = Take::clamped;
  double lo = -kUnbounded, hi = kUnbounded;  // the whole number read
  std::array<NumberPart<R>, 3> parts{};      // by increasing weight
  int partCount = 1;
  // Excitation channels have a range of their own (channel sections only).
  double excitationLo = -kUnbounded, excitationHi = kUnbounded;
  NumberBinding<R> fallback{};  // for Take::positive and nonZero; unset: the field itself
  bool applied = true;          // applyTaskConfiguration takes it into the task

  std::span<const NumberPart<R>> fieldParts() const {
    return std::span<const NumberPart<R>>(parts.data(), static_cast<std::size_t>(partCount));
  }
};

// One text line: the key ("Task : ") and the text cut to the field's length.
template <class R>
struct TextField {
  int line = 0;
  std::string_view key;
  TextBinding<R> field;
  // A text this refuses leaves the field as it was (configuration fields only).
  bool (*acceptable)(std::string_view) = nullptr;
};

template <class R>
struct SectionFields {
  std::span<const NumberField<R>> numbers;
  std::span<const TextField<R>> texts;
  int lastLine = 0;
  int firstOptionalLine = 0;  // older files end the section before this line; 0: none
};

// The "#CFG" section.
SectionFields<TaskConfiguration> configFields();
// A "#ADC" or "#DAC" section.
SectionFields<ChannelRecord> channelFields();

// ---- Reading and writing -------------------------------------------------------------------

// What a parse noticed besides errors.
struct ConfigurationReport {
  bool foundConfigSection = false;
  bool adCountDiffers = false;  // "Nelze nacist vsechny AD kanaly zdrojove konfigurace"
  bool daCountDiffers = false;  // "Nesouhlasi pocet budicich kanalu zdrojove konfigurace"
  // The file's series name was not taken (see parseTaskConfiguration).
  bool seriesNameRefused = false;
  // The samples per channel the configuration declares (a read may hold fewer: memory).
  int32_t declaredSamples = 0;
};

// The image of the task in memory (line 16 as the measuring model has it).
TaskConfiguration captureTaskConfiguration();
// The whole file, CR LF line ends. A driver record without lines gets the default record.
std::string formatTaskConfiguration(const TaskConfiguration& c);
// The default measurement-parameter record: Normalni, start by key, 1024 samples.
std::vector<std::string> defaultDriverRecord();

// Reads a configuration text over `c` (which holds the values that stay where the file has none:
// lines 19 and 20 are optional). `daSlots` is the current number of DA channels: only that many
// "#DAC" sections are taken. Every value is brought into the range its description gives; a
// series name that is absolute, climbs with "..", or starts with "#" keeps the value of `c`.
// Returns 0, or the I/O code of the first fault: 100 when the text ends inside a section,
// 106 for a missing or malformed number or a text that holds no task configuration at all.
// On a fault `c` is left as it was.
int parseTaskConfiguration(std::string_view text, int daSlots, TaskConfiguration& c,
                           ConfigurationReport& report);

// The image into the task: the applied fields, channel records (adChannelCount from the
// sections read), the filter frequency limited to half the sample rate. Samples, block and data
// are not touched.
void applyTaskConfiguration(const TaskConfiguration& c);

// One number field as the file writes it.
std::string configInteger(int64_t v);  // 18 columns
std::string configReal(double x);      // a blank and 17 columns
std::string configRealWide(double x);  // 18 columns, 9 decimals

}  // namespace merak
