// The series base name the task dialog stores from what the user types.
#include <gtest/gtest.h>

#include "acquisition/task_parameters_dialog.h"

namespace merak {
namespace {

// The cut is made at the first dot of the last component, so a.b.c gives a. Dots in directory
// names do not count, and a leading dot belongs to the name.
TEST(SeriesFileName, ExtensionOfTheLastComponentIsCut) {
  struct Case {
    const char* typed;
    const char* base;
  };
  const Case cases[] = {
      {"MERENI.DAT", "MERENI"},  {"AUTO", "AUTO"},
      {"AUTO.", "AUTO"},         {"a.b.c", "a"},
      {"../x", "../x"},          {"data.v2/RUN.001", "data.v2/RUN"},
      {"data.v2/RUN", "data.v2/RUN"}, {".hidden", ".hidden"},
      {"dir\\RUN.TXT", "dir\\RUN"},
  };
  for (const Case& c : cases) EXPECT_EQ(seriesBaseName(c.typed), c.base) << c.typed;
}

// Only relative names pass. Two dots are refused as a whole path component but allowed inside a
// name, as in a..b.
TEST(SeriesFileName, NamesTheTaskFileCannotKeepAreRefused) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"AUTO", true},        {"data/RUN", true},  {"a..b", true},  {"", false},
      {"#ADC", false},       {"/etc/x", false},   {"..", false},   {"data/../x", false},
      {"\\x", false},        {"ab\tc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(acceptableSeriesFileName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace merak
