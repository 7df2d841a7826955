// The terminal: the text screen as character cells, the graphics framebuffer as sixel or kitty
// images or as character art, keys from the terminal's escape sequences.
//
// A small layer of our own over termios rather than ncurses: the images are written between the
// cells, which a curses screen model would not know about; a lone Esc must answer as soon as no
// more bytes are readable rather than after ESCDELAY; and the attribute byte maps onto SGR codes
// directly, without curses' colour-pair budget.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/display/tty/tty_cells.h"
#include "platform/display/tty/tty_graphics.h"
#include "platform/display/tty/tty_keys.h"
#include "platform/display/tty/tty_view.h"
#include "platform/keyboard.h"
#include "platform/language.h"
#include "platform/program_exit.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace plat {
namespace {

constexpr int kIn = 0, kOut = 1;
// A sequence cut between two reads gets this long to be completed (a lone Esc gets none).
constexpr int kSequenceGraceMs = 25;
constexpr int kDetectMs = 250;
constexpr int kGrowWaitMs = 150;
constexpr int kImageFrameMs = 100;  // sixel and kitty images are large: at most 10 a second
constexpr int kCellFrameMs = 30;
// xterm's default limit for a sixel image
constexpr int kMaxSixelSide = 1000;

enum class Graphics : uint8_t { cells, sixel, kitty };

// What the signal handlers need, kept where they can reach it without allocating.
struct SignalState {
  std::atomic<bool> active{false};
  termios saved{};
  termios raw{};
  char enter[96] = {};
  size_t enterLength = 0;
  char leave[160] = {};
  size_t leaveLength = 0;
  int wakeRead = -1, wakeWrite = -1;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
};
SignalState gState;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal is gone
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void wake() {
  if (gState.wakeWrite >= 0) {
    char b = 1;
    ssize_t ignored = write(gState.wakeWrite, &b, 1);
    (void)ignored;
  }
}

// Async-signal-safe: gives the terminal back as it was.
void leaveTerminal() {
  writeAll(kOut, gState.leave, gState.leaveLength);
  tcsetattr(kIn, TCSADRAIN, &gState.saved);
}

void enterTerminal() {
  tcsetattr(kIn, TCSADRAIN, &gState.raw);
  writeAll(kOut, gState.enter, gState.enterLength);
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onResize(int) {
  gState.resized = 1;
  wake();
}

void onStop(int) {
  int e = errno;
  if (gState.active) leaveTerminal();
  signal(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  raise(SIGTSTP);
  // continued, or never stopped (an orphaned process group ignores the stop)
  signal(SIGTSTP, onStop);
  if (gState.active) enterTerminal();
  gState.resumed = 1;
  wake();
  errno = e;
}

void onContinue(int) {
  int e = errno;
  if (gState.active) enterTerminal();
  gState.resumed = 1;
  wake();
  errno = e;
}

// A terminating signal nobody else handles: the terminal first, then the default action.
void onEnd(int sig) {
  if (gState.active.exchange(false)) leaveTerminal();
  signal(sig, SIG_DFL);
  unblock(sig);
  raise(sig);
}

void installHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = sig == SIGWINCH || sig == SIGCONT ? SA_RESTART : 0;
  sigaction(sig, &sa, nullptr);
}

// Ours only where the signal would otherwise end the program without a word to the terminal
// (before the program installs its abnormal end, and after it removes it).
void guardEndSignals() {
  for (int sig : kEndSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) installHandler(sig, onEnd);
  }
}

void releaseEndSignals() {
  for (int sig : kEndSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == onEnd) signal(sig, SIG_DFL);
  }
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void setSequence(char* dst, size_t cap, size_t* length, const std::string& s) {
  size_t n = std::min(s.size(), cap);
  std::memcpy(dst, s.data(), n);
  *length = n;
}

uint64_t framebufferHash(const Framebuffer& fb) {
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(fb.width) * 31 ^ fb.height;
  for (uint8_t p : fb.pixels) h = (h ^ p) * 1099511628211ull;
  for (uint32_t c : fb.palette) h = (h ^ c) * 1099511628211ull;
  return h;
}

class TtyDisplay final : public Display {
 public:
  ~TtyDisplay() override {
    shutdown();
    closeWake();
  }

