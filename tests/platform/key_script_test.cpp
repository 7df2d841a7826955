/*
 * Parses key scripts into steps, which are either key events or waits, and checks that malformed
 * scripts return nothing and leave an error message.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(KeyScript, ParsesCharactersNamedKeysAndWaits) {
  std::string error;
  auto steps = parseKeyScript("aZ{Enter}{esc}{Shift-Tab}{F10}{Alt-K}{Alt-7}{Ctrl-S}{Wait-250}{Space}{LBrace}", &error);
  ASSERT_TRUE(steps) << error;
  // Pairs of character and scan code, with character 0 for keys that type nothing. Ctrl-S gives
  // 'S' - 64 = 19. The wait and the two steps after it are checked separately.
  const KeyEvent expected[] = {{'a', 30}, {'Z', 44}, {13, 28}, {27, 1}, {0, 15}, {0, 68},
                               {0, 37},   {0, 126}, {19, 31}};
  ASSERT_EQ(steps->size(), 12u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_FALSE((*steps)[i].isWait);
    EXPECT_EQ((*steps)[i].key, expected[i]) << i;
  }
  EXPECT_TRUE((*steps)[9].isWait);
  EXPECT_EQ((*steps)[9].waitMs, 250u);
  EXPECT_EQ((*steps)[10].key, (KeyEvent{' ', 57}));
  EXPECT_EQ((*steps)[11].key.ch, '{');
}

TEST(KeyScript, RejectsMalformedScripts) {
  for (const char* bad : {"{Enter", "{F11}", "{Wait-}", "{Wait-x}", "{Alt-}", "{Ctrl-1}", "{}"}) {
    std::string error;
    EXPECT_FALSE(parseKeyScript(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace plat
