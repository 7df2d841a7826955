/*
 * Pins the table that turns an errno and a transfer direction into a DOS code, and checks that no
 * failure can come out as 0.
 */
#include "platform/dos/io_result.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace plat {
namespace {

TEST(IoResult, ErrnoBecomesTheDosCode) {
  struct Case {
    int err;
    IoDirection dir;
    int code;
  };
  // Direction decides where errno alone cannot: EIO is 100 on input, 160 on output and 162
  // otherwise. Values without a code of their own, such as EHOSTDOWN, fall back to 162.
  const Case cases[] = {
      {ENOENT, IoDirection::other, 2},    {ENOTDIR, IoDirection::other, 3},
      {ENAMETOOLONG, IoDirection::other, 3}, {EMFILE, IoDirection::other, 4},
      {ENFILE, IoDirection::other, 4},    {EACCES, IoDirection::other, 5},
      {EPERM, IoDirection::other, 5},     {EISDIR, IoDirection::other, 5},
      {EEXIST, IoDirection::other, 5},    {EBADF, IoDirection::other, 6},
      {EXDEV, IoDirection::other, 17},    {ENOSPC, IoDirection::output, 101},
      {EDQUOT, IoDirection::output, 101}, {EFBIG, IoDirection::output, 101},
      {EROFS, IoDirection::output, 150},  {ENXIO, IoDirection::other, 152},
      {ENODEV, IoDirection::other, 152},  {EAGAIN, IoDirection::output, 152},
      {ENOTTY, IoDirection::other, 153},  {ESPIPE, IoDirection::other, 156},
      {EPIPE, IoDirection::output, 160},  {EIO, IoDirection::input, 100},
      {EIO, IoDirection::output, 160},    {EIO, IoDirection::other, 162},
      {0, IoDirection::other, 162},       {EHOSTDOWN, IoDirection::other, 162},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ioCodeFromErrno(c.err, c.dir), c.code) << "errno " << c.err;
}

TEST(IoResult, NoErrnoEverReadsAsSuccess) {
  // Starts at 0 because a call can fail without setting errno. Callers take 0 as success, so such
  // a failure would otherwise go unnoticed.
  for (int err = 0; err < 200; ++err)
    for (auto dir : {IoDirection::other, IoDirection::input, IoDirection::output})
      EXPECT_NE(ioCodeFromErrno(err, dir), 0) << "errno " << err;
}

}  // namespace
}  // namespace plat
