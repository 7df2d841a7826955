// Directory search in the manner of DOS FindFirst/FindNext.
//
// The pattern is a directory and a DOS mask ("/data/*.CFG", "*.*", "sub/A?.DAT"), matched as
// matchMask does. Plain files (read-only and archive ones too) are always found; hidden files
// (names starting with ".") and directories only when their attribute is asked for. In a
// directory search "." and ".." come first as directories ("..", not at "/"), never hidden.
// Entries come in byte order of their names, so a listing is the same every time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

namespace attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolumeId = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
constexpr uint8_t kAnyFile = 0x3F;
}  // namespace attr

struct SearchRec {
  std::string name;  // without the directory
  uint8_t attr = 0;
  uint64_t size = 0;
  std::time_t modified = 0;
};

class DirSearch {
 public:
  // 0 and the first entry; 18 when nothing matches; 3 for a directory that is not there;
  // 15 for a drive letter; 5 for one that cannot be read.
  int findFirst(std::string_view pattern, uint8_t attributes, SearchRec* rec);
  // 0 and the next entry, or 18 at the end.
  int findNext(SearchRec* rec);
  // The directory searched, ending with "/".
  const std::string& dir() const { return dir_; }

 private:
  std::vector<SearchRec> found_;
  size_t next_ = 0;
  std::string dir_;
};

// All entries at once (the browser's form); the code as findFirst gives it, 18 turned into 0.
int listDirectory(std::string_view pattern, uint8_t attributes, std::vector<SearchRec>* out);

}  // namespace plat
