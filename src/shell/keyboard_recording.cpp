/*
 * Records typed keys with their times, or plays such a file back at the recorded pace, through the
 * hooks that bindKeyboardLayer installs. Both modes start the clock accumulator from zero, so a
 * recorded time is directly the counter value at which the key falls due. Playback holds one
 * record in advance in gPlayback; playbackKeyDue compares its time with the counter and
 * nextPlaybackKey waits for it and hands it out. Meanwhile the real keyboard belongs to the
 * viewer, whose keys can skip, pause or end the playback.
 */
#include "shell/keyboard_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "acquisition/tick.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos/dos_path.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/timer_tick.h"
#include "shell/graphics_startup.h"
#include "task/acquisition_services.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {
namespace {

std::string gAccessWord = kDefaultAccessWord;

struct Recording {
  int fd = -1;
};
Recording gRecording;

struct Playback {
  std::ifstream file;
  bool open = false;
  // True while code and time hold a record that has been read but not yet delivered.
  bool pending = false;
  uint8_t code = 0;
  uint32_t time = 0;
};
Playback gPlayback;

// Scripts and tests run on the virtual clock; a real clock without a terminal or window means
// nobody can see the start window, so nobody can agree to the demonstration.
bool viewerPresent() { return plat::clock().isVirtual() || plat::display().name() != "headless"; }

// The next well-formed record; lines that are not two numbers (key 0..255, time) are skipped.
bool readRecord() {
  std::string line;
  while (std::getline(gPlayback.file, line)) {
    std::istringstream fields(line);
    // Wide signed types let negative and oversized numbers be read and then refused instead of
    // wrapping. "13  250" is accepted as key 13 at time 250, while "300  5" is skipped.
    long long code = -1, time = -1;
    if (!(fields >> code >> time) || code < 0 || code > 255 || time < 0 || time > UINT32_MAX) continue;
    gPlayback.code = static_cast<uint8_t>(code);
    gPlayback.time = static_cast<uint32_t>(time);
    gPlayback.pending = true;
    return true;
  }
  return false;
}

bool fillPending() { return gPlayback.pending || (gPlayback.open && readRecord()); }

// The counter stands still while the tick is stopped (the disk menu, the card dialogs, before
// the converter starts).
bool tickRunning() { return plat::timerTick().installed(); }

// Moves the counter, not the key: at 1000 with the next key due at 1500 it advances by 500, and
// the key is then found due in the usual way. A key already due, or the end of the file, changes
// nothing.
void skipPause() {
  if (!fillPending()) return;
  uint32_t now = clockAccumulator();
  if (gPlayback.time > now) advanceClockAccumulator(gPlayback.time - now);
}

void closeFiles() {
  if (gRecording.fd >= 0) ::close(gRecording.fd);
  gRecording.fd = -1;
  if (gPlayback.open) gPlayback.file.close();
  gPlayback = Playback{};
  keyboardMode = kKeysTyped;
}

// Never returns, which is why the Esc case in viewerKey has no break. Graphics is closed before
// the windows and the text screen are put in order.
[[noreturn]] void endDemonstration() {
  releaseConverter();
  closeGraphicsIfOpen();
  while (windowDepth() > 0) closeWindowKeepScreen();
  setTextWindow(1, 1, kScreenColumns, kScreenRows);
  setTextColour(attr::screen);
  clearTextWindow();
  showCursor();
  closeFiles();
  plat::exitProgram(0);
}

// A key of the viewer during playback.
void viewerKey(plat::KeyEvent k) {
  switch (std::toupper(k.ch)) {
    case key::enter: skipPause(); break;
    case 'Q':
      keyboardMode = kKeysTyped;
      skipPause();
      break;
    case ' ': {
      // The counter runs on with the tick; held back, the keys after the pause keep their pace
      // instead of coming all at once.
      uint32_t held = clockAccumulator();
      // Whatever key ends the pause is used up here. If the counter stood at 5000 on entry it is
      // set back to 5000, however long the wait was.
      plat::keyboard().readKey();
      resetClockAccumulator();
      advanceClockAccumulator(held);
      break;
    }
    case key::esc: endDemonstration();
    default: break;
  }
}

void bindKeyboardLayer() {
  KeyboardPlayback& p = keyboardPlayback();
  p.recordKey = recordKey;
  p.keyDue = playbackKeyDue;
  p.nextKey = nextPlaybackKey;
  p.timeCounter = clockAccumulator;
}

void showStartWindow(const std::string& name) {
  hideCursor();
  uint8_t colour = textColour();
  openWindow(10, 15, 70, 20, true, colour, true, colour, " Auto DEMO: " + name + " ", colour,
             " Stisknete libovolnou klavesu ... ", colour);
  static const char* const kLines[] = {
      " SPACE = zastavi provadeni a ceka na stisk ENTER",
      " ENTER = preskoci pausu a jde na dalsi krok",
      " Q     = zastavi autodemo a prepne do interaktivniho modu",
      " ESC   = konci autodemo",
  };
  for (int i = 0; i < 4; ++i) {
    gotoXY(1, i + 1);
    writeText(kLines[i]);
  }
  // Waits at most 100 steps of 100 ms, about ten seconds, and then starts without a key. A key
  // pressed here is consumed, so it does not act on the playback.
  for (int step = 0; step < 100; ++step) {
    if (plat::keyboard().keyWaiting()) {
      plat::keyboard().readKey();
      break;
    }
    plat::delayMs(100);
  }
  popCursor();
  closeWindow();
}

void startPlayback(const std::string& name) {
  std::string linuxPath;
  gPlayback = Playback{};
  if (plat::linuxName(name, &linuxPath) == 0) gPlayback.file.open(plat::resolveExisting(linuxPath), std::ios::binary);
  if (!gPlayback.file.is_open()) {
    // The display is shut down first so that the message lands on an ordinary terminal.
    plat::display().shutdown();
    std::fprintf(stderr, "Cannot access keyboard file %s - demo stops.\n", name.c_str());
    plat::exitProgram(0);
  }
  if (!viewerPresent()) {
    plat::display().shutdown();
    std::fprintf(stderr, "Keyboard playback needs a terminal or a window - demo stops.\n");
    plat::exitProgram(0);
  }
  gPlayback.open = true;
  showStartWindow(name);
  // Reset only after the start window, or the time spent there would make the first keys due at
  // once. The mode is switched last, when file, counter and hooks are ready.
  resetClockAccumulator();
  gPlayback.pending = false;
  bindKeyboardLayer();
  keyboardMode = kKeysPlayedBack;
}

void startRecording(const std::string& name) {
  std::string linuxPath;
  if (gRecording.fd >= 0) ::close(gRecording.fd);
  gRecording.fd = -1;
  if (plat::linuxName(name, &linuxPath) == 0) {
    std::string path = plat::resolveForCreate(linuxPath);
    // An existing file is emptied, and a symbolic link as the last part of the path makes the open
    // fail. Without a descriptor the mode is still set, and recordKey then drops the keys.
    gRecording.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // An older recording keeps its mode through O_CREAT; the keys typed may be private.
    if (gRecording.fd >= 0) ::fchmod(gRecording.fd, 0600);
  }
  resetClockAccumulator();
  bindKeyboardLayer();
  keyboardMode = kKeysRecorded;
}

}  // namespace

