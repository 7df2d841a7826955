/*
 * Pins how DOS-style names and searches behave on a case-sensitive Linux file system. Mask
 * matching and path splitting are checked as pure string work; most other tests use a temporary
 * current directory, because lookup, deletion and search depend on real entries. Operations that
 * can fail return DOS codes, with 0 for success, and the same case fallback serves lookup,
 * directory changes, deletion, renaming and search. DirSearch keeps its place between findFirst
 * and findNext, while listDirectory does a whole search in one call.
 */
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/dos/io_result.h"
#include "platform/dos_temp_dir.h"

namespace plat {
namespace {

using testing_dos::TempDirTest;

TEST(DosMask, MatchesNameAndExtensionLikeDos) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "TASK.CFG", true},      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true}, {"*.CFG", "task.cfg", true},
      {"*.cfg", "TASK.CFG", true},    {"*.CFG", "TASK.DAT", false},
      {"*.CFG", "CFG", false},        {"*.", "README", true},
      {"*.", "TASK.CFG", false},      {"*", "TASK.CFG", true},
      {"*", "README", true},          {"T?SK.*", "TASK.DAT", true},
      {"T?SK.*", "TSK.DAT", false},   {"T?SK.*", "TAASK.DAT", false},
      {"MEAS*.0??", "MEASU.007", true}, {"MEAS*.0??", "MEASU.07", false},
      {"*.tar.gz", "archive.tar.gz", true},  // name "*.tar", extension "gz"
      {"*.tar", "archive.tar.gz", false},
      {"*.gz", "archive.tar.gz", true},  {"a*b*c.*", "aXXbYYc.txt", true},
      {"a*b*c.*", "aXXbYY.txt", false},  {"*.*", ".profile", true},
      {"?", "ab", false},             {"", "a", false},
      {"KONFIG.PCK", "konfig.pck", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchMask(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
  EXPECT_TRUE(hasWildcards("a*.b"));
  EXPECT_TRUE(hasWildcards("a?"));
  EXPECT_FALSE(hasWildcards("/a/b.c"));
}

TEST(DosPath, SplitKeepsDirectoryWithItsSlash) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The directory ends at the last slash and the extension starts at the last dot after it, so the
  // dot in "/a.b/c" does not count. A leading dot starts no extension, and ".." stays whole as a
  // name.
  const Case cases[] = {
      {"/data/TASK.CFG", "/data/", "TASK", ".CFG"},
      {"TASK.CFG", "", "TASK", ".CFG"},
      {"/data/TASK", "/data/", "TASK", ""},
      {"/data/", "/data/", "", ""},
      {"/a.b/c", "/a.b/", "c", ""},
      {"/x/archive.tar.gz", "/x/", "archive.tar", ".gz"},
      {"/x/.profile", "/x/", ".profile", ""},
      {"/x/..", "/x/", "..", ""},
      {"NAME.", "", "NAME", "."},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    PathParts p = splitPath(c.path);
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
    // The three parts joined give back the input unchanged, so callers can swap one part and
    // rebuild the path.
    EXPECT_EQ(p.dir + p.name + p.ext, c.path);
  }
}

class DosPathInDir : public TempDirTest {};

TEST_F(DosPathInDir, ExpandMakesAbsoluteAndFoldsDots) {
  std::string cwd = dir();
  ASSERT_EQ(currentDir(), cwd);
  // dir() ends in "/", so the first parent_path only strips that slash: "/tmp/x/" becomes
  // "/tmp/x", and the second call gives "/tmp".
  std::string parent = std::filesystem::path(cwd).parent_path().parent_path().string() + "/";
  struct Case {
    std::string in, out;
  };
  // Expansion works on the text: the named files need not exist and wildcards pass through. ".."
  // at the root stays at the root, a closing slash is kept, and "/a/b/." gains one because it
  // names a directory. A drive letter stays in place here; linuxName is what refuses it.
  const std::vector<Case> cases = {
      {"TASK.CFG", cwd + "TASK.CFG"},
      {"./a/../b/X.DAT", cwd + "b/X.DAT"},
      {"sub\\deeper\\*.CFG", cwd + "sub/deeper/*.CFG"},
      {"/a//b///c", "/a/b/c"},
      {"/a/b/../../..", "/"},
      {"/a/b/", "/a/b/"},
      {"/a/b/.", "/a/b/"},
      {"..", parent},
      {"", cwd},
      {"C:\\DATA\\X.CFG", "C:/DATA/X.CFG"},
      {"/" + std::string(300, 'n') + "/f", "/" + std::string(300, 'n') + "/f"},
  };
  for (const auto& c : cases) EXPECT_EQ(expandPath(c.in), c.out) << c.in;
}

TEST_F(DosPathInDir, NamesFromDosAreCheckedAndTranslated) {
  std::string out;
  EXPECT_EQ(linuxName("", &out), io::kBadFileName);
  // The length 3 keeps the NUL inside the string. Passed on to a Linux call, such a name would end
  // at the NUL and mean the file "a".
  EXPECT_EQ(linuxName(std::string("a\0b", 3), &out), io::kBadFileName);
  EXPECT_EQ(linuxName("C:\\TASK.CFG", &out), io::kInvalidDrive);
  EXPECT_EQ(linuxName("a:", &out), io::kInvalidDrive);
  ASSERT_EQ(linuxName("data\\TASK.CFG", &out), 0);
  EXPECT_EQ(out, "data/TASK.CFG");
}

