// An archive evaluated by GNU parallel, one merak process per task on several cores, gives the
// very files one sequential run gives.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace merak::testing {
namespace {

using ParallelRun = CliTest;

TEST_F(ParallelRun, GnuParallelOverAnArchiveEqualsASequentialRun) {
  ASSERT_EQ(std::system("parallel --version >/dev/null 2>&1"), 0) << "GNU parallel (Debian package parallel)";
  for (uint32_t n = 1; n <= 12; ++n)
    writeTask({.name = "ZK" + std::to_string(100 + n), .channels = 1 + static_cast<int>(n % 2),
               .samples = 3000 + 500 * static_cast<int32_t>(n), .seed = n});
  // A damaged task among them fails alone in both runs.
  std::ofstream(dir_ + "ZK999.CFG") << "no task\r\n";
  const std::string merakBinary = MERAK_BINARY;
  ProcessResult seq = merak("eval --out seq --what spectrum,statistics,rainflow,fatigue *.CFG");
  EXPECT_EQ(seq.status, 1);
  EXPECT_EQ(lines(seq.err).size(), 1u) << seq.err;
  const std::string cmd = "cd '" + dir_ + "' && parallel --will-cite -j4 --halt never '" + merakBinary +
                          "' eval --out par --what spectrum,statistics,rainflow,fatigue ::: *.CFG 2>par.err";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "parallel counts the one failed job";
  EXPECT_EQ(fileText(dir_ + "par.err"), seq.err);
  const std::vector<std::string> files = filesIn("seq");
  ASSERT_EQ(files.size(), 48u);
  EXPECT_EQ(filesIn("par"), files);
  for (const std::string& f : files) EXPECT_TRUE(fileText(dir_ + "seq/" + f) == fileText(dir_ + "par/" + f)) << f;
}

}  // namespace
}  // namespace merak::testing
