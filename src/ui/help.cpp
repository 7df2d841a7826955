#include "ui/help.h"

#include <algorithm>
#include <array>

#include "platform/graphics/graphics.h"
#include "platform/video.h"
#include "ui/screen.h"

namespace merak {
namespace {

struct HelpState {
  std::vector<HelpTopic> topics;
  bool open = false;
};
HelpState& helpState() {
  static HelpState state;
  return state;
}

struct TopicText {
  HelpTopic topic;
  const char* title;
  std::vector<const char*> lines;
};

const std::vector<TopicText>& topicTexts() {
  static const std::vector<TopicText> texts = {
      {HelpTopic::general, " Napoveda ",
       {"Sipky vybiraji, Enter potvrzuje, Esc se vraci zpet.",
        "Velke pismeno polozky nabidky ji vybere a spusti hned.",
        "Otazky [a/n] berou A (nebo Y) pro ano, N nebo Esc pro ne."}},
      {HelpTopic::mainMenu, " Hlavni nabidka ",
       {"Hlavni nabidka vede ke vsem cinnostem programu:",
        " Disk       cteni a ukladani uloh, adresare, import a export",
        " System     parametry ulohy, trigger, spektrum, histogram,",
        "            protokol, osciloskop, AD prevodnik, digitalni meric",
        " Kanaly     tabulka kanalu: vlozeni, zruseni, kopie, kalibrace",
        " Mereni     start mereni, osciloskop, reset dat, parametry",
        " Grafeditor vsechny merene kanaly v grafech",
        " Analyza    filtry, spektra, statistika, stacionarita,",
        "            histogramy, rainflow a unavova zivotnost",
        " Funkce     generator budicich signalu pro analogove vystupy",
        "",
        "Sipky vlevo/vpravo vybiraji, Enter otevre, velke pismeno",
        "polozky ji otevre hned, Esc ukonci program."}},
      {HelpTopic::menu, " Nabidka ",
       {"Sipky nahoru/dolu vybiraji polozku, Enter ji spusti,",
        "velke pismeno polozky ji spusti hned, Esc se vrati",
        "do predchozi nabidky. Radek dole rika, co polozka dela."}},
      {HelpTopic::form, " Zadavani hodnot ",
       {"Enter potvrdi pole a prejde na dalsi, Tab a Shift-Tab",
        "prechazeji mezi poli. Sipky vlevo/vpravo, Home, End, Del",
        "a Backspace upravuji text; psani vklada znaky.",
        "Prvni Esc vrati puvodni hodnotu pole, druhy dialog opusti.",
        "Hodnota mimo povoleny rozsah se nevezme: radek dole",
        "ukazuje rozsah pole."}},
      {HelpTopic::channelTable, " Tabulka kanalu ",
       {"Seznam merenych (1..32) a budicich (B) kanalu.",
        "Sipky a PgUp/PgDn vybiraji kanal, Home/End skoci na konec,",
        "Enter otevre parametry kanalu, cislice vybere kanal.",
        "Nabidka nahore vklada, rusi a kopiruje kanaly, nastavuje",
        "kalibraci a trigger. Esc se vrati do hlavni nabidky."}},
      {HelpTopic::graphEditor, " Grafeditor ",
       {"Vsechny merene kanaly v grafech nad sebou.",
        "Sipky vlevo/vpravo posunuji kurzor, PgUp/PgDn a sipky",
        "nahoru/dolu stredi, 1..9 vybere kanal.",
        "L_hran, P_hran  leva a prava hranice bloku v kurzoru",
        "Kan, All        jeden kanal nebo vsechny",
        "Norm, Meritko   normovani a meritko os",
        "Info, Data      poznamky a ciselne hodnoty",
        "Graf            graf jednoho kanalu",
        "Vymaz_vidit,    vymazani viditelneho useku",
        "vymaz_Ost       nebo vseho ostatniho",
        "Tisk, Backspace tisk obrazovky, End posun papiru",
        "Esc konec."}},
      {HelpTopic::channelView, " Graf kanalu ",
       {"Jeden kanal v grafu s kurzorem a hodnotami.",
        "Sipky posunuji kurzor, Zoom vybere usek, Norm a All",
        "meni meritko, Info poznamky, Data ciselne hodnoty,",
        "Cejch kalibraci, Filtrace a Spektrum usek zpracuji,",
        "L_hran/P_hran nastavi hranice bloku, Vymaz useky vymazou.",
        "Tisk nebo Backspace tiskne, End posune papir, Esc konec."}},
      {HelpTopic::spectrum, " Spektrum ",
       {"Prumerne spektrum bloku vybraneho kanalu.",
        "Sipky posunuji kurzor po carach spektra.",
        "Zoom vybere pasmo, reDraw prekresli, Norm normuje,",
        "vYhlazeni vyhladi, Amplit., Vykon, vyk.sp.Hustota",
        "prepnou druh spektra, osa_Frekv. a Osa_amplit. meni",
        "osy (linearni, logaritmicka, dB). Tisk tiskne protokol",
        "nebo graf, Backspace tiskne obrazovku, Esc konec."}},
      {HelpTopic::histogram, " Histogram ",
       {"Histogram urovni bloku vybraneho kanalu.",
        "Sipky posunuji kurzor po tridach, Zoom vybere rozsah,",
        "reDraw prekresli, Norm normuje, vYhlazeni vyhladi.",
        "Tisk tiskne protokol, Backspace obrazovku, Esc konec."}},
      {HelpTopic::rainflow, " Rainflow ",
       {"Rainflow pocitani cyklu bloku: matice cyklu, maxima",
        "a minima a amplitudy; z nich unavova zivotnost.",
        "Sipky posunuji kurzor, Tisk tiskne protokol,",
        "Backspace obrazovku, Esc se vrati do nabidky."}},
      {HelpTopic::oscilloscope, " Osciloskop ",
       {"Ziva data merenych kanalu.",
        "Sipky meni casovou zakladnu a kanal, trigger spousti",
        "zobrazeni, mezernik zastavi obraz. Backspace tiskne",
        "obrazovku, Esc konec."}},
      {HelpTopic::generator, " Generator ",
       {"Tvary budicich signalu pro analogove vystupy;",
        "hraji se behem mereni.",
        "Sipky vybiraji kanal a tvar, Enter otevre parametry,",
        "Esc se vrati do hlavni nabidky."}},
      {HelpTopic::browser, " Adresar ",
       {"Soubory a podadresare (/jmeno) aktualniho adresare.",
        "Sipky a PgUp/PgDn vybiraji, Enter otevre adresar nebo",
        "vezme soubor, Esc se vrati bez vyberu."}},
  };
  return texts;
}

// Text mode: a framed window in the middle of the screen.
void showTextHelp(const HelpText& text, unsigned char (*readKey)()) {
  size_t width = text.title.size() + 4;
  for (const std::string& line : text.lines) width = std::max(width, line.size() + 4);
  width = std::min<size_t>(width, kScreenColumns - 2);
  int rows = static_cast<int>(std::min<size_t>(text.lines.size(), kScreenRows - 5));
  int x1 = (kScreenColumns - static_cast<int>(width)) / 2 + 1;
  int y1 = std::max(2, (kScreenRows - rows - 3) / 2 + 1);
  int x2 = x1 + static_cast<int>(width) - 1, y2 = y1 + rows + 1;
  openWindow(x1, y1, x2, y2, attr::info, text.title);
  hideCursor();
  for (int i = 0; i < rows; ++i)
    putText(x1 + 2, y1 + 1 + i, text.lines[static_cast<size_t>(i)].substr(0, width - 4), attr::info);
  putText(x2 - 11, y2, " Esc=zpet ", attr::info);
  while (readKey() != 27) {
  }
  popCursor();
  closeWindow();
}

// Graphics mode: the same window drawn into the picture, which is put back pixel for pixel.
void showGraphicsHelp(const HelpText& text, unsigned char (*readKey)()) {
  plat::Video& v = plat::video();
  std::vector<uint8_t> savedPixels = v.framebuffer.pixels;
  plat::ViewPortType view;
  plat::getViewSettings(view);
  plat::LineSettingsType lineSettings;
  plat::getLineSettings(lineSettings);
  plat::FillSettingsType fill;
  plat::getFillSettings(fill);
  plat::TextSettingsType textSettings;
  plat::getTextSettings(textSettings);
  int colour = plat::getColor(), writeMode = plat::getWriteMode();
  int x = plat::getX(), y = plat::getY();

  plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
  plat::setWriteMode(0);
  plat::setLineStyle(plat::solidLn, 0xFFFF, plat::normWidth);
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::leftText, plat::topText);
  int columns = (plat::getMaxX() + 1) / 8;
  size_t width = text.title.size();
  for (const std::string& line : text.lines) width = std::max(width, line.size());
  width = std::min<size_t>(width, static_cast<size_t>(std::max(4, columns - 4)));
  int lineHeight = 10;
  int boxW = static_cast<int>(width) * 8 + 16;
  int boxH = (static_cast<int>(text.lines.size()) + 3) * lineHeight;
  int x1 = std::max(0, (plat::getMaxX() + 1 - boxW) / 2), y1 = std::max(0, (plat::getMaxY() + 1 - boxH) / 2);
  int white = std::min(15, plat::getMaxColor());
  plat::setFillStyle(plat::solidFill, 0);
  plat::bar(x1, y1, x1 + boxW - 1, y1 + boxH - 1);
  plat::setColor(white);
  plat::rectangle(x1, y1, x1 + boxW - 1, y1 + boxH - 1);
  plat::outTextXY(x1 + 8, y1 + 4, text.title.substr(0, width));
  for (size_t i = 0; i < text.lines.size(); ++i)
    plat::outTextXY(x1 + 8, y1 + 4 + static_cast<int>(i + 1) * lineHeight, text.lines[i].substr(0, width));
  plat::outTextXY(x1 + 8, y1 + 4 + static_cast<int>(text.lines.size() + 1) * lineHeight, "Esc=zpet");
  v.touch();
  while (readKey() != 27) {
  }
  v.framebuffer.pixels = savedPixels;
  v.touch();
  plat::setViewPort(view.x1, view.y1, view.x2, view.y2, view.clip);
  plat::setLineStyle(lineSettings.lineStyle, lineSettings.upattern, lineSettings.thickness);
  plat::setFillStyle(fill.pattern, fill.color);
  plat::setTextStyle(textSettings.font, textSettings.direction, textSettings.charSize);
  plat::setTextJustify(textSettings.horiz, textSettings.vert);
  plat::setColor(colour);
  plat::setWriteMode(writeMode);
  plat::moveTo(x, y);
}

}  // namespace

HelpScope::HelpScope(HelpTopic topic) { helpState().topics.push_back(topic); }
HelpScope::~HelpScope() {
  if (!helpState().topics.empty()) helpState().topics.pop_back();
}

HelpTopic currentHelpTopic() {
  const HelpState& s = helpState();
  return s.topics.empty() ? HelpTopic::general : s.topics.back();
}

HelpText helpText(HelpTopic topic) {
  for (const TopicText& t : topicTexts())
    if (t.topic == topic) return {t.title, {t.lines.begin(), t.lines.end()}};
  return helpText(HelpTopic::general);
}

void showHelp(unsigned char (*readKey)()) {
  HelpState& s = helpState();
  if (s.open) return;
  s.open = true;
  HelpText text = helpText(currentHelpTopic());
  if (plat::video().mode == plat::VideoMode::graphics && plat::graphicsOpen())
    showGraphicsHelp(text, readKey);
  else
    showTextHelp(text, readKey);
  s.open = false;
}

void resetHelpState() { helpState() = HelpState{}; }

}  // namespace merak
