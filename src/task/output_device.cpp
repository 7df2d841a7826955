/*
 * Picks and opens the device or file a protocol goes to, and writes the protocol of the system's
 * configuration there. chooseOutputDevice either opens the given name directly or runs the menu,
 * whose branches fill in a Choice that openDevice then opens. What has to last between protocols,
 * such as the disk mask, the last name and whether the standard device still needs the user's
 * consent, is kept in one static DeviceMemory. writeConfigurationProtocol shows the full order of
 * calls: choose, write line by line, close, then report the first error.
 */
#include "task/output_device.h"

#include <algorithm>
#include <sstream>

#include "platform/dos/devices.h"
#include "platform/dos/dos_path.h"
#include "platform/language.h"
#include "processing/spectrum_windows.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/clock_sync.h"
#include "ui/directory_browser.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/task_texts.h"

namespace merak {
namespace {

constexpr size_t kNameLength = 4095;
constexpr int kFieldWidth = 46;
// Enter and Esc both end an editor here; callers accept the text only when the key was Enter.
const std::string kExitKeys = "\r\x1b";

// What the device dialog remembers from one protocol to the next.
struct DeviceMemory {
  std::string mask;  // the disk-file mask, once asked for
  // While false, outputDeviceMask makes the mask from the current directory.
  bool maskSet = false;
  // The standard device came from a task file and has not been confirmed since.
  bool standardFromFile = false;
  // The name last handed to openDevice, kept even when the opening failed.
  std::string lastName;
};
DeviceMemory memory;

struct Choice {
  std::string name;
  int mode = outputMode::append;
  // The standard may come from a task file: it must be a regular file that is no link.
  plat::Target target = plat::Target::any;
};

// Strips blanks only, no tabs; a text of nothing but blanks becomes empty, which callers take as
// no name.
std::string trimBlanks(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Long names in boxes show their end, so a box always fits on the screen.
std::string shortName(const std::string& name) {
  // Three dots and the last 47 characters make 50 again, the longest length that is shown whole.
  return name.size() <= 50 ? name : "..." + name.substr(name.size() - 47);
}

// Append mode creates a missing file, so a first protocol needs no separate case. A file still
// open in the object is closed before it is used for another.
int openDevice(plat::TextFile& file, const Choice& c) {
  syncClock();
  if (file.isOpen()) file.close();
  return c.mode == outputMode::rewrite ? file.rewrite(c.name, c.target)
                                       : file.appendOrCreate(c.name, c.target);
}

bool overwriteAgreed(const std::string& name) {
  // A device holds nothing to overwrite, so the question is kept for existing files.
  if (plat::isDeviceName(name) || !plat::fileExists(name)) return true;
  return question("Soubor existuje. Prepsat? [a/n]", kYesNoKeys, attr::info) == 'A';
}

// The mask window: true with the edited text in name.
bool editMask(std::string& name) {
  openWindow(15, 15, 65, 17, attr::window, " Maska jmena souboru: ");
  std::string text = plat::expandPath(outputDeviceMask());
  uint8_t k = 0;
  editLine(text, kFieldWidth, 3, 1, "", kExitKeys, k, kNameLength);
  closeWindow();
  text = trimBlanks(text);
  // Esc or a blank text leaves both name and the remembered mask as they were.
  if (k != key::enter || text.empty()) return false;
  memory.mask = text;
  memory.maskSet = true;
  name = text;
  return true;
}

// A name to choose through the browser: "" when nothing was chosen.
std::string browsed(const std::string& mask) {
  std::string chosen;
  browseDirectory(chosen, mask, 0, attr::window, attr::selected);
  return chosen == "?" ? std::string() : chosen;
}

bool diskFileChoice(Choice& c) {
  openWindow(35, 11, 56, 15, attr::window, "");
  // The list is a single string of equal cells, so each item is padded to the width 18 that
  // pickList is given; a cell of another length would shift those after it.
  static const std::string items = padRight(" Zapis do souboru ", 18) +
                                   padRight(" Pripoj k souboru ", 18) +
                                   padRight(" Adresar  disku  ", 18);
  int position = 1;
  pickList(37, 12, items, 18, attr::window, attr::selected, attr::hot, position);
  bool chosen = false;
  if (position == 1 || position == 2) {
    std::string name;
    if (editMask(name)) {
      if (position == 1) {
        // A mask is no name to create: let the user pick the file it means.
        if (plat::hasWildcards(name) || plat::directoryExists(name)) name = browsed(name);
        // An empty name means the browser was left without a pick, and then the overwrite question
        // is not asked.
        chosen = !name.empty() && overwriteAgreed(name);
        c.mode = outputMode::rewrite;
      } else {
        // Appending keeps what the file holds, so there is no question here; a name that is no
        // existing file leads to the browser.
        if (!plat::fileExists(name)) name = browsed(name);
        chosen = !name.empty();
        c.mode = outputMode::append;
      }
      c.name = name;
    }
  } else if (position == 3) {
    std::string ignored;
    // Only shows the directory. Nothing is chosen, so the device menu comes up again afterwards.
    browseDirectory(ignored, outputDeviceMask(), 1, attr::window, attr::selected);
  }
  closeWindow();
  return chosen;
}

bool otherDeviceChoice(Choice& c, const std::string& deviceName) {
  openWindow(10, 12, 70, 15, attr::window, "");
  gotoXY(1, 1);
  writeText(" [ AUX, COM1, COM2, LPT1, LPT2, LPT3, NUL, filename ]");
  gotoXY(1, 2);
  writeText(" Zarizeni= ");
  std::string text = deviceName;
  uint8_t k = 0;
  editLine(text, kFieldWidth, 12, 2, "", kExitKeys, k, kNameLength);
  bool chosen = false;
  if (k == key::enter) {
    std::string name = normaliseDeviceName(text);
    if (!name.empty()) {
      plat::TextFile probe;
      // Tries whether the name can be opened at all before it is accepted. A failure is shown here
      // and returns to the menu with nothing chosen.
      int code = probe.openRead(name);
      probe.close();
      if (code != 0) {
        showIoError(code);
      } else if (overwriteAgreed(name)) {
        c.name = name;
        c.mode = outputMode::rewrite;
        chosen = true;
      }
    }
  }
  closeWindow();
  return chosen;
}

void changeStandard(std::string& deviceName) {
  openWindow(10, 13, 70, 15, attr::window, "");
  gotoXY(1, 1);
  writeText(" Standard= ");
  std::string text = deviceName;
  uint8_t k = 0;
  editLine(text, kFieldWidth, 12, 1, "", kExitKeys, k, kNameLength);
  closeWindow();
  // Esc changes neither the name nor the task.
  if (k != key::enter) return;
  deviceName = normaliseDeviceName(text);
  if (deviceName.empty()) deviceName = "PRN";
  task.protocolDevice = deviceName;
  // The user has just entered this name, so it needs no further consent.
  memory.standardFromFile = false;
}

// At (2,2) of the outer window, whichever window is open over it.
void showStandard(const std::string& deviceName) {
  // The outer window has its corner at column 10, row 4, which puts its position (2,2) at 12,6 of
  // the screen. Padding to 58 wipes what is left of a longer name shown before.
  putText(12, 6, padRight("Standard= " + deviceName, 58), attr::window);
}

// Pads without ever cutting: the protocol keeps whole values.
std::string padTo(std::string s, size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}

std::string levelLine(const std::string& label, int ch, int32_t level) {
  return padTo(label + intText(level, 6) + " = " +
                   numTextPadded(levelToPhysical(ch, static_cast<double>(level)), 10) + " " +
                   unitText(ch),
               64);
}

// Splits at LF and drops a CR before it, because writeLine ends the lines itself. "a\n\nb" gives
// three lines with an empty one between, while a single LF at the very end adds none. Stops at the
// first error and returns it.
int writeLines(plat::TextFile& file, const std::string& text) {
  int code = 0;
  size_t start = 0;
  while (start < text.size() && code == 0) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    code = file.writeLine(line);
    start = end + 1;
  }
  return code;
}

}  // namespace

std::string normaliseDeviceName(const std::string& name) {
  std::string t = trimBlanks(name);
  // Capital letters make "prn" and "PRN" equal when names are compared later. A file name keeps
  // its case.
  if (plat::isDeviceName(t))
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return t;
}

// Sets the flag that makes chooseOutputDevice ask before it writes to a standard file; a yes
// there, picking the standard in the menu or entering a new one takes it back.
void protocolDeviceFromFile() { memory.standardFromFile = true; }
bool protocolDeviceNeedsConfirmation() { return memory.standardFromFile; }
void protocolDeviceFromUser() { memory.standardFromFile = false; }

const std::string& lastOutputDeviceName() { return memory.lastName; }

// The mask goes too, so the next call of outputDeviceMask starts from the directory that is
// current then.
void resetOutputDevice() { memory = DeviceMemory{}; }

const std::string& outputDeviceMask() {
  if (!memory.maskSet) {
    // Made at the first request and then kept, even if the current directory changes later.
    memory.mask = plat::currentDir() + "*.*";
    memory.maskSet = true;
  }
  return memory.mask;
}

// error is 0 when the file is open, -1 when the user refused or left, otherwise the result of
// opening. In the menu deviceName changes only with the standard, so a caller that needs the name
// really opened asks lastOutputDeviceName.
void chooseOutputDevice(plat::TextFile& file, std::string& deviceName, int mode, int& error) {
  deviceName = normaliseDeviceName(deviceName);
  if (deviceName.empty()) deviceName = "PRN";

  if (mode == outputMode::rewrite || mode == outputMode::append) {
    // A file named by a task file is not appended to before the user has agreed once.
    if (memory.standardFromFile && deviceName == normaliseDeviceName(task.protocolDevice) &&
        !plat::isDeviceName(deviceName)) {
      if (askYesNo(plat::tr("Protokol zapsat do ") + shortName(deviceName) + plat::tr("? [a/n]")) != 'A') {
        error = -1;
        return;
      }
      memory.standardFromFile = false;
    }
    // Consent covers the name only: the target must still be a plain file.
    error = openDevice(file, {deviceName, mode, plat::Target::plainFile});
    memory.lastName = deviceName;
    return;
  }

  CellBuffer row25;
  saveRow(kStatusRow, row25);
  statusLine("Vyber vystupniho zarizeni pro protokol.");
  openWindow(10, 4, 70, 10, attr::window, " Vystupni zarizeni: ");
  showStandard(deviceName);
  openWindow(30, 7, 50, 13, attr::window, "");
  // Five items of exactly 16 characters each, the width given to pickList below; a changed text
  // has to keep that length.
  static const std::string items =
      " Pripoj ke stan.    Tiskarna     Diskovy soubor  Jine  zarizeni  Zmena standard.";
  int position = 1;
  error = -1;
  // Runs until a device is chosen or the list is left with a position below 1, in which case error
  // is still -1. A branch that chose nothing, or a changed standard, returns to the list.
  for (;;) {
    pickList(32, 8, items, 16, attr::window, attr::selected, attr::hot, position);
    if (position < 1) break;
    Choice c;
    bool chosen = false;
    switch (position) {
      case 1:
        c = {deviceName, outputMode::append, plat::Target::plainFile};
        memory.standardFromFile = false;  // the user saw it and chose it
        chosen = true;
        break;
      case 2:
        c = {"PRN", outputMode::append, plat::Target::any};
        chosen = true;
        break;
      case 3: chosen = diskFileChoice(c); break;
      case 4: chosen = otherDeviceChoice(c, deviceName); break;
      case 5:
        changeStandard(deviceName);
        showStandard(deviceName);
        break;
      default: break;
    }
    if (!chosen) continue;
    statusLine(plat::tr(" Ceka na odezvu zarizeni ") + c.name);
    // The menu ends here even if opening fails; the caller gets the code and has to show it.
    error = openDevice(file, c);
    memory.lastName = c.name;
    break;
  }
  // One call for the list's window and one for the outer one, before the saved status row is put
  // back.
  closeWindow();
  closeWindow();
  restoreRow(kStatusRow, row25);
}

}  // namespace merak