TEST_F(DosPathInDir, ExistingNamesAreFoundWithoutRegardToCase) {
  std::filesystem::create_directory("Data");
  writeBytes("Data/task.cfg", "x");
  EXPECT_TRUE(fileExists("DATA/TASK.CFG"));
  EXPECT_TRUE(fileExists("data\\Task.Cfg"));
  EXPECT_FALSE(fileExists("DATA/TASK.DAT"));
  EXPECT_FALSE(fileExists("DATA"));  // a directory is no file
  EXPECT_TRUE(directoryExists("DATA"));
  EXPECT_EQ(resolveExisting("DATA/TASK.CFG"), "Data/task.cfg");
  EXPECT_EQ(resolveForCreate("DATA/TASK.CFG"), "Data/task.cfg");
  // For a new file the existing directory takes its spelling on disk, while the new last part
  // keeps the caller's. If no match exists at all, as in the next check, the name comes back
  // unchanged.
  EXPECT_EQ(resolveForCreate("DATA/NEW.CFG"), "Data/NEW.CFG");
  EXPECT_EQ(resolveExisting("NONE/TASK.CFG"), "NONE/TASK.CFG");
}

TEST_F(DosPathInDir, CurrentDirectoryChangesAndFailsCleanly) {
  std::string start = dir();
  std::filesystem::create_directory("Sub");
  EXPECT_EQ(changeDir("SUB"), 0);  // case fallback
  EXPECT_EQ(currentDir(), start + "Sub/");
  EXPECT_EQ(changeDir(".."), 0);
  EXPECT_EQ(currentDir(), start);
  EXPECT_EQ(changeDir("missing"), io::kPathNotFound);
  EXPECT_EQ(changeDir(""), io::kPathNotFound);
  EXPECT_EQ(changeDir("D:\\"), io::kInvalidDrive);
  writeBytes("plain", "x");
  EXPECT_EQ(changeDir("plain"), io::kPathNotFound);
  // The failed changes above must leave the process where it was, since relative names depend on
  // it.
  EXPECT_EQ(currentDir(), start);
}

