// The recording access word taken from a file that only its owner can read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "../platform/dos_temp_dir.h"
#include "shell/keyboard_recording.h"

namespace merak {
namespace {

class AccessWordFile : public plat::testing_dos::TempDirTest {
 protected:
  // The access word is global and would otherwise carry over into other tests.
  void TearDown() override {
    setRecordingAccessWord(kDefaultAccessWord);
    TempDirTest::TearDown();
  }
};

// The word is the first line without its line end; later lines are ignored and inner blanks kept.
// An empty first line is refused even when a word follows it.
TEST_F(AccessWordFile, TakenOnlyFromAPrivateFile) {
  struct Case {
    const char* contents;
    mode_t mode;
    bool taken;
    const char* word;
  } cases[] = {
      {"tajne\r\nrest\r\n", 0600, true, "tajne"},
      {"jen cteni", 0400, true, "jen cteni"},
      {"tajne\n", 0640, false, nullptr},  // the group may read it
      {"tajne\n", 0602, false, nullptr},  // others may write it
      {"\r\ntajne\n", 0600, false, nullptr},
      {"", 0600, false, nullptr},
  };
  for (const Case& c : cases) {
    // Starting from the default shows that a refused file leaves the word in force untouched.
    setRecordingAccessWord(kDefaultAccessWord);
    std::string path = dir() + "WORD";
    ::unlink(path.c_str());
    // The path was just cleared, because an ordinary user could not write again to the 0400 file
    // of the second case.
    writeBytes(path, c.contents);
    ::chmod(path.c_str(), c.mode);
    std::string error = loadRecordingAccessWord(path);
    EXPECT_EQ(error.empty(), c.taken) << c.contents << " " << error;
    EXPECT_EQ(recordingAccessWord(), c.taken ? c.word : kDefaultAccessWord) << c.contents;
  }
}

TEST_F(AccessWordFile, MissingFileLinksAndDirectoriesAreRefused) {
  writeBytes(dir() + "REAL", "tajne\n");
  ::chmod((dir() + "REAL").c_str(), 0600);
  // The link points to a file that meets the conditions itself, so the refusal can come only from
  // its being a link.
  ASSERT_EQ(::symlink((dir() + "REAL").c_str(), (dir() + "LINK").c_str()), 0);
  ::mkdir((dir() + "DIR").c_str(), 0700);
  for (const char* name : {"NONE", "LINK", "DIR"}) {
    EXPECT_FALSE(loadRecordingAccessWord(dir() + name).empty()) << name;
    EXPECT_EQ(recordingAccessWord(), kDefaultAccessWord) << name;
  }
}

}  // namespace
}  // namespace merak
