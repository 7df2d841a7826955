// DOS files: untyped block files and text files, by DOS name (devices included, see
// devices.h; names as in dos_path.h). Every operation returns the DOS I/O result code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/stream.h"

namespace plat {

// A number token taken a character at a time, in bounded memory whatever its length: the
// digits that can decide the double are kept, beyond them only whether any was non-zero, so
// a token of any length reads exactly as written.
class RealToken {
 public:
  void clear() { *this = RealToken(); }
  void add(char c);
  bool empty() const { return length_ == 0; }
  // The rules of parseReal below.
  bool value(double* value) const;

 private:
  enum class State : uint8_t { start, sign, whole, point, fraction, mark, expSign, exponent, bad };
  static constexpr size_t kKeptDigits = 800;  // more than any double needs to round right
  std::string digits_;                         // significant digits, from the first non-zero
  bool sticky_ = false;                        // a non-zero digit past the kept ones
  bool negative_ = false, expNegative_ = false, anyDigit_ = false;
  int64_t shift_ = 0;     // value = 0.digits_ x 10^(shift_ +- exponent_)
  int64_t exponent_ = 0;  // saturated far beyond any double's range
  uint64_t length_ = 0;
  State state_ = State::start;
  void addDigit(char c, bool whole);
};

// Binary records of bytes: block read and write, seek, size.
class BlockFile {
 public:
  // An existing file for reading (Reset with read-only access).
  int openRead(std::string_view name, Target target = Target::any);
  // An existing file for reading and writing (Reset).
  int openReadWrite(std::string_view name, Target target = Target::any);
  // Created or emptied, for reading and writing (Rewrite).
  int rewrite(std::string_view name, Target target = Target::any);

  // Without `got`, fewer bytes than asked is error 100 (the bytes that came are in the
  // buffer); with it, *got says how many came and only a failure is an error.
  int read(void* buffer, size_t bytes, size_t* got = nullptr);
  int write(const void* buffer, size_t bytes);
  int seek(uint64_t position);
  int position(uint64_t* position);
  int size(uint64_t* size);
  int truncate();
  int close();

  bool isOpen() const { return stream_.isOpen(); }
  bool isDevice() const { return stream_.device() != Device::none; }

 private:
  Stream stream_;
};

// Lines of CP437 text. Written with CR LF; read with CR LF, LF or a lone CR as the line end,
// and ^Z (or the real end) as the end of the file. Output is buffered: a failed write shows
// at the write that flushes or at close, and stays reported by every later write and the close.
class TextFile {
 public:
  ~TextFile();

  int openRead(std::string_view name, Target target = Target::any);  // Reset
  int rewrite(std::string_view name, Target target = Target::any);   // Rewrite
  // Append: the file must exist (2 otherwise); appendOrCreate falls back to rewrite.
  int append(std::string_view name, Target target = Target::any);
  int appendOrCreate(std::string_view name, Target target = Target::any);

  int write(std::string_view text);
  int writeLine(std::string_view text = {});
  int flush();

  // The next line without its line end. At the end of the file: "" and 0, as Pascal's
  // ReadLn. Lines longer than kMaxLine are cut and their rest skipped.
  static constexpr size_t kMaxLine = 65535;
  int readLine(std::string* line);
  // Skips the rest of the current line and its line end (ReadLn without variables).
  int skipLine();
  // A number as Pascal's Read of a real: blanks, tabs and line ends before it are skipped; the
  // token runs to the next blank, tab, line end or end of file. Nothing left before the end
  // of the file reads 0 and leaves eof() true (no error); a token that is no finite number
  // reads 0 and gives 106.
  int readReal(double* value);
  // The same within the current line: a missing number at the end of the line reads 0 with
  // eoln() true (no error), and the line end is not passed.
  int readRealInLine(double* value);

  // At the end of the file (or ^Z); true also when not open for reading.
  bool eof();
  // At a line end or the end of the file.
  bool eoln();

  int close();
  bool isOpen() const { return stream_.isOpen(); }
  bool isDevice() const { return stream_.device() != Device::none; }

 private:
  int openWrite(std::string_view name, OpenMode mode, Target target);
  int fill();        // reads more input; 0 at the end too
  int peek(int* c);  // the next character, -1 at the end
  int readToken(RealToken* token, bool inLine);
  int inputCheck();

  Stream stream_;
  bool input_ = false;
  bool output_ = false;
  bool atEnd_ = false;
  int pendingError_ = 0;  // a read error met while peeking, reported by the next read
  int writeError_ = 0;    // sticky: the first failed write
  std::vector<char> buf_;
  size_t pos_ = 0;
};

// The whole content of an existing file (a device reads what it gives).
int readWholeFile(std::string_view name, std::string* bytes);

// A finite real in any ordinary notation ("5", "-5.", ".5", "+5.0E+0002", "1e-3"), of any
// length; a value too small for a double reads as 0. False for anything else (hex, inf, nan,
// trailing garbage, too large).
bool parseReal(std::string_view token, double* value);

}  // namespace plat