namespace merak {

void closeOutputDevice(plat::TextFile& file, int& error) { error = file.close(); }

// Returns plain text with LF between lines; writeLines later turns it into lines of the device.
// The excitation part is left out when there are no such channels.
std::string configurationProtocolHead() {
  std::string t = plat::tr("Protokol nastaveni parametru systemu :  \n\n\n");
  t += plat::tr("Uloha: ") + task.taskName + " : " + task.taskDir + task.taskFileName + "\n";
  for (const auto& r : task.taskRemarks)
    if (!r.empty()) t += r + "\n";
  t += plat::tr("Frekvence vzorkovani ") + fixedTextCompact(task.sampleRate, 12, 3) +
       plat::tr(" Hz     Frekv. cislic. filtru ") + fixedTextCompact(task.filterFrequency, 11, 3) + " Hz\n";
  t += padRight(plat::tr(windowName(task.spectrumWindow)), 15) + plat::tr(" vahove okenko");
  if (task.spectrumEqualize) t += plat::tr(", vyrovnani spektra po analyze.");
  t += "\n";
  t += "Trigger: ";
  if (task.triggerMode == 0)
    t += plat::tr("nedefinovan");
  else
    t += plat::tr("kanal c. ") + std::to_string(task.triggerChannel) +
         plat::tr(task.triggerMode == 1 ? ", vnitrni pasmo" : ", vnejsi pasmo");
  t += "\n";
  if (task.daChannelCount > 0) {
    t += plat::tr(" Parametry budicich kanalu:\n");
    t += plat::tr(" Frekvence buzeni: ") + fixedTextCompact(task.excitationRate, 10, 3) + " Hz\n";
    // Excitation channels lie at zero and below: with 2 of them the loop takes -1 and 0.
    for (int ch = 1 - task.daChannelCount; ch <= 0; ++ch) {
      const ChannelRecord& r = task.channelTable[ch];
      t += " DA" + intText(daChannelNumber(ch), 2) + plat::tr(": Buffer ") +
           std::to_string(r.bufferCapacity) + plat::tr(" vz., definovano ") +
           std::to_string(r.definedCount) + plat::tr(" vz.\n");
    }
  }
  return t;
}

std::string configurationProtocolChannel(int ch) {
  const ChannelRecord& r = task.channelTable[ch];
  std::string hardware;
  describeChannel(hardware, 2, ch);
  const std::string unit = unitText(ch);
  std::string t = intText(ch, 3) + ":   " + hardware + "\n";
  t += padTo(plat::tr(" Nazev    : ") + r.name, 64) + "\n";
  for (const std::string* remark : {&r.remark1, &r.remark2, &r.remark3})
    t += padTo(*remark, 64) + "\n";
  t += padTo(plat::tr(" Rozsah   : ") + channelRangeText(ch, true), 70) + "\n";
  t += padTo(plat::tr(" Citlivost: ") + autoText(r.sensitivity, 12) + " " + unit +
                 plat::tr(" na 1 hladinu AD prevodniku"),
             64) +
       "\n";
  t += padTo(plat::tr(" Reference: ") + autoText(r.dbAtReference, 12) + " dB = " +
                 autoText(r.dbReference, 12) + " " + unit,
             64) +
       "\n";
  // Left out when it equals the first calibration level, as the next line would show the same
  // values again.
  if (r.zeroLevel != r.cal1Level) t += levelLine(plat::tr(" Cejch 0  : "), ch, r.zeroLevel) + "\n";
  t += levelLine(plat::tr(" Cejch 1  : "), ch, r.cal1Level) + "\n";
  t += levelLine(plat::tr(" Cejch 2  : "), ch, r.cal2Level) + "\n";
  t += levelLine(plat::tr(" Trigger 0: "), ch, r.trigger0Level) + "\n";
  t += levelLine(plat::tr(" Trigger 1: "), ch, r.trigger1Level) + "\n";
  return t;
}

void writeConfigurationProtocol() {
  plat::TextFile file;
  std::string device = task.protocolDevice;
  int error = 0;
  chooseOutputDevice(file, device, outputMode::dialog, error);
  if (error != 0) {
    // -1 means the user left the menu, which needs no message.
    if (error > 0) showIoError(error);
    return;
  }
  // The device really opened becomes the task's standard, also when it came from another menu
  // item.
  task.protocolDevice = lastOutputDeviceName();

  CellBuffer row25;
  saveRow(kStatusRow, row25);
  statusLine("Tisk protokolu o nastaveni parametru systemu...");
  int code = writeLines(file, configurationProtocolHead());
  if (code == 0) {
    // The section is collected in memory and then sent through writeLines, so its line ends and
    // errors are handled like those of the other parts.
    std::ostringstream converterPart;
    ConfigText section;
    section.out = &converterPart;
    code = converterConfigSection(section, configOp::writeProtocol);
    if (code == 0) code = writeLines(file, converterPart.str());
  }
  // A key pressed by now skips the channel part. Inside the loop the key is looked at after each
  // channel, so a protocol that is broken off still ends with a whole one.
  if (code == 0 && !keyPressed()) {
    code = file.writeLine();
    // Excitation channels come first, then the measured ones: 2 and 4 of them give -1 to 4.
    for (int ch = 1 - task.daChannelCount; ch <= task.adChannelCount && code == 0; ++ch) {
      code = writeLines(file, configurationProtocolChannel(ch));
      if (code == 0) code = file.writeLine();
      if (keyPressed()) break;
    }
  }
  int closeCode = 0;
  closeOutputDevice(file, closeCode);
  // The first failure is the one to report; a later close error would hide it.
  if (code == 0) code = closeCode;
  if (code != 0) showIoError(code);
  // Discards the key that broke off the printing, so it does not act on the next screen.
  flushKeys();
  restoreRow(kStatusRow, row25);
}

}  // namespace merak
