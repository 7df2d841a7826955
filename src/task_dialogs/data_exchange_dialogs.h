// The disk menu's dialogs for bare sample data: the file name asked for, checked and remembered,
// then the export or import of task/data_exchange.h.
#pragma once

#include <string>

namespace merak {

// The data file name remembered for the run, shared by export and import ("" at start).
std::string& rememberedDataFileName();

// The window of the data file dialogs, with its bottom text, for as long as it lives.
class DataFileWindow {
 public:
  explicit DataFileWindow(const std::string& bottom);
  ~DataFileWindow();
  DataFileWindow(const DataFileWindow&) = delete;
  DataFileWindow& operator=(const DataFileWindow&) = delete;
};

// The name field of the data file dialogs; false unless left with Enter.
bool editDataFileName(std::string& text);

// Asks for the name of a file to write (starting from text) and remembers it: false when the
// user left, the name is empty or has wildcards (said in a box), or an existing file is not to
// be replaced.
bool askFileToWrite(std::string& text);

// The disk menu's dialogs. exportData: mode 0 the whole record, 1 the block. importData: mode 0
// import (replace), 1 binary merge, 2 ASCII merge. error 0 on success, -1 when the user left or
// chose nothing, else the I/O result code (already shown).
void exportData(int mode, int& error);
void importData(int mode, int& error);

}  // namespace merak
