#include "ui/io_error_text.h"

#include "platform/language.h"
#include "ui/messages.h"

namespace merak {

std::string ioErrorText(int code) {
  switch (code) {
    case 0: return "V/V operace uspesne ukoncena";
    case 1: return "Chybne jmeno souboru";
    case 2: return "Soubor nenalezen";
    case 3: return "Stopa k souboru nenalezena";
    case 4: return "Prilis mnoho otevrenych souboru";
    case 5:
    case 12: return "Chybny pristup k souboru";
    case 6: return "Chybne zachazeni se souborem";
    case 15: return "Chybne oznaceni diskove jednotky";
    case 17: return "Nelze prejmenovat na ruznych discich";
    case 100: return "Chyba pri cteni z disku";
    case 101: return "Neni misto na disku, disk zaplneny";
    case 102: return "Soubor neoznacen";
    case 103: return "Soubor neni otevren";
    case 104: return "Soubor neni otevren pro vstup";
    case 105: return "Soubor neni otevren pro vystup";
    case 106: return "Chybny format cisla v textu";
    case 150: return "Zapis na disk je zakazan";
    case 151: return "Nezname V/V zarizeni";
    case 152: return "Zarizeni neni pripraveno";
    case 153: return "Neznamy prikaz pro V/V operaci";
    case 154: return "Chyba kontrolniho souctu sektoru dat";
    case 155: return "Nesouhlasi delka datove struktury na disku";
    case 156: return "Chyba vyhledavani dat";
    case 157: return "Neznamy typ zaznamoveho media";
    case 158: return "Sektor nenalezen";
    case 159: return "Tiskarna nema papir";
    case 160: return "Chyba zapisu na vystupni zarizeni";
    case 161: return "Chyba cteni ze vstupniho zarizeni";
    case 162: return "Chyba technickeho zarizeni";
    default: return "neni specifikovano jako Vstup/vyst. chyba";
  }
}

std::string ioErrorMessage(int code) { return "IO Error " + std::to_string(code) + ": " + plat::tr(ioErrorText(code)); }

namespace {
int gIoErrorsShown = 0;
}  // namespace

void showIoError(int code, uint8_t attribute) {
  ++gIoErrorsShown;
  errorBox(ioErrorMessage(code), attribute);
}

int ioErrorsShown() { return gIoErrorsShown; }

}  // namespace merak
