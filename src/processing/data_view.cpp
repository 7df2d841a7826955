/*
 * Shows samples as numbers on the text screen, either one channel in several notations with
 * editable levels or several channels side by side, and writes the same data as comma-separated
 * listings to a chosen device. Both views run one loop: draw the page, let editLine wait for a
 * key, turn the key into a movement or an action, then clamp the position. They share dataCursor,
 * so a view opens near where the last one stood. The row functions build plain text from the
 * task's samples, and writeListing carries the device handling for both listings.
 */
#include "processing/data_view.h"

#include <algorithm>
#include <functional>

#include "platform/dos/dos_file.h"
#include "task_dialogs/output_device.h"
#include "platform/language.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "ui/channel_list.h"

namespace merak {

int32_t dataCursor = 0;
uint8_t showPhysical = 0;

namespace {

constexpr int kChannelColumns = 8;
constexpr size_t kAllRowWidth = 77;
constexpr size_t kColumnWidth = 9;
// Of the eight columns the last would be cut by the window's edge, and a cut number reads as
// another number: a column is shown only when it fits whole.
int shownColumns(int firstChannel) {
  // The 9 taken off is the sample number with its colon and spaces, so (77 - 9) / 9 gives 7 whole
  // columns. Near the last channel fewer remain: with 10 channels and firstChannel 8, three are
  // shown.
  const int fitting = static_cast<int>((kAllRowWidth - 9) / kColumnWidth);
  return std::max(0, std::min({kChannelColumns, fitting, task.adChannelCount - firstChannel + 1}));
}
constexpr int kMaxStep = 32;
const std::string kArrows = "\x18\x19";
const std::string kPrintingHelp = " Stisk Esc prerusuje tisk ...";

std::string trimmed(const std::string& text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// Output channels are numbered downwards from 0: with daChannelCount 2 they are -1 and 0. Input
// channels start at 1.
bool isChannel(int ch) { return ch >= 1 - task.daChannelCount && ch <= task.adChannelCount && ch <= kMaxAdChannels; }

double channelRate(int ch) { return ch <= 0 ? task.excitationRate : task.sampleRate; }

// Sample n of a channel; 0 outside what the channel can hold.
int16_t sampleAt(int ch, int64_t n) {
  auto s = channelSamples(ch);
  return n >= 0 && n < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(n)] : 0;
}

double timeOf(int64_t n, double rate) { return static_cast<double>(n) / rate; }

double physicalAt(int ch, int64_t n) { return levelToPhysical(ch, sampleAt(ch, n)); }

// The top line of the screen: the items with their hot letters in the hot attribute.
void drawTopLine(const std::string& text, const std::string& hotLetters) {
  std::string line = padRight(text, kScreenColumns);
  putText(1, 1, line, attr::window);
  size_t from = 0;
  for (char h : hotLetters) {
    // The search goes on behind the last hit, so the hot letters must be given in the order they
    // stand in the line; the first one not found ends the marking.
    size_t at = line.find(h, from);
    if (at == std::string::npos) break;
    putCell(static_cast<int>(at) + 1, 1, static_cast<uint8_t>(h), attr::hot);
    from = at + 1;
  }
}

void writeRow(int row, const std::string& text) {
  gotoXY(1, row);
  writeText(text);
}

// The listings share the device dialog, the interruption by Esc and the error report.
void writeListing(const std::function<int(plat::TextFile&)>& head, int64_t lines,
                  const std::function<std::string(int64_t)>& line) {
  plat::TextFile file;
  std::string device = task.protocolDevice;
  int error = 0;
  chooseOutputDevice(file, device, outputMode::dialog, error);
  if (error != 0) {
    // A negative code ends the listing without a message; only positive ones are reported as
    // errors. The task keeps its former device in both cases.
    if (error > 0) showIoError(error);
    return;
  }
  task.protocolDevice = device;
  int code = head(file);
  for (int64_t n = 0; n < lines && code == 0; ++n) {
    // Esc ends the listing between two lines and the device is still closed below. Any other key
    // read here is dropped.
    if (keyPressed() && readCommandKey() == key::esc) break;
    code = file.writeLine(line(n));
  }
  int closed = 0;
  closeOutputDevice(file, closed);
  // A failed close counts only when the writing itself went well, so the first error is the one
  // shown.
  if (code == 0) code = closed;
  if (code != 0) showIoError(code);
}

std::string frequencyLine(double rate) {
  return plat::tr("Frekvence : ") + sciText(rate, 14) + plat::tr(" Hz,  perioda: ") + sciText(1.0 / rate, 14) + " sec.";
}

// On opening a view the cursor comes into the block.
void cursorIntoBlock(int32_t count) {
  // The start is applied after the end, so it wins if the two are reversed. The last clamp keeps
  // the cursor inside the record even when the block reaches past it, and gives 0 for an empty
  // record.
  if (dataCursor > task.blockEnd) dataCursor = task.blockEnd;
  if (dataCursor < task.blockStart) dataCursor = task.blockStart;
  dataCursor = std::clamp<int32_t>(dataCursor, 0, std::max<int32_t>(count - 1, 0));
}

// Keeps the rows of the screen a view draws over its own window.
struct SavedRow {
  explicit SavedRow(int row) : row_(row) { saveRow(row_, cells_); }
  ~SavedRow() { restoreRow(row_, cells_); }
  SavedRow(const SavedRow&) = delete;
  SavedRow& operator=(const SavedRow&) = delete;
  int row_;
  CellBuffer cells_;
};

}  // namespace

int32_t firstDataRow(int32_t cursor, int32_t count) {
  // Puts the cursor in the middle of the page, except near the ends of the record, where the page
  // stops and the cursor moves within it. With fewer samples than rows the min gives a negative
  // start, which the max must then raise to 0.
  int64_t first = int64_t{cursor} - kDataViewRows / 2;
  first = std::min<int64_t>(first, int64_t{count} - kDataViewRows);
  return static_cast<int32_t>(std::max<int64_t>(first, 0));
}

int nextDataStep(uint8_t key, uint8_t previousKey, int step) {
  // Repeating a movement key doubles the step: 1, 2, 4 and so on up to 32. Another key starts
  // again at 1, and so do Esc and the letters, whose codes lie above 24.
  if (key == previousKey && key >= 1 && key <= 24 && step < kMaxStep) return step * 2;
  return 1;
}

std::string moreArrows(int32_t first, int32_t count) {
  std::string t = " more ";
  t += int64_t{first} + kDataViewRows < count ? '\x19' : ' ';
  t += first > 0 ? '\x18' : ' ';
  return t;
}

std::string channelNumberRow(int ch, int32_t n) {
  const int16_t level = sampleAt(ch, n);
  // The cast keeps the bit pattern, so level -1 shows as $FFFF and sixteen ones.
  const uint16_t bits = static_cast<uint16_t>(level);
  // The level must stay in columns 21 to 26, since 7 + 2 + 10 + 1 characters precede it:
  // showChannelNumbers lays its edit field exactly there.
  return intText(n, 7) + ": " + numTextPadded(roundToDigits(timeOf(n, channelRate(ch)), 6), 10) +
         " " + intText(level, 6) + "    " +
         numTextPadded(roundToDigits(levelToPhysical(ch, level), 5), 12) + " $" +
         hexDigits(bits, 4) + "  " + binDigits(bits, 16);
}

std::string allChannelsRow(int32_t n, int firstChannel) {
  std::string t = intText(n, 6) + ":  ";
  for (int c = firstChannel; c < firstChannel + shownColumns(firstChannel); ++c)
    t += (showPhysical ? autoText(physicalAt(c, n), 8) : intText(sampleAt(c, n), 8)) + " ";
  return padRight(t, kAllRowWidth);
}

std::string channelListingLine(int ch, int32_t n) {
  return intText(n, 1) + "," + autoTextTrimmed(timeOf(n, channelRate(ch)), 10) + "," +
         intText(sampleAt(ch, n), 1) + "," + autoTextTrimmed(roundToDigits(physicalAt(ch, n), 5), 12);
}

std::string allChannelsListingLine(int32_t n) {
  std::string t = intText(n, 1) + "," + autoTextTrimmed(timeOf(n, task.sampleRate), 10) + ",";
  // The listing takes every input channel, not just the columns that fit on the screen, and each
  // value is followed by a comma, the last one too.
  for (int c = 1; c <= task.adChannelCount; ++c)
    t += (showPhysical ? autoTextTrimmed(physicalAt(c, n), 10) : intText(sampleAt(c, n), 1)) + ",";
  return t;
}

void listChannelNumbers(int ch) {
  if (!isChannel(ch)) return;
  // An output channel has its own length in definedCount, while the input channels share
  // sampleCount. The capacity bounds both.
  const int32_t count = std::min<int32_t>(
      ch <= 0 ? task.channelTable[ch].definedCount : task.sampleCount, channelCapacity(ch));
  writeListing(
      [ch](plat::TextFile& f) {
        int e =
            f.writeLine(plat::tr("Uloha:  ") + std::string(task.taskDir) + std::string(task.taskFileName));
        // Each further line is written only while no error has occurred; the first code goes back
        // to writeListing, which then skips the samples.
        if (!e) e = f.writeLine(plat::tr("Nazev:  ") + std::string(task.taskName));
        if (!e) e = f.writeLine(plat::tr("Kanal:  ") + padRight(channelLabel(ch), 37));
        if (!e) e = f.writeLine(frequencyLine(channelRate(ch)));
        if (!e) e = f.writeLine(plat::tr(" Cislo:    cas [s]    ADC ") + alignText(unitText(ch), 15, 1));
        return e;
      },
      std::max<int32_t>(count, 0),
      [ch](int64_t n) { return channelListingLine(ch, static_cast<int32_t>(n)); });
}

void listAllChannelNumbers() {
  writeListing(
      [](plat::TextFile& f) {
        int e =
            f.writeLine(plat::tr("Uloha:  ") + std::string(task.taskDir) + std::string(task.taskFileName));
        if (!e) e = f.writeLine(plat::tr("Nazev:  ") + std::string(task.taskName));
        if (!e) e = f.writeLine(frequencyLine(task.sampleRate));
        if (!e) e = f.writeLine(plat::tr("Kanal:  ") + std::string(32, ' ') + plat::tr("Cejch 0  zesileni"));
        for (int i = 1; i <= task.adChannelCount && !e; ++i) {
          const ChannelRecord& r = task.channelTable[i];
          e = f.writeLine(intText(i, 1) + ":  " + padRight(r.name, 32) + intText(r.zeroLevel, 7) +
                          " " + sciText(r.sensitivity, 12) + " " + padRight(unitText(i), 10));
        }
        if (!e) e = f.writeLine();
        if (!e) e = f.writeLine(plat::tr("Cislo vzorku, cas, data na kanalech...,"));
        return e;
      },
      std::max<int32_t>(task.sampleCount, 0),
      [](int64_t n) { return allChannelsListingLine(static_cast<int32_t>(n)); });
}

void showChannelNumbers(int ch) {
  if (!isChannel(ch)) return;
  selectViewChannel(ch);
  // Never past what the channel's storage holds, whatever the counts say.
  const int32_t count = std::min<int32_t>(task.viewSampleCount, channelCapacity(ch));
  if (count <= 0) return;
  cursorIntoBlock(count);
  SavedRow top(1);
  drawTopLine(" Protokol", "P");
  openWindow(5, 4, 76, 23, true, attr::window, true, attr::window,
             " " + padRight(channelLabel(ch), 37) + " ", attr::window, "", attr::window);
  const std::string exitKeys = std::string("\x01\x03\x05\x06\x0d\x12\x18\x1b") + "Pp";
  int step = 1;
  uint8_t previousKey = 0;
  for (;;) {
    const int32_t first = firstDataRow(dataCursor, count);
    // A waiting key skips the drawing, here and for each row below, so a held key moves on without
    // waiting for full pages. The screen catches up once no key is pending.
    if (!keyPressed()) {
      writeRow(1, plat::tr(" Cislo:    cas [s]    ADC     ") + alignText(unitText(ch), 12, 1) + "   Hex      Bin");
      writeRow(2, padRight(moreArrows(first, count), 77));
    }
    for (int r = 0; r < kDataViewRows && !keyPressed(); ++r) {
      const int32_t n = first + r;
      writeRow(3 + r, n < count ? channelNumberRow(ch, n) : std::string(65, ' '));
    }
    if (!keyPressed()) statusLine(kArrows + plat::tr(" PgUp, PgDown   Home End   nova hodnota"));

    // The field shows the level where the row has it, right-aligned.
    const std::string shown = intText(sampleAt(ch, dataCursor), 6);
    std::string text = shown;
    uint8_t k = 0;
    editLine(text, 6, 21, 3 + dataCursor - first, kIntegerChars, exitKeys, k);
    if (k == 'p') k = 'P';
    step = nextDataStep(k, previousKey, step);
    previousKey = k;
    // Worked out in 64 bits, so that a large step near the end of the range cannot overflow before
    // the clamp below.
    int64_t cursor = dataCursor;
    switch (k) {
      case key::home: cursor = 0; break;
      case key::end: cursor = count - 1; break;
      case key::up: cursor -= step; break;
      case key::down: cursor += step; break;
      case key::pgUp: cursor -= int64_t{kDataViewRows} * step; break;
      case key::pgDn: cursor += int64_t{kDataViewRows} * step; break;
      case key::enter: {
        int32_t value = 0;
        const std::string typed = trimmed(text);
        // An empty answer means the text is a valid number. Otherwise the message appears and both
        // the sample and the cursor stay as they were.
        if (!checkIntegerText(typed, -32767, 32767, value).empty()) {
          timedBox(typed + plat::tr(" - chybne zadani cisla"), attr::error, 3);
          break;
        }
        auto samples = channelSamples(ch);
        ChannelRecord& rec = task.channelTable[ch];
        if (samples[static_cast<size_t>(dataCursor)] != value) task.taskModified = true;
        samples[static_cast<size_t>(dataCursor)] = static_cast<int16_t>(value);
        // Widening the limits keeps the new level inside them without a pass over the whole
        // record.
        rec.dataMax = std::max(rec.dataMax, value);
        rec.dataMin = std::min(rec.dataMin, value);
        // Enter goes on to the next sample, so a series of values can be typed one after another;
        // on the last sample the clamp holds the cursor.
        ++cursor;
        break;
      }
      case 'P':
        statusLine(kPrintingHelp);
        listChannelNumbers(ch);
        break;
      default: break;
    }
    dataCursor = static_cast<int32_t>(std::clamp<int64_t>(cursor, 0, count - 1));
    // Esc leaves only when the field still holds the text it was given. After a changed entry the
    // loop goes round again and the field is refilled from the stored level.
    if (k == key::esc && text == shown) break;
  }
  closeWindow();
}

namespace {

// The headings, the rows from `first` with the channels from firstChannel on, and the time span.
void drawAllChannelsPage(int64_t first, int firstChannel, int32_t count) {
  const int last = firstChannel + shownColumns(firstChannel) - 1;
  if (!keyPressed()) {
    std::string heading = " Cislo: ";
    std::string units = moreArrows(static_cast<int32_t>(first), count);
    for (int c = firstChannel; c <= last; ++c) {
      heading += alignText(plat::tr("kan. #") + intText(c, 1), 9, 1);
      if (showPhysical) units += alignText(unitText(c), 9, 1);
    }
    writeRow(1, padRight(heading, 77));
    writeRow(2, padRight(units, 77));
  }
  for (int r = 0; r < kDataViewRows && !keyPressed(); ++r) {
    const int64_t n = first + r;
    writeRow(3 + r, n < count ? allChannelsRow(static_cast<int32_t>(n), firstChannel)
                              : std::string(77, ' '));
  }
  if (!keyPressed()) {
    drawTopLine(" Protokol  Real  Integer  Kanal", "PRIK");
    statusLine(plat::tr("Cas:") + numText(roundToDigits(timeOf(first, task.sampleRate), 5), 10) + plat::tr(" az ") +
               numText(roundToDigits(timeOf(first + kDataViewRows - 1, task.sampleRate), 5), 10) +
               plat::tr(" s.  Cislo vzorku, sipky+PgUp/Down"));
  }
}

// "K": channels chosen from the list and shown one by one; the current channel stays.
void showChosenChannels() {
  const int16_t saved = task.currentChannel;
  openWindow(1, kChannelListTop - 1, kScreenColumns, kChannelListTop + kChannelListRows, true,
             attr::screen, true, attr::screen, "", attr::screen, "", attr::screen);
  for (;;) {
    statusLine(kArrows + plat::tr(" PgUp, PgDown - volba kanalu  Enter=zobrazit data"));
    uint8_t choice = 0;
    chooseChannel(task.currentChannel, choice, "\x0d\x1b");
    if (choice != key::enter) break;
    showChannelNumbers(task.currentChannel);
  }
  closeWindow();
  // Showing a channel also makes it the view channel, so putting the number back is not enough:
  // the restored channel has to be selected again.
  task.currentChannel = saved;
  selectViewChannel(task.currentChannel);
}

}  // namespace

void showAllChannelNumbers() {
  if (!haveData() || task.sampleCount < 1) return;
  const int32_t count = std::min<int32_t>(task.sampleCount, task.maxSamplesPerChannel);
  if (count < 1) return;
  cursorIntoBlock(count);
  SavedRow top(1);
  openWindow(1, 4, 80, 23, true, attr::window, true, attr::window, " Ciselne zobrazeni dat ",
             attr::window, "", attr::window);
  const std::string exitKeys = std::string("\x01\x03\x04\x05\x06\x0d\x12\x13\x18\x1b") + "PpRrIiKk";
  int64_t first = firstDataRow(dataCursor, count);
  int64_t firstChannel = 1;
  int step = 1;
  uint8_t previousKey = 0;
  for (;;) {
    drawAllChannelsPage(first, static_cast<int>(firstChannel), count);

    // The field lies over the sample number of the first row, so typing a number there and
    // pressing Enter makes that sample the top of the page.
    std::string text = intText(first, 6);
    uint8_t k = 0;
    editLine(text, 6, 1, 3, kIntegerChars, exitKeys, k);
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
    step = nextDataStep(k, previousKey, step);
    previousKey = k;
    switch (k) {
      case key::left: firstChannel -= step; break;
      case key::right: firstChannel += step; break;
      case key::up: first -= step; break;
      case key::down: first += step; break;
      case key::pgUp: first -= int64_t{kDataViewRows} * step; break;
      case key::pgDn: first += int64_t{kDataViewRows} * step; break;
      case key::home: first = 0; break;
      case key::end: first = count - kDataViewRows; break;
      case key::enter: {
        int32_t value = 0;
        // Any 32-bit number is accepted, because the clamp below brings it into range: 5000 in a
        // record of 1000 samples shows the last page. Text that is no number changes nothing.
        if (checkIntegerText(trimmed(text), INT32_MIN, INT32_MAX, value).empty()) first = value;
        break;
      }
      case 'P':
        statusLine(kPrintingHelp);
        listAllChannelNumbers();
        break;
      case 'R': showPhysical = 1; break;
      case 'I': showPhysical = 0; break;
      case 'K': showChosenChannels(); break;
      default: break;
    }
    // The min has to come before the max: a record shorter than a page gives a negative limit,
    // which must end as 0.
    first = std::max<int64_t>(std::min<int64_t>(first, int64_t{count} - kDataViewRows), 0);
    // The 6 belongs to the 7 columns of shownColumns: with 16 channels the last page starts at 10
    // and shows 10 to 16. With 5 channels the limit is -1 and the max makes it 1. Changing the
    // column width means changing this number too.
    firstChannel = std::max<int64_t>(std::min<int64_t>(firstChannel, int64_t{task.adChannelCount} - 6), 1);
    // The middle of the page is what firstDataRow turns back into the same first row. It also
    // replaces any position the single-channel view left behind after K.
    dataCursor = static_cast<int32_t>(first + kDataViewRows / 2);
    if (k == key::esc) break;
  }
  closeWindow();
}

}  // namespace merak