  bool open(std::string* error) {
    if (gState.active) {
      *error = "the terminal display is open already";
      return false;
    }
    if (!isatty(kIn) || !isatty(kOut)) {
      *error = "the terminal display needs a terminal on standard input and output";
      return false;
    }
    if (tcgetattr(kIn, &gState.saved) != 0) {
      *error = std::string("cannot set up the terminal: ") + std::strerror(errno);
      return false;
    }
    const char* term = std::getenv("TERM");
    std::string t = term ? term : "";
    linuxConsole_ = t == "linux" || t.rfind("linux-", 0) == 0 || t == "vt100" || t == "vt220";
    painter_ = CellPainter(linuxConsole_ ? ColourStyle::boldBlink : ColourStyle::ansi16);
    picturePainter_ = CellPainter(linuxConsole_ ? ColourStyle::boldBlink : ColourStyle::ansi16);

    termios raw = gState.saved;
    // ^S ^Q ^C ^Z ^\ and Enter must reach the program as the keys they are
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT |
                                          PARMRK | INPCK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    gState.raw = raw;

    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      *error = std::string("cannot set up the terminal: ") + std::strerror(errno);
      return false;
    }
    gState.wakeRead = fds[0];
    gState.wakeWrite = fds[1];

    // alternate screen, no automatic wrap (the last cell must not scroll), cursor off
    setSequence(gState.enter, sizeof gState.enter, &gState.enterLength,
                "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J");
    setLeaveSequence();
    gState.resized = 0;
    gState.resumed = 0;
    if (tcsetattr(kIn, TCSADRAIN, &gState.raw) != 0) {
      *error = std::string("cannot set up the terminal: ") + std::strerror(errno);
      closeWake();
      return false;
    }
    gState.active = true;
    installHandler(SIGWINCH, onResize);
    installHandler(SIGTSTP, onStop);
    installHandler(SIGCONT, onContinue);
    guardEndSignals();
    writeAll(kOut, gState.enter, gState.enterLength);
    readSize();
    detectGraphics();
    askForFullHeight();
    setLeaveSequence();
    writeAll(kOut, "\x1b[2J", 4);
    return true;
  }

  std::string_view name() const override { return "tty"; }
  bool closed() const override { return closed_; }

  void pump(int timeoutMs) override {
    if (!gState.active) return;
    guardEndSignals();
    if (gState.resized) {
      gState.resized = 0;
      readSize();
      forgetScreen();
    }
    if (gState.resumed) {
      gState.resumed = 0;
      readSize();
      forgetScreen();
    }
    int waitMs = draw(timeoutMs);
    waitForInput(waitMs);
  }

  void sound(int hz) override {
    // the terminal has a bell, not a loudspeaker: one ring when a tone starts
    if (hz > 0 && soundHz_ == 0 && gState.active) writeAll(kOut, "\a", 1);
    soundHz_ = hz;
  }

