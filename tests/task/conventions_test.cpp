// The convention texts are stated once: the README says each in the same words.
#include "task/conventions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace merak::testing {
namespace {

// Runs of blanks and line ends as one blank, and the README's bold key markers dropped.
std::string flattened(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST(Conventions, TheReadmeStatesEveryConventionInTheSameWords) {
  std::ifstream in(std::string(MERAK_SOURCE_DIR) + "/README.md");
  const std::string readme = flattened(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_NE(readme.find("## Conventions"), std::string::npos);
  for (const ConventionText& c : conventionTexts()) {
    EXPECT_EQ(conventionKey(c.topic), c.key);
    EXPECT_NE(readme.find("**" + std::string(c.key) + "**: " + std::string(c.text) + "."), std::string::npos) << c.key;
  }
  EXPECT_NE(std::string(conventionText(Convention::statistics)).find("excess kurtosis"), std::string::npos);
}

}  // namespace
}  // namespace merak::testing
