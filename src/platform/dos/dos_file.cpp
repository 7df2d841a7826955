/*
 * Reads and writes DOS files over a Stream and turns number text into doubles. BlockFile hands
 * blocks straight on, while TextFile keeps one buffer that holds either input waiting from pos_ on
 * or output waiting for flush, since an open sets just one of input_ and output_. Text input goes
 * through peek, which refills the buffer by fill and turns ^Z into the end of the file. RealToken
 * is a state machine fed one character at a time by readToken or parseReal, and is asked for its
 * value once the token is over.
 */
#include "platform/dos/dos_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/dos/io_result.h"

namespace plat {
namespace {

// Both the size of one input read and the fill level at which write flushes; a long text can take
// the output buffer beyond it.
constexpr size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr int64_t kExponentCap = int64_t{1} << 40;
// Decimal orders (of 0.d x 10^order) beyond which a double is 0 or infinite whatever the digits.
constexpr int64_t kLowestOrder = -400, kHighestOrder = 400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Keeps the value as 0.digits_ x 10^shift_. "12.5" stores "125" with shift_ 2; ".05" drops its
// zero, lowers shift_ to -1 and stores "5", which is 0.5 x 10^-1.
void RealToken::addDigit(char c, bool whole) {
  anyDigit_ = true;
  if (digits_.empty() && c == '0') {
    if (!whole) --shift_;  // a leading zero of the fraction moves the first digit down
    return;
  }
  if (digits_.size() < kKeptDigits)
    digits_.push_back(c);
  else if (c != '0')
    sticky_ = true;
  // Counted for dropped digits too: a whole digit past the kept ones no longer changes digits_ but
  // still makes the number ten times larger.
  if (whole) ++shift_;
}

void RealToken::add(char c) {
  ++length_;
  const bool sign = c == '+' || c == '-';
  switch (state_) {
    case State::start:
      if (sign) {
        negative_ = c == '-';
        state_ = State::sign;
        return;
      }
      [[fallthrough]];
    case State::sign:
    case State::whole:
      if (isDigit(c)) {
        addDigit(c, true);
        state_ = State::whole;
      } else if (c == '.') {
        state_ = State::point;
      } else if ((c == 'e' || c == 'E') && state_ == State::whole) {
        state_ = State::mark;
      } else {
        state_ = State::bad;
      }
      return;
    case State::point:
    case State::fraction:
      if (isDigit(c)) {
        addDigit(c, false);
        state_ = State::fraction;
      } else {
        // The exponent mark needs a digit somewhere before it: "5.e3" goes on, ".e3" is bad.
        state_ = (c == 'e' || c == 'E') && anyDigit_ ? State::mark : State::bad;
      }
      return;
    case State::mark:
      if (sign) {
        expNegative_ = c == '-';
        state_ = State::expSign;
        return;
      }
      [[fallthrough]];
    case State::expSign:
    case State::exponent:
      if (!isDigit(c)) {
        state_ = State::bad;
        return;
      }
      // Capping after every digit keeps the product far inside int64_t, however many exponent
      // digits follow.
      exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentCap);
      state_ = State::exponent;
      return;
    case State::bad: return;
  }
}

// Tokens that stop at a sign, a lone point or an unfinished exponent ("-", ".", "5e", "5e+") are
// incomplete and refused. The order is checked before any text is built, so from_chars sees only
// exponents from -400 to 400.
bool RealToken::value(double* value) const {
  *value = 0;
  const bool complete = state_ == State::whole || state_ == State::fraction ||
                        state_ == State::exponent || (state_ == State::point && anyDigit_);
  if (!complete) return false;
  const double zero = negative_ ? -0.0 : 0.0;
  const int64_t order = shift_ + (expNegative_ ? -exponent_ : exponent_);
  if (digits_.empty() || order < kLowestOrder) {
    *value = zero;
    return true;
  }
  if (order > kHighestOrder) return false;
  // "12.5" becomes "0.125e2". The extra 1 stands for all dropped non-zero digits: it lifts the
  // text just above the kept digits, so a number slightly over the midpoint of two doubles is not
  // rounded as if it lay exactly on it.
  std::string text = (negative_ ? "-0." : "0.") + digits_ + (sticky_ ? "1" : "") + "e" +
                     std::to_string(order);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars gives the same error for too large and too small and leaves v alone; the sign of
  // the order tells them apart. "1e-330" has order -329 and reads as 0, while "9e308" has order
  // 309 and is refused.
  if (ec == std::errc::result_out_of_range && order < 0) v = zero;  // too small: 0
  else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool parseReal(std::string_view token, double* value) {
  RealToken t;
  for (char c : token) t.add(c);
  return t.value(value);
}

// --- BlockFile ---

int BlockFile::openRead(std::string_view name, Target target) {
  return stream_.open(name, OpenMode::read, target);
}

int BlockFile::openReadWrite(std::string_view name, Target target) {
  return stream_.open(name, OpenMode::readWrite, target);
}

int BlockFile::rewrite(std::string_view name, Target target) {
  return stream_.open(name, OpenMode::rewrite, target, true);
}

int BlockFile::read(void* buffer, size_t bytes, size_t* got) {
  size_t n = 0;
  int code = stream_.read(buffer, bytes, &n);
  // Devices hand out what they have: keep reading until the end for a whole block.
  while (code == io::kOk && n < bytes && isDevice()) {
    size_t more = 0;
    code = stream_.read(static_cast<char*>(buffer) + n, bytes - n, &more);
    if (more == 0) break;
    n += more;
  }
  if (got) *got = n;
  if (code != io::kOk) return code;
  // A caller that passes no counter could not notice a short block, so it gets an error instead.
  return (!got && n < bytes) ? io::kReadError : io::kOk;
}

int BlockFile::write(const void* buffer, size_t bytes) { return stream_.write(buffer, bytes); }
int BlockFile::seek(uint64_t position) { return stream_.seek(position); }
int BlockFile::position(uint64_t* position) { return stream_.position(position); }
int BlockFile::size(uint64_t* size) { return stream_.size(size); }
int BlockFile::truncate() { return stream_.truncate(); }
int BlockFile::close() { return stream_.close(); }

// --- TextFile ---

TextFile::~TextFile() {
  // The result of this close is lost; a caller that must know whether the last buffered text was
  // written has to call close itself.
  if (isOpen()) close();
}

int TextFile::openRead(std::string_view name, Target target) {
  if (isOpen()) close();
  int code = stream_.open(name, OpenMode::read, target);
  if (code != io::kOk) return code;
  input_ = true;
  output_ = false;
  atEnd_ = false;
  pendingError_ = writeError_ = 0;
  buf_.clear();
  pos_ = 0;
  return io::kOk;
}

int TextFile::openWrite(std::string_view name, OpenMode mode, Target target) {
  if (isOpen()) close();
  // Append asks for read access as well, because the last byte has to be inspected below.
  int code = stream_.open(name, mode, target, mode == OpenMode::append);
  if (code == io::kAccessDenied && mode == OpenMode::append)
    code = stream_.open(name, mode, target, false);  // a file we may write but not read
  if (code != io::kOk) return code;
  if (mode == OpenMode::append && stream_.canRead()) {
    // A text ended with ^Z would hide what is appended from every reader: take it off.
    uint64_t size = 0;
    char last = 0;
    size_t got = 0;
    // The position matters in this chain. In a file of 100 bytes the last one is at 99, and
    // reading it moves the position to 100, so a second seek to 99 is needed before truncate
    // removes the ^Z. If the byte is anything else, the read has already left the position at the
    // end, ready for appending.
    if (stream_.size(&size) == io::kOk && size > 0 && stream_.seek(size - 1) == io::kOk &&
        stream_.read(&last, 1, &got) == io::kOk && got == 1 && last == kCtrlZ &&
        stream_.seek(size - 1) == io::kOk)
      stream_.truncate();
  }
  input_ = false;
  output_ = true;
  atEnd_ = true;
  pendingError_ = writeError_ = 0;
  buf_.clear();
  pos_ = 0;
  return io::kOk;
}

int TextFile::rewrite(std::string_view name, Target target) {
  return openWrite(name, OpenMode::rewrite, target);
}

int TextFile::append(std::string_view name, Target target) {
  return openWrite(name, OpenMode::append, target);
}

int TextFile::appendOrCreate(std::string_view name, Target target) {
  int code = append(name, target);
  return code == io::kFileNotFound ? rewrite(name, target) : code;
}

int TextFile::write(std::string_view text) {
  if (!isOpen()) return io::kNotOpen;
  if (!output_) return io::kNotOpenForOutput;
  // After a failed write nothing more is buffered or sent, so later text cannot land behind a gap.
  if (writeError_) return writeError_;
  buf_.insert(buf_.end(), text.begin(), text.end());
  return buf_.size() >= kChunk ? flush() : io::kOk;
}

int TextFile::writeLine(std::string_view text) {
  int code = write(text);
  return code == io::kOk ? write("\r\n") : code;
}

int TextFile::flush() {
  if (!isOpen()) return io::kNotOpen;
  if (!output_) return io::kNotOpenForOutput;
  if (writeError_) return writeError_;
  if (buf_.empty()) return io::kOk;
  int code = stream_.write(buf_.data(), buf_.size());
  // Emptied even when the write failed: part of the bytes may have gone out, and sending them
  // again could double them. writeError_ keeps the failure for later calls.
  buf_.clear();
  if (code != io::kOk) writeError_ = code;
  return code;
}

int TextFile::inputCheck() {
  if (!isOpen()) return io::kNotOpen;
  if (!input_) return io::kNotOpenForInput;
  return pendingError_;
}

// Discards the buffer, so it may be called only when pos_ has reached its end, as peek does. Once
// atEnd_ is set the stream is not read again; an empty buffer with code 0 is how the end is told.
int TextFile::fill() {
  if (pendingError_) return pendingError_;
  buf_.clear();
  pos_ = 0;
  if (atEnd_) return io::kOk;
  buf_.resize(kChunk);
  size_t got = 0;
  int code = stream_.read(buf_.data(), buf_.size(), &got);
  buf_.resize(got);
  if (code != io::kOk) {
    pendingError_ = code;
    buf_.clear();
    return code;
  }
  if (got == 0) atEnd_ = true;
  return io::kOk;
}

int TextFile::peek(int* c) {
  *c = -1;
  if (pos_ >= buf_.size()) {
    int code = fill();
    if (code != io::kOk) return code;
    if (buf_.empty()) return io::kOk;
  }
  char ch = buf_[pos_];
  // Dropping the rest of the buffer together with atEnd_ makes each later peek report the end,
  // although bytes may follow in the file.
  if (ch == kCtrlZ) {  // the DOS end of a text: nothing after it is read
    atEnd_ = true;
    buf_.clear();
    pos_ = 0;
    return io::kOk;
  }
  *c = static_cast<unsigned char>(ch);
  return io::kOk;
}

bool TextFile::eof() {
  if (!isOpen() || !input_) return true;
  int c;
  // A read error ends the reading too; it stays pending for the next read and the close.
  if (peek(&c) != io::kOk) return true;
  return c < 0;
}

bool TextFile::eoln() {
  if (!isOpen() || !input_) return true;
  int c;
  if (peek(&c) != io::kOk) return true;
  return c < 0 || c == '\r' || c == '\n';
}

int TextFile::readLine(std::string* line) {
  line->clear();
  int code = inputCheck();
  if (code != io::kOk) return code;
  for (;;) {
    int c;
    if ((code = peek(&c)) != io::kOk) return code;
    if (c < 0) break;
    ++pos_;
    if (c == '\n') break;
    // The CR is already consumed here. Looking at the next character through peek finds the LF
    // even when the pair is split between two buffer loads, and a lone CR leaves the following
    // character for the next line.
    if (c == '\r') {
      if ((code = peek(&c)) != io::kOk) return code;
      if (c == '\n') ++pos_;
      break;
    }
    // Characters beyond the limit are still consumed, so the next call starts at the next line and
    // not inside this one.
    if (line->size() < kMaxLine) line->push_back(static_cast<char>(c));
  }
  return io::kOk;
}

int TextFile::skipLine() {
  std::string rest;
  return readLine(&rest);
}

// The character that ends the token stays unread, so after the 7 of "7\r\n" eoln() is true and
// skipLine can pass the line end. With inLine the leading skip stops at a line end too, which
// gives an empty token there.
int TextFile::readToken(RealToken* token, bool inLine) {
  token->clear();
  int c;
  int code;
  for (;;) {
    if ((code = peek(&c)) != io::kOk) return code;
    if (c == ' ' || c == '\t' || (!inLine && (c == '\r' || c == '\n'))) {
      ++pos_;
      continue;
    }
    break;
  }
  for (;;) {
    if ((code = peek(&c)) != io::kOk) return code;
    if (c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
    token->add(static_cast<char>(c));
    ++pos_;
  }
  return io::kOk;
}

int TextFile::readReal(double* value) {
  *value = 0;
  int code = inputCheck();
  if (code != io::kOk) return code;
  RealToken token;
  if ((code = readToken(&token, false)) != io::kOk) return code;
  if (token.empty()) return io::kOk;  // end of file: 0, eof() is true
  // A bad token has been consumed whole by now: reading "12x 7" gives the number error first and 7
  // on the next call.
  return token.value(value) ? io::kOk : io::kBadNumber;
}

int TextFile::readRealInLine(double* value) {
  *value = 0;
  int code = inputCheck();
  if (code != io::kOk) return code;
  RealToken token;
  if ((code = readToken(&token, true)) != io::kOk) return code;
  if (token.empty()) return io::kOk;  // end of line or file: 0
  return token.value(value) ? io::kOk : io::kBadNumber;
}

// The first failure wins: output that could not be written, then a pending read error, then the
// closing of the stream. The stream is closed whatever happened before, and the state is reset so
// that the object can be opened again.
int TextFile::close() {
  if (!isOpen()) return io::kNotOpen;
  int code = io::kOk;
  if (output_) code = flush();
  if (code == io::kOk && writeError_) code = writeError_;
  if (code == io::kOk && input_) code = pendingError_;
  int c = stream_.close();
  if (code == io::kOk) code = c;
  input_ = output_ = false;
  atEnd_ = false;
  pendingError_ = writeError_ = 0;
  buf_.clear();
  buf_.shrink_to_fit();
  pos_ = 0;
  return code;
}

// On a read error the blocks read before it stay in bytes, so the content counts only when the
// result is 0.
int readWholeFile(std::string_view name, std::string* bytes) {
  bytes->clear();
  BlockFile f;
  if (int e = f.openRead(name)) return e;
  char buffer[1 << 16];
  int error = 0;
  for (;;) {
    size_t got = 0;
    error = f.read(buffer, sizeof buffer, &got);
    if (error || got == 0) break;
    bytes->append(buffer, got);
  }
  int closed = f.close();
  return error ? error : closed;
}

}  // namespace plat