  void shutdown() override {
    // may run inside a signal handler: nothing here allocates
    if (!gState.active.exchange(false)) return;
    leaveTerminal();
    signal(SIGWINCH, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
    releaseEndSignals();
  }

 private:
  void setLeaveSequence() {
    // CAN first: an escape sequence broken off by a signal must not swallow the rest
    std::string s = "\x18\x1b[0m";
    if (graphics_ == Graphics::kitty) s += kittyRemovePicture();
    if (!linuxConsole_) s += "\x1b[0 q";
    s += "\x1b[?7h\x1b[?25h\x1b[?1049l";
    // a terminal that grew for us goes back to its own height
    if (grewTo25_) s += "\x1b[8;" + std::to_string(grownFrom_) + ";" + std::to_string(cols_) + "t";
    setSequence(gState.leave, sizeof gState.leave, &gState.leaveLength, s);
  }

  // An xterm-like terminal one row short is asked to grow by one row; the others ignore the
  // request and get the folded view.
  void askForFullHeight() {
    if (rows_ != TextScreen::rows - 1 || cols_ < TextScreen::columns) return;
    int before = rows_;
    std::string ask = "\x1b[8;" + std::to_string(TextScreen::rows) + ";" + std::to_string(cols_) + "t";
    writeAll(kOut, ask.data(), ask.size());
    int64_t deadline = nowMs() + kGrowWaitMs;
    while (!gState.resized) {
      int left = static_cast<int>(deadline - nowMs());
      if (left <= 0) break;
      if (readInput(left)) deliver(decoder_.take(false));
    }
    readSize();
    if (rows_ >= TextScreen::rows) {
      grewTo25_ = true;
      grownFrom_ = before;
    }
  }

  void closeWake() {
    if (gState.wakeRead >= 0) close(gState.wakeRead);
    if (gState.wakeWrite >= 0) close(gState.wakeWrite);
    gState.wakeRead = gState.wakeWrite = -1;
  }

  void readSize() {
    winsize ws{};
    if (ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols_ = ws.ws_col;
      rows_ = ws.ws_row;
      pixelW_ = ws.ws_xpixel;
      pixelH_ = ws.ws_ypixel;
    } else {
      cols_ = TextScreen::columns;
      rows_ = TextScreen::rows;
      pixelW_ = pixelH_ = 0;
    }
  }

  // Cell size in pixels, as the terminal reports it or a usual one.
  int cellWidth() const { return pixelW_ > 0 ? std::max(1, pixelW_ / cols_) : 10; }
  int cellHeight() const { return pixelH_ > 0 ? std::max(1, pixelH_ / rows_) : 20; }

  void forgetScreen() {
    painter_.invalidate();
    picturePainter_.invalidate();
    shownCursor_ = -1;
    shownShape_ = -1;
    pictureShown_ = false;
    tooSmallShown_ = false;
    clearNeeded_ = true;
  }

  // Asks for the kitty graphics protocol and the device attributes (sixel is attribute 4);
  // every terminal answers the latter, so the wait ends as soon as it comes.
  void detectGraphics() {
    graphics_ = Graphics::cells;
    std::string query;
    if (!linuxConsole_) query += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    query += "\x1b[c";
    writeAll(kOut, query.data(), query.size());
    int64_t deadline = nowMs() + kDetectMs;
    while (decoder_.deviceAttributes.empty()) {
      int left = static_cast<int>(deadline - nowMs());
      if (left <= 0) break;
      if (!readInput(left)) break;
      deliver(decoder_.take(false));
    }
    for (const std::string& reply : decoder_.graphicsReplies)
      if (reply.rfind("i=31;OK", 0) == 0) graphics_ = Graphics::kitty;
    if (graphics_ == Graphics::cells) {
      for (const std::string& da : decoder_.deviceAttributes) {
        std::string params = da.substr(da.find('?') == std::string::npos ? 0 : da.find('?') + 1);
        size_t pos = 0;
        while (pos <= params.size()) {
          size_t end = params.find(';', pos);
          if (end == std::string::npos) end = params.size();
          if (params.compare(pos, end - pos, "4") == 0) graphics_ = Graphics::sixel;
          pos = end + 1;
        }
      }
    }
    decoder_.deviceAttributes.clear();
    decoder_.graphicsReplies.clear();
  }

  bool tooSmall() const { return cols_ < kMinTermColumns || rows_ < kMinTermRows; }

  // Brings the terminal up to date; returns how long the wait for input may be.
  int draw(int timeoutMs) {
    std::string out;
    if (clearNeeded_) {
      out += "\x1b[0m\x1b[2J";
      if (graphics_ == Graphics::kitty) out += kittyRemovePicture();
      clearNeeded_ = false;
    }
    int waitMs = timeoutMs;
    if (tooSmall()) {
      drawTooSmall(out);
    } else if (video().mode == VideoMode::graphics) {
      int frameMs = graphics_ == Graphics::cells ? kCellFrameMs : kImageFrameMs;
      int64_t due = lastPicture_ + frameMs - nowMs();
      if (pictureChanged()) {
        if (due <= 0) {
          drawPicture(out);
        } else {
          waitMs = waitMs < 0 ? static_cast<int>(due) : std::min(waitMs, static_cast<int>(due));
        }
      }
    } else {
      drawText(out);
    }
    if (!out.empty()) {
      // terminals that know synchronised output show the frame at once, the others ignore it
      std::string frame = "\x1b[?2026h" + out + "\x1b[?2026l";
      writeAll(kOut, frame.data(), frame.size());
    }
    return waitMs;
  }

  void drawTooSmall(std::string& out) {
    if (tooSmallShown_ && shownCols_ == cols_ && shownRows_ == rows_) return;
    out += "\x1b[0m\x1b[2J";
    if (graphics_ == Graphics::kitty) out += kittyRemovePicture();
    painter_.invalidate();
    picturePainter_.invalidate();
    pictureShown_ = false;
    tooSmallShown_ = true;
    shownCols_ = cols_;
    shownRows_ = rows_;
    const std::string lines[] = {
        tr("Okno terminalu je male (") + std::to_string(cols_) + " x " + std::to_string(rows_) + tr(" znaku)."),
        tr("Zvetsete je alespon na ") + std::to_string(kMinTermColumns) + " x " +
            std::to_string(kMinTermRows) + tr(" znaku.")};
    out += "\x1b[?25l\x1b[0;97;41m";
    shownCursor_ = 0;
    // each line wrapped at its blanks to the width there is
    int row = 1;
    for (const std::string& text : lines) {
      size_t pos = 0;
      while (pos < text.size() && row <= rows_) {
        size_t take = text.size() - pos;
        if (take > static_cast<size_t>(cols_)) {
          size_t blank = text.rfind(' ', pos + cols_);
          take = blank != std::string::npos && blank > pos ? blank - pos : static_cast<size_t>(cols_);
        }
        out += "\x1b[" + std::to_string(row++) + ";1H" + text.substr(pos, take);
        pos += take;
        while (pos < text.size() && text[pos] == ' ') ++pos;
      }
    }
    out += "\x1b[0m";
  }

  void drawText(std::string& out) {
    if (pictureShown_ || tooSmallShown_) {
      out += "\x1b[0m\x1b[2J";
      if (graphics_ == Graphics::kitty) out += kittyRemovePicture();
      pictureShown_ = false;
      tooSmallShown_ = false;
      painter_.invalidate();
      shownCursor_ = -1;
    }
    const TextScreen& s = textScreen();
    size_t before = out.size();
    std::vector<TermCell> cells = textScreenCells(s);
    bool inside = s.cursorX() >= 1 && s.cursorX() <= TextScreen::columns && s.cursorY() >= 1 &&
                  s.cursorY() <= TextScreen::rows;
    bool visible = s.cursorVisible() && inside;
    ScreenView view = screenView(cells, cols_, rows_, visible ? s.cursorY() - 1 : -1);
    painter_.paint(viewCells(cells, view), TextScreen::columns, static_cast<int>(view.rows.size()),
                   out, view.originRow, view.originCol);
    bool painted = out.size() != before;
    int viewRow = visible ? view.viewRowOf(s.cursorY() - 1) : -1;
    int cursor = viewRow >= 0 ? ((view.originRow + viewRow + 1) * 1000 + view.originCol + s.cursorX()) : 0;
    if (cursor) {
      if (painted || cursor != shownCursor_)
        out += "\x1b[" + std::to_string(cursor / 1000) + ";" + std::to_string(cursor % 1000) + "H";
      if (shownCursor_ <= 0) out += "\x1b[?25h";
      // a cursor reaching the top half of the cell is a block, else an underline (both blink)
      int start = (s.cursorShape() >> 8) & 0x1F, end = s.cursorShape() & 0x1F;
      int shape = end > 0 && start * 2 <= end ? 1 : 3;
      if (!linuxConsole_ && shape != shownShape_) out += "\x1b[" + std::to_string(shape) + " q";
      shownShape_ = shape;
    } else if (shownCursor_ != 0) {
      out += "\x1b[?25l";
    }
    shownCursor_ = cursor;
  }

  bool pictureChanged() {
    const Video& v = video();
    if (!pictureShown_ || v.version.load() != pictureVersion_ || cols_ != shownCols_ ||
        rows_ != shownRows_)
      return true;
    // a picture drawn without touch(): looked for now and then
    if (nowMs() - lastHashCheck_ >= 500) {
      lastHashCheck_ = nowMs();
      return framebufferHash(v.framebuffer) != pictureHash_;
    }
    return false;
  }

  void drawPicture(std::string& out) {
    const Framebuffer& fb = video().framebuffer;
    if (!pictureShown_) {
      // black around the picture, as on the monitor
      out += "\x1b[0;40m\x1b[2J\x1b[?25l";
      shownCursor_ = 0;
      picturePainter_.invalidate();
    }
    pictureVersion_ = video().version.load();
    pictureHash_ = framebufferHash(fb);
    lastHashCheck_ = nowMs();
    lastPicture_ = nowMs();
    shownCols_ = cols_;
    shownRows_ = rows_;
    double cellAspect = static_cast<double>(cellWidth()) / cellHeight();
    switch (graphics_) {
      case Graphics::sixel: {
        // the last row stays free: an image reaching it would scroll the screen
        int boxW = std::min(cols_ * cellWidth(), kMaxSixelSide);
        int boxH = std::min((rows_ - 1) * cellHeight(), kMaxSixelSide);
        PictureSize size = fitFourByThree(boxW, boxH);
        int x0 = (cols_ * cellWidth() - size.width) / 2 / cellWidth() + 1;
        out += "\x1b[1;" + std::to_string(x0) + "H";
        out += sixelPicture(fb, size.width, size.height);
        break;
      }
      case Graphics::kitty: {
        PictureSize size = fitFourByThree(cols_, rows_, cellAspect);
        out += kittyRemovePicture();
        out += "\x1b[1;" + std::to_string((cols_ - size.width) / 2 + 1) + "H";
        out += kittyPicture(fb, size.width, size.height);
        break;
      }
      case Graphics::cells: {
        CellArt art = linuxConsole_ ? CellArt::halfBlocks : CellArt::braille;
        picturePainter_.paint(cellPicture(fb, cols_, rows_, cellAspect, art), cols_, rows_, out);
        break;
      }
    }
    pictureShown_ = true;
  }

  // Waits up to waitMs (-1: without limit) for input; reads what is there. False when the wait
  // ended without a byte.
  bool readInput(int waitMs) {
    pollfd fds[2] = {{kIn, POLLIN, 0}, {gState.wakeRead, POLLIN, 0}};
    int r = poll(fds, 2, waitMs);
    if (r < 0) return false;  // a signal: the caller looks at the flags
    if (fds[1].revents & POLLIN) {
      char sink[64];
      while (read(gState.wakeRead, sink, sizeof sink) > 0) {
      }
    }
    if (fds[0].revents & (POLLERR | POLLNVAL)) terminalGone();
    if (!(fds[0].revents & POLLIN)) {
      if (fds[0].revents & POLLHUP) terminalGone();
      return false;
    }
    char buf[4096];
    ssize_t n = read(kIn, buf, sizeof buf);
    if (n == 0) terminalGone();
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return false;
      terminalGone();
    }
    decoder_.feed(std::string_view(buf, static_cast<size_t>(n)));
    return true;
  }

