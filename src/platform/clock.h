// Time, real or virtual, in counts of the PC timer's input clock (1193181 Hz).
//
// Every wait of the program goes through Clock::idle: in real time it sleeps while the display
// backend waits for input; in virtual time it advances the clock to the next event and delivers
// the due timer ticks in order, so a scripted run is fast and gives the same result every time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace plat {

constexpr uint32_t kPitHz = 1193181;
constexpr uint64_t kForever = UINT64_MAX;

constexpr uint64_t msToPit(uint64_t ms) { return (ms * kPitHz + 500) / 1000; }
constexpr double pitToSeconds(uint64_t pit) { return static_cast<double>(pit) / kPitHz; }

// Told when the program waits for a key with none queued (scripted input).
class InputFeeder {
 public:
  virtual ~InputFeeder() = default;
  // May queue a key, hold off for a while (holdUntil), or end the program.
  virtual void starved() = 0;
  // Time before which the feeder has nothing to say (a scripted pause).
  virtual uint64_t holdUntil() const { return 0; }
};

// Thrown in virtual time when the program waits for a key that nothing can give: none is
// queued, no feeder types one and the display is headless, so the wait would never end. what() shows the screen that
// waited.
struct InputNeverComes : std::runtime_error {
  explicit InputNeverComes(const std::string& screen);
};

// How long in virtual time a polling loop may ask for a key with nothing to give one before
// it counts as waiting for ever.
constexpr uint64_t kLongestUnansweredPoll = uint64_t{3600} * kPitHz;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual bool isVirtual() const = 0;
  // Monotonic time since the clock started.
  virtual uint64_t now() = 0;
  // Waits until `until`, or less when input arrives or a timer tick needs the foreground;
  // the caller loops on its own condition.
  virtual void idle(uint64_t until) = 0;
};

Clock& clock();
// Start a fresh real or virtual clock (time 0 now). Tests use the virtual one.
void useRealClock();
void useVirtualClock();

void setInputFeeder(InputFeeder* feeder);
InputFeeder* inputFeeder();

// Convenience waits, all through idle.
void delayMs(uint32_t ms);
void delayPit(uint64_t pitCounts);
// One short wait for polling loops ("while the run flag is set").
void idleQuantum();

// Local date and time, with the BCD forms the CMOS clock gave.
struct DateTime {
  int year, month, day, hour, minute, second, hundredths;
  int dayOfWeek;  // 0 = Sunday
};
DateTime localDateTime();
constexpr uint8_t toBcd(int value) { return static_cast<uint8_t>((value / 10) * 16 + value % 10); }
constexpr int fromBcd(uint8_t bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }
// Seconds since local midnight.
double secondOfDay();

}  // namespace plat
