/*
 * Replaces files by writing temporaries and renaming them into place, then checks what is left
 * when that is cut short. writeGroup puts three files through one FileReplacement, FailingRenames
 * makes chosen renames fail while it is in scope, and finishReplacement is then called to settle
 * the group and clear leftovers. The tests compare contents, directory listing and permission bits
 * within the directory of TempDirTest.
 */
#include "platform/dos/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/io_result.h"
#include "platform/dos_temp_dir.h"

namespace plat::testing_dos {
namespace {

// Renames numbered from 1; those from failFrom to failTo fail with EIO.
struct FailingRenames {
  // The hook is a plain function without an object, so its counters are static; the constructor
  // resets them, and two instances alive at once would share them.
  static inline int calls = 0, failFrom = 0, failTo = 0;
  static int rename(const char* from, const char* to) {
    ++calls;
    if (calls >= failFrom && calls <= failTo) {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  }
  // setRenameCall hands back the call it replaces, which the destructor puts back, so a failing
  // rename cannot outlast the scope.
  FailingRenames(int from, int to) : previous(setRenameCall(&rename)) {
    calls = 0;
    failFrom = from;
    failTo = to;
  }
  ~FailingRenames() { setRenameCall(previous); }
  RenameCall previous;
};

class FileReplaceTest : public TempDirTest {
 protected:
  // The group G of three files, each holding `text` + its extension.
  int writeGroup(const std::string& text) {
    // Nothing is committed until all three files are written and closed; the first non-zero error
    // code returns early, before commit.
    FileReplacement files(dir() + "G");
    for (const char* ext : {".CFG", ".DAT", ".DBT"}) {
      BlockFile f;
      if (int e = files.create(dir() + "G" + ext, f)) return e;
      const std::string bytes = text + ext;
      if (int e = f.write(bytes.data(), bytes.size())) return e;
      if (int e = f.close()) return e;
    }
    return files.commit();
  }
  std::string group() {
    std::string all;
    for (const char* ext : {".CFG", ".DAT", ".DBT"}) all += readBytes(dir() + "G" + ext) + "|";
    return all;
  }
  std::set<std::string> names() {
    std::set<std::string> n;
    for (auto& e : std::filesystem::directory_iterator(dir())) n.insert(e.path().filename().string());
    return n;
  }
  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    return st.st_mode & 07777;
  }
};

TEST_F(FileReplaceTest, AGroupCutShortAtAnyRenameIsWhollyOldOrWhollyNew) {
  ASSERT_EQ(writeGroup("old"), 0);
  const std::string oldGroup = group(), newGroup = "new.CFG|new.DAT|new.DBT|";
  // Renames: the commit record, then .CFG, .DAT, .DBT.
  for (int failing = 1; failing <= 5; ++failing) {
    // A group makes four renames, so failing = 5 is the control case in which nothing fails and
    // the write returns 0.
    for (bool lasting : {false, true}) {
      SCOPED_TRACE("rename " + std::to_string(failing) + (lasting ? " and all after it" : ""));
      ASSERT_EQ(writeGroup("old"), 0);
      {
        FailingRenames renames(failing, lasting ? 1000 : failing);
        EXPECT_EQ(writeGroup("new"), failing <= 4 ? io::kWriteFault : 0);
        // While the disk keeps failing, the group cannot be completed and says so.
        if (lasting && failing >= 2 && failing <= 4) {
          EXPECT_NE(finishReplacement(dir() + "G", {".CFG", ".DAT", ".DBT"}), 0);
        }
      }
      // The real rename is back here. If rename 1 failed, the commit record never got its name and
      // the old group stands; from rename 2 on the record exists and the new group is completed,
      // although writeGroup reported a fault.
      ASSERT_EQ(finishReplacement(dir() + "G", {".CFG", ".DAT", ".DBT"}), 0);
      EXPECT_EQ(group(), failing == 1 ? oldGroup : newGroup);
      EXPECT_EQ(names(), (std::set<std::string>{"G.CFG", "G.DAT", "G.DBT"}));
    }
  }
}

TEST_F(FileReplaceTest, ADamagedCommitRecordRefusesTheGroup) {
  ASSERT_EQ(writeGroup("old"), 0);
  for (const char* record : {"", "merak commit record\n", "merak commit record\nx\tG.CFG\n",
                             "merak commit record\n.~G.CFG.1.1\tG.CFG\t99\nend\n"}) {
    SCOPED_TRACE(record);
    writeBytes(dir() + ".~G.commit", record);
    EXPECT_EQ(finishReplacement(dir() + "G", {".CFG"}), io::kReadError);
  }
}

TEST_F(FileReplaceTest, TemporariesOfWritersNoLongerRunningGoAtTheNextUse) {
  // The child exits at once and is reaped, which leaves a process number with no running process
  // behind it; the parent's number serves as a live one.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {".~G.DAT." + dead + ".7", ".~g.cfg." + dead + ".0",
                                          ".~.~G.commit." + dead + ".12"};
  // Each name misses one condition: a live writer, no counter, a number that is not purely digits,
  // an extension not asked for, another stem, no leading .~ and the commit record's name without
  // its own second prefix.
  const std::vector<std::string> kept = {".~G.DAT." + alive + ".7", ".~G.DAT." + dead,
                                         ".~G.DAT.x" + dead + ".1", ".~G.TXT." + dead + ".1",
                                         ".~GG.DAT." + dead + ".1", "G.DAT." + dead + ".1",
                                         ".~G.commit." + dead + ".1"};
  for (const auto& n : stale) writeBytes(dir() + n, "x");
  for (const auto& n : kept) writeBytes(dir() + n, "x");
  ASSERT_EQ(finishReplacement(dir() + "G", {".CFG", ".DAT", ".DBT"}), 0);
  EXPECT_EQ(names(), std::set<std::string>(kept.begin(), kept.end()));
}

TEST_F(FileReplaceTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  // With this mask a new file gets 0666 & ~027 = 0640, which differs from the 0600 and 0604 set by
  // hand, so a kept mode can be told from a fresh one.
  const mode_t oldMask = ::umask(027);
  auto write = [](BlockFile& f) { return f.write("abc", 3); };
  writeBytes(dir() + "OWN.TXT", "old");
  ::chmod((dir() + "OWN.TXT").c_str(), 0600);
  EXPECT_EQ(writeFileReplacing(dir() + "OWN.TXT", write), 0);
  EXPECT_EQ(modeOf(dir() + "OWN.TXT"), 0600u);
  EXPECT_EQ(readBytes(dir() + "OWN.TXT"), "abc");
  EXPECT_EQ(writeFileReplacing(dir() + "NEW.TXT", write), 0);
  EXPECT_EQ(modeOf(dir() + "NEW.TXT"), 0640u);
  // A group keeps each file's own mode.
  ASSERT_EQ(writeGroup("old"), 0);
  ::chmod((dir() + "G.DAT").c_str(), 0604);
  ASSERT_EQ(writeGroup("new"), 0);
  EXPECT_EQ(modeOf(dir() + "G.CFG"), 0640u);
  EXPECT_EQ(modeOf(dir() + "G.DAT"), 0604u);
  ::umask(oldMask);
}

}  // namespace
}  // namespace plat::testing_dos