  static bool readable() {
    pollfd p{kIn, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

  void waitForInput(int waitMs) {
    // an unfinished sequence (not a lone Esc) gets its grace time
    bool holding = decoder_.pending() && !decoder_.pendingLoneEsc();
    if (holding) {
      int left = std::max(0, static_cast<int>(pendingSince_ + kSequenceGraceMs - nowMs()));
      waitMs = waitMs < 0 ? left : std::min(waitMs, left);
    }
    bool got = readInput(decoder_.pending() && !holding ? 0 : waitMs);
    // take everything already there, so a sequence is read whole
    for (int i = 0; got && i < 64 && readable(); ++i) got = readInput(0);
    if (!decoder_.pending()) hadPending_ = false;
    if (decoder_.pending() && !hadPending_) {
      pendingSince_ = nowMs();
      hadPending_ = true;
    }
    bool nothingMore = !readable();
    if (decoder_.pending() && !decoder_.pendingLoneEsc() &&
        nowMs() - pendingSince_ < kSequenceGraceMs)
      nothingMore = false;
    deliver(decoder_.take(nothingMore));
    hadPending_ = decoder_.pending();
  }

  void deliver(const std::vector<KeyEvent>& keys) {
    // keys typed at a screen that cannot be seen would act blindly
    if (tooSmall()) return;
    for (const KeyEvent& k : keys) keyboard().press(k);
  }

  [[noreturn]] void terminalGone() {
    closed_ = true;
    abnormalEnd();
  }

  bool linuxConsole_ = false;
  Graphics graphics_ = Graphics::cells;
  CellPainter painter_;
  CellPainter picturePainter_;
  TtyKeyDecoder decoder_;
  int cols_ = TextScreen::columns, rows_ = TextScreen::rows;
  int pixelW_ = 0, pixelH_ = 0;
  int shownCols_ = 0, shownRows_ = 0;
  int shownCursor_ = -1;  // row * 1000 + column of the cursor shown, 0 hidden, -1 unknown
  bool grewTo25_ = false;
  int grownFrom_ = 0;
  int shownShape_ = -1;
  bool clearNeeded_ = false;
  bool pictureShown_ = false;
  bool tooSmallShown_ = false;
  uint64_t pictureVersion_ = 0;
  uint64_t pictureHash_ = 0;
  int64_t lastPicture_ = 0;
  int64_t lastHashCheck_ = 0;
  int64_t pendingSince_ = 0;
  bool hadPending_ = false;
  bool closed_ = false;
  int soundHz_ = 0;
};

}  // namespace

std::unique_ptr<Display> makeTtyDisplay(std::string* error) {
  auto d = std::make_unique<TtyDisplay>();
  std::string err;
  if (!d->open(&err)) {
    if (error) *error = err;
    return nullptr;
  }
  return d;
}

}  // namespace plat
