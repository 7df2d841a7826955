#include "platform/io_bus/raw_ports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <linux/capability.h>
#include <sys/io.h>
#endif

namespace plat {
namespace {

TEST(RawPorts, IopermErrorsKeepTheirCause) {
  using Cause = PortRefusal::Cause;
  const struct {
    int errorNumber;
    Cause cause;
  } cases[] = {{EPERM, Cause::noPermission},
               {EACCES, Cause::noPermission},
               {ENOSYS, Cause::notImplemented},
               {EINVAL, Cause::failed},
               {ENOMEM, Cause::failed}};
  for (const auto& c : cases) {
    const PortRefusal r = portRefusalOf(c.errorNumber);
    EXPECT_EQ(r.cause, c.cause) << c.errorNumber;
    EXPECT_EQ(r.errorNumber, c.errorNumber);
    EXPECT_NE(r.text.find("ioperm: "), std::string::npos) << r.text;
  }
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
// Bit of a capability in one line ("CapEff:", "CapPrm:") of /proc/self/status.
bool holdsCapability(const std::string& line, int capability) {
  std::ifstream in("/proc/self/status");
  for (std::string l; std::getline(in, l);)
    if (l.rfind(line, 0) == 0) return (std::stoull(l.substr(line.size()), nullptr, 16) >> capability) & 1;
  return false;
}

// In a child process, as the capability cannot come back: after the ports are taken the
// capability is gone from every set, so no later ioperm can open a port, while the windows
// opened at start (where the kernel has ioperm) stay usable.
int portsThenNoCapability() {
  constexpr int kRawIo = CAP_SYS_RAWIO;
  if (!useRawPorts("220,300").empty()) return 1;
  if (holdsCapability("CapEff:", kRawIo) || holdsCapability("CapPrm:", kRawIo)) return 2;
  if (ioperm(0x330, 8, 1) == 0) return 3;
  PortRefusal refusal;
  if (ioBus().openWindow(0x2A0, 16, refusal) || refusal.cause != PortRefusal::Cause::baseNotAllowed) return 4;
  const bool opened = ioBus().openWindow(0x220, 16, refusal);
  if (!opened && refusal.cause == PortRefusal::Cause::baseNotAllowed) return 5;
  return 0;
}

TEST(RawPortsDeathTest, CapabilityIsDroppedOnceThePortsAreOpen) {
  EXPECT_EXIT(std::exit(portsThenNoCapability()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace plat