TEST_F(DosPathInDir, FreeSpaceAndDrives) {
  uint64_t bytes = 0;
  EXPECT_EQ(diskFree(dir(), &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_GE(diskSize(dir()), bytes);
  EXPECT_EQ(diskFree("no/such/dir", &bytes), io::kPathNotFound);
  // bytes held a positive number from the first call, so this shows that a failure clears it.
  EXPECT_EQ(bytes, 0u);
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(driveKind(c), DriveKind::none);
}

TEST_F(DosPathInDir, DeleteAndRenameRefuseWhatDosRefused) {
  writeBytes("A.DAT", "a");
  writeBytes("B.DAT", "b");
  std::filesystem::create_directory("D");
  EXPECT_EQ(deleteFile("MISSING.DAT"), io::kFileNotFound);
  EXPECT_EQ(deleteFile("nodir/X.DAT"), io::kPathNotFound);
  EXPECT_EQ(deleteFile("D"), io::kAccessDenied);
  EXPECT_EQ(deleteFile("PRN"), io::kAccessDenied);
  EXPECT_EQ(deleteFile(""), io::kBadFileName);
  // A plain POSIX rename would silently replace B.DAT, so an existing target has to be refused
  // before that.
  EXPECT_EQ(renameFile("A.DAT", "B.DAT"), io::kAccessDenied);  // no overwrite
  EXPECT_EQ(readBytes("B.DAT"), "b");
  EXPECT_EQ(renameFile("MISSING", "C.DAT"), io::kFileNotFound);
  EXPECT_EQ(renameFile("a.dat", "C.DAT"), 0);
  EXPECT_FALSE(fileExists("A.DAT"));
  EXPECT_EQ(readBytes("C.DAT"), "a");
  EXPECT_EQ(renameFile("C.DAT", "nodir/C.DAT"), io::kPathNotFound);
  EXPECT_EQ(deleteFile("c.dat"), 0);
  EXPECT_FALSE(fileExists("C.DAT"));
}

TEST_F(DosPathInDir, SyncToDiskTakesFilesAndDirectoriesAndReportsMissingOnes) {
  writeBytes("A.DAT", "a");
  EXPECT_EQ(syncToDisk("A.DAT"), 0);
  EXPECT_EQ(syncToDisk("."), 0);
  EXPECT_EQ(syncToDisk("MISSING.DAT"), io::kFileNotFound);
  // A missing directory gives file not found here, whereas deleteFile reports path not found for
  // the same name.
  EXPECT_EQ(syncToDisk("nodir/X.DAT"), io::kFileNotFound);
}

TEST_F(DosPathInDir, ReadOnlyDirectoryRefusesNewFiles) {
  std::filesystem::create_directory("ro");
  ::chmod("ro", 0555);
  int code = asUnprivileged([] { return makeDir("ro/sub"); });
  EXPECT_EQ(code, io::kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists("ro/sub"));
}

// --- directory search ---

class DirSearchTest : public TempDirTest {
 protected:
  // The base call resets the device map, which this override would otherwise skip. The sizes and
  // modes set up here are what the attribute tests expect.
  void SetUp() override {
    TempDirTest::SetUp();
    writeBytes("TASK.CFG", "12345");
    writeBytes("task2.cfg", "");
    writeBytes("README", "r");
    writeBytes(".hidden", "h");
    writeBytes("LOCKED.DAT", "l");
    ::chmod("LOCKED.DAT", 0444);
    std::filesystem::create_directory("SUB");
    std::filesystem::create_directory("sub2.d");
  }
  // Returns the names in the order listDirectory gave them, without sorting, so the tests also pin
  // that order.
  static std::vector<std::string> names(std::string_view pattern, uint8_t attributes,
                                        int* code = nullptr) {
    std::vector<SearchRec> recs;
    int c = listDirectory(pattern, attributes, &recs);
    if (code) *code = c;
    std::vector<std::string> out;
    for (auto& r : recs) out.push_back(r.name);
    return out;
  }
};

TEST_F(DirSearchTest, AttributesDecideWhatIsFound) {
  using V = std::vector<std::string>;
  // Hidden files and directories appear only when their bit is asked for, but the read-only
  // LOCKED.DAT is listed even with 0. Order goes by byte value, so capitals come first: "TASK.CFG"
  // stands before "sub2.d".
  EXPECT_EQ(names("*.*", 0), (V{"LOCKED.DAT", "README", "TASK.CFG", "task2.cfg"}));
  EXPECT_EQ(names("*.CFG", attr::kReadOnly | attr::kArchive), (V{"TASK.CFG", "task2.cfg"}));
  EXPECT_EQ(names("*.*", attr::kHidden), (V{".hidden", "LOCKED.DAT", "README", "TASK.CFG",
                                            "task2.cfg"}));
  EXPECT_EQ(names("*.*", attr::kDirectory),
            (V{".", "..", "LOCKED.DAT", "README", "SUB", "TASK.CFG", "sub2.d", "task2.cfg"}));
  EXPECT_EQ(names(dir() + "SUB/*.*", attr::kDirectory), (V{".", ".."}));
  EXPECT_EQ(names("sub/*.*", attr::kDirectory), (V{".", ".."}));  // case fallback
}

TEST_F(DirSearchTest, RecordsCarrySizeAndAttributes) {
  DirSearch s;
  SearchRec r;
  ASSERT_EQ(s.findFirst("*.*", attr::kAnyFile, &r), 0);
  std::vector<SearchRec> all{r};
  while (s.findNext(&r) == 0) all.push_back(r);
  EXPECT_EQ(s.findNext(&r), io::kNoMoreFiles);
  // The pattern named no directory, yet the search reports the absolute one with its closing
  // slash.
  EXPECT_EQ(s.dir(), dir());
  auto find = [&](const std::string& n) {
    for (auto& x : all)
      if (x.name == n) return x;
    // ADD_FAILURE does not stop the test, so an empty record is returned and the checks that
    // follow still run.
    ADD_FAILURE() << n;
    return SearchRec{};
  };
  EXPECT_EQ(find("TASK.CFG").size, 5u);
  EXPECT_EQ(find("TASK.CFG").attr, attr::kArchive);
  EXPECT_EQ(find("LOCKED.DAT").attr, attr::kArchive | attr::kReadOnly);
  EXPECT_EQ(find(".hidden").attr, attr::kArchive | attr::kHidden);
  EXPECT_EQ(find("SUB").attr, attr::kDirectory);
  EXPECT_EQ(find("..").attr, attr::kDirectory);
}

TEST_F(DirSearchTest, FailuresAreReported) {
  int code = 0;
  // An empty result is a success for listDirectory, while findFirst reports the same search as
  // kNoMoreFiles.
  EXPECT_TRUE(names("*.XYZ", attr::kAnyFile, &code).empty());
  EXPECT_EQ(code, 0);
  DirSearch s;
  SearchRec r;
  EXPECT_EQ(s.findFirst("*.XYZ", attr::kAnyFile, &r), io::kNoMoreFiles);
  EXPECT_EQ(s.findFirst("missing/*.*", attr::kAnyFile, &r), io::kPathNotFound);
  EXPECT_EQ(s.findFirst("README/*.*", attr::kAnyFile, &r), io::kPathNotFound);
  EXPECT_EQ(s.findFirst("E:\\*.*", attr::kAnyFile, &r), io::kInvalidDrive);
  EXPECT_EQ(s.findNext(&r), io::kNoMoreFiles);
}

TEST(DirSearchRoot, RootHasNoParentEntry) {
  std::vector<SearchRec> recs;
  ASSERT_EQ(listDirectory("/*.*", attr::kDirectory, &recs), 0);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].name, ".");
  for (auto& r : recs) EXPECT_NE(r.name, "..");
}

}  // namespace
}  // namespace plat