void setRecordingAccessWord(const std::string& word) { gAccessWord = word; }
const std::string& recordingAccessWord() { return gAccessWord; }

// Returns an empty string on success, otherwise the text of the error; the word in use is replaced
// only on success.
std::string loadRecordingAccessWord(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot open the access word file " + path;
  struct stat st {};
  std::string error;
  // Asks about the open descriptor rather than the path, so the checks apply to the very file that
  // is read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
  } else if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    error = path + " must belong to you and be readable by you only (chmod 600)";
  } else {
    std::string text;
    char buffer[256];
    ssize_t n;
    while (text.size() < 4096 && (n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    // Only the first line counts, with either line ending; without a line end the whole text is
    // the word.
    std::string word = text.substr(0, text.find_first_of("\r\n"));
    if (word.empty()) error = path + " holds no access word";
    else gAccessWord = word;
  }
  ::close(fd);
  return error;
}

uint32_t recordingTime() { return clockAccumulator(); }

void setKeyboardMode(int mode, const std::string& fileName) {
  switch (mode) {
    case kKeysTyped: keyboardMode = kKeysTyped; break;
    case kKeysRecorded: startRecording(fileName); break;
    case kKeysPlayedBack: startPlayback(fileName); break;
    case kCloseKeyboardFile:
      if (keyboardMode == kKeysRecorded || keyboardMode == kKeysPlayedBack || gRecording.fd >= 0 ||
          gPlayback.open)
        closeFiles();
      break;
    default: break;
  }
}

void closeKeyboardFile() { setKeyboardMode(kCloseKeyboardFile, ""); }

// args[1] selects the mode by its first character, args[2] names the file and args[3] carries the
// access word. Recording starts only if that word matches; otherwise the call returns with the
// mode unchanged.
void startKeyboardPlayback(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[1].empty()) return;
  std::string name = args.size() >= 3 && !args[2].empty() ? args[2] : kDefaultKeyboardFile;
  switch (args[1][0]) {
    case '0': setKeyboardMode(kKeysTyped, name); break;
    case '1':
      if (args.size() >= 4 && args[3] == recordingAccessWord())
        setKeyboardMode(kKeysRecorded, name);
      break;
    case '2': setKeyboardMode(kKeysPlayedBack, name); break;
    default: break;
  }
}

