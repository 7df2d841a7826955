// The "RERIREZU" records of the settings file (converter settings) and of the task configuration
// file (measurement parameters), and the settings protocol.
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "acquisition/card_catalogue.h"
#include "acquisition/converter.h"
#include "platform/language.h"
#include "task/task.h"
#include "text/number_text.h"

namespace merak {
namespace {

// Shared by the three write operations; the read operations return 0 even when the record is
// absent.
constexpr int kWriteError = 101;

// Lines end in "\r\n", so the carriage return has to go before the identifier is compared. At the
// end of the input the result is an empty string, which numbers() turns into zeros.
std::string readLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Every number is read as a real, in any notation, one after the other; missing ones read 0.
std::vector<double> numbers(const std::string& line, std::size_t count) {
  std::vector<double> v;
  const char* p = line.c_str();
  while (v.size() < count) {
    char* end = nullptr;
    // Parsing stops at the first text that is not a number: "1 2x 3" read for three values gives
    // 1, 2, 0. strtod also accepts "inf" and "nan", hence the test that puts 0 in their place.
    double x = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(std::isfinite(x) ? x : 0);
    p = end;
  }
  v.resize(count, 0);
  return v;
}

// The clamp comes before the cast because converting a double outside the target range is
// undefined. In the default rounding mode ties go to the even number, so 2.5 gives 2 and 3.5 gives
// 4.
int64_t integer(double x) {
  return static_cast<int64_t>(std::nearbyint(std::clamp(x, -2147483648.0, 2147483647.0)));
}
bool flag(double x) { return x == 1; }

// The record is taken only behind its identifier line; any other line stays unread.
bool identifierLine(std::istream& in) {
  auto pos = in.tellg();
  std::string line = readLine(in);
  if (line == kDriverName) return true;
  // A stream that cannot tell its position is not rewound, and there the line is consumed. The
  // state is cleared first because seekg does nothing on a stream whose fail bit is set, as it is
  // after reading at the end of the input.
  if (pos != std::streampos(-1)) {
    in.clear();
    in.seekg(pos);
  }
  return false;
}

// A failed stream stays failed, so one test after the last insertion covers the whole record.
int finish(std::ostream& out) { return out.good() ? 0 : kWriteError; }

std::string modelWord(int mode) { return listItem(plat::tr("Rychly Normalni Extern"), mode + 1, " "); }

}  // namespace

int converterRecords(ConfigText& file, int op) {
  constexpr const char* kEol = "\r\n";
  switch (op) {
    case configOp::writeSettings: {
      if (!file.out) return 0;
      std::ostream& o = *file.out;
      o << kDriverName << kEol << intText(converter.baseAddress, 8) << intText(converter.cardType, 8)
        << intText(converter.cardValid ? 1 : 0, 8) << kEol << standardSciText(converter.fastFrequency, 18)
        << intText(converter.extraDaValid ? 1 : 0, 8) << intText(converter.extraDaBase, 18) << kEol;
      return finish(o);
    }
    case configOp::readSettings: {
      if (!file.in || !identifierLine(*file.in)) return 0;
      auto a = numbers(readLine(*file.in), 3);
      auto b = numbers(readLine(*file.in), 3);
      // An address outside the range is moved to the nearest limit, so 5000 becomes 0x3FF, whereas
      // an unknown card type falls back to 0.
      converter.baseAddress = static_cast<uint16_t>(std::clamp<int64_t>(integer(a[0]), 0, 0x3FF));
      int64_t type = integer(a[1]);
      converter.cardType = static_cast<int16_t>(type >= 0 && type < kConverterTypeCount ? type : 0);
      converter.cardValid = flag(a[2]);
      converter.fastFrequency = b[0];
      converter.extraDaValid = flag(b[1]);
      converter.extraDaBase = static_cast<uint16_t>(std::clamp<int64_t>(integer(b[2]), 0, 0x3FF));
      applyCardType();
      // Here an out-of-range value gets the default and not the nearest limit: 50 and the 0 of a
      // missing line both become 30000.
      if (!(converter.fastFrequency >= 100 && converter.fastFrequency <= 1000000)) converter.fastFrequency = 30000;
      return 0;
    }
    case configOp::writeProtocol: {
      if (!file.out) return 0;
      std::ostream& o = *file.out;
      o << plat::tr(" Nastaveni parametru prevodniku ") << kEol;
      o << plat::tr(" Bazova adresa (HEX)  ") << hexDigits(converter.baseAddress, 3)
        << alignText(plat::tr(converter.cardValid ? "platna" : "neplatna"), 11, 2) << kEol;
      o << plat::tr(" Model mereni       : ") << modelWord(converter.measureMode) << kEol;
      o << plat::tr(" Vzork.frekv.[Rychly] ") << padRight(numTextPadded(converter.fastFrequency, 10) + " Hz", 14) << kEol;
      o << plat::tr(" Vzorkovaci frekvence ") << fixedText(task.sampleRate, 12, 4) << " Hz" << kEol;
      o << plat::tr(" Systemova frekvence: ") << fixedText(task.excitationRate, 12, 4) << " Hz" << kEol;
      o << plat::tr(" Max. syst. frekvence ") << fixedText(converter.maxExcitationRate, 12, 4) << " Hz" << kEol;
      return finish(o);
    }
    case configOp::writeTaskSection: {
      if (!file.out) return 0;
      std::ostream& o = *file.out;
      // The zeros around channelSync hold places in the second line; the reader takes the middle
      // number only, so the order must stay.
      o << kDriverName << kEol << intText(converter.measureMode, 8) << intText(startMode, 8)
        << intText(samplesPerChannel, 8) << kEol << intText(0, 8) << intText(channelSync, 8) << intText(0, 8)
        << kEol;
      return finish(o);
    }
    case configOp::readTaskSection: {
      if (!file.in || !identifierLine(*file.in)) return 0;
      auto a = numbers(readLine(*file.in), 3);
      auto b = numbers(readLine(*file.in), 3);
      int64_t mode = integer(a[0]);
      // The highest mode accepted depends on the card family set at this moment: mode 2 is kept
      // for ADAB and becomes 0 for the others.
      int64_t top = family == kFamilyAdab ? 2 : 1;
      converter.measureMode = static_cast<uint8_t>(mode >= 0 && mode <= top ? mode : 0);
      int64_t start = integer(a[1]);
      const bool known = start >= kStartOnKey && start <= kStartFromOscilloscope;
      startMode = static_cast<uint8_t>(known ? start : int64_t{kStartOnKey});
      int64_t samples = integer(a[2]);
      samplesPerChannel = static_cast<int32_t>(samples >= 1 && samples <= 200000 ? samples : 1024);
      channelSync = flag(b[1]) ? 1 : 0;
      // The fallback must take the sampling rate before the next line may replace it with
      // fastFrequency.
      if (!(task.excitationRate > 0)) task.excitationRate = task.sampleRate;
      if (converter.measureMode == kRychly) task.sampleRate = converter.fastFrequency;
      setExcitationRate(task.excitationRate);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace merak
