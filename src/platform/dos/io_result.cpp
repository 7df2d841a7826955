/*
 * Turns errno values into the smaller set of DOS codes with one switch, so several causes share a
 * code and the original errno cannot be recovered from it. The direction matters for EIO alone,
 * and an unlisted value becomes a hardware failure.
 */
#include "platform/dos/io_result.h"

#include <cerrno>

namespace plat {

int ioCodeFromErrno(int err, IoDirection direction) {
  switch (err) {
    case 0: return io::kHardwareFailure;  // a failure without a reason is still a failure
    // A missing directory gives ENOENT too; openErrorCode tells the two apart for opens.
    case ENOENT: return io::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return io::kPathNotFound;
    case EMFILE:
    case ENFILE: return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case ENOTEMPTY: return io::kAccessDenied;
    case EBADF: return io::kInvalidHandle;
    case EINVAL:
    case EILSEQ: return io::kBadFileName;
    case EXDEV: return io::kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return io::kDiskFull;
    case EROFS: return io::kWriteProtected;
    case ENXIO:
    case ENODEV:
    case EBUSY:
    case EAGAIN:
    case ETIMEDOUT: return io::kNotReady;
    case ENOTTY:
    case ENOSYS:
    case EOPNOTSUPP: return io::kUnknownCommand;
    case ESPIPE: return io::kSeekError;
    case EPIPE:
    case ECONNRESET: return io::kWriteFault;
    case EIO:
      if (direction == IoDirection::input) return io::kReadError;
      if (direction == IoDirection::output) return io::kWriteFault;
      return io::kHardwareFailure;
    default: return io::kHardwareFailure;
  }
}

}  // namespace plat
