// The DOS I/O result codes every file and device operation returns (0 = success), and the one
// place where a Linux errno becomes such a code.
#pragma once

namespace plat {

namespace io {
constexpr int kOk = 0;
constexpr int kBadFileName = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidDrive = 15;
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;  // end of a directory search, as DOS reports it
constexpr int kReadError = 100;   // also a short block read
constexpr int kDiskFull = 101;
constexpr int kNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;
constexpr int kBadNumber = 106;
constexpr int kWriteProtected = 150;
constexpr int kUnknownUnit = 151;
constexpr int kNotReady = 152;
constexpr int kUnknownCommand = 153;
constexpr int kSeekError = 156;
constexpr int kWriteFault = 160;
constexpr int kReadFault = 161;
constexpr int kHardwareFailure = 162;
}  // namespace io

// What the failed call was doing; a few errors (EIO) read differently on input and output.
enum class IoDirection { other, input, output };

// Never 0: an errno that is not known still reports a failure.
int ioCodeFromErrno(int err, IoDirection direction = IoDirection::other);

}  // namespace plat
