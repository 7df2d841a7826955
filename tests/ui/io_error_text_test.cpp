/*
 * Checks the texts for I/O error codes, the message that joins code and text, and the box that
 * shows this message until a key is pressed.
 */
#include "ui/io_error_text.h"

#include <string>

#include "platform/scripted_run.h"
#include "toolkit_fixture.h"

namespace merak {
namespace {

TEST(IoErrorText, CodesAndTexts) {
  // Several codes may share a text, as 5 and 12 do. The unlisted codes 7, 163 and -1 get a
  // fallback sentence instead of an empty text.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, "V/V operace uspesne ukoncena"},
      {2, "Soubor nenalezen"},
      {5, "Chybny pristup k souboru"},
      {12, "Chybny pristup k souboru"},
      {101, "Neni misto na disku, disk zaplneny"},
      {106, "Chybny format cisla v textu"},
      {162, "Chyba technickeho zarizeni"},
      {7, "neni specifikovano jako Vstup/vyst. chyba"},
      {163, "neni specifikovano jako Vstup/vyst. chyba"},
      {-1, "neni specifikovano jako Vstup/vyst. chyba"},
  };
  for (const auto& c : cases) EXPECT_EQ(ioErrorText(c.code), c.text) << c.code;
  EXPECT_EQ(ioErrorMessage(152), "IO Error 152: Zarizeni neni pripraveno");
}

using IoErrorBoxTest = testing::ToolkitTest;

TEST_F(IoErrorBoxTest, ShowsTheCodeAndTextInTheGivenAttribute) {
  plat::ScriptedRun run([] {
    showIoError(2, 0x4F);
    return 0;
  });
  // The box waits for a key, so its cells can be read here.
  ASSERT_FALSE(run.ended());
  EXPECT_NE(row(17).find("  IO Error 2: Soubor nenalezen"), std::string::npos);
  EXPECT_EQ(attrAt(40, 17), "4F");
  run.type("{Enter}");
  EXPECT_TRUE(run.ended());
}

}  // namespace
}  // namespace merak