void recordKey(uint8_t code) {
  if (gRecording.fd < 0) return;
  // One record to a line, in the form readRecord expects: key 65 at time 1200 becomes "65  1200".
  std::string line = std::to_string(code) + "  " + std::to_string(recordingTime()) + "\r\n";
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    // write may take only part of the line, so the rest is sent in further rounds.
    ssize_t n = ::write(gRecording.fd, p, left);
    if (n <= 0) return;  // a recording that cannot be written only loses keys
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Serves the viewer's waiting keys first. The mode is tested again on each round and after the
// loop, because Q switches to typed keys; from then on the answer concerns the real keyboard.
bool playbackKeyDue() {
  while (keyboardMode == kKeysPlayedBack && plat::keyboard().keyWaiting())
    viewerKey(plat::keyboard().readKey());
  if (keyboardMode != kKeysPlayedBack) return plat::keyboard().keyWaiting();
  if (!fillPending()) return false;
  return clockAccumulator() >= gPlayback.time;
}

uint8_t nextPlaybackKey() {
  for (;;) {
    if (playbackKeyDue() && keyboardMode == kKeysPlayedBack) {
      // Frees the slot so that the next query reads a new record; code keeps its value until then.
      gPlayback.pending = false;
      return gPlayback.code;
    }
    // Reached when the viewer has pressed Q, perhaps within the call just above.
    if (keyboardMode != kKeysPlayedBack) return plat::keyboard().readChar();
    if (!gPlayback.pending) {
      // The file has ended: only the viewer's keys are left.
      viewerKey(plat::keyboard().readKey());
      continue;
    }
    if (!tickRunning()) {
      // A stopped counter would wait for ever; the key comes now, as if its pause had passed.
      skipPause();
      continue;
    }
    uint64_t now = plat::clock().now();
    uint64_t units = gPlayback.time - clockAccumulator();
    // The counter runs at 32768 units a second: 16384 units are half a second, cut here to 100 ms
    // so that the viewer's keys are noticed soon. The lower limit of 1 makes each idle move
    // forward.
    uint64_t wait = std::clamp<uint64_t>(units * plat::kPitHz / 32768, 1, plat::msToPit(100));
    plat::clock().idle(now + wait);
  }
}

}  // namespace merak
