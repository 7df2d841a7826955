// merak: the command line, the platform choice, then the program.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/character_chart.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_script.h"
#include "platform/language.h"
#include "platform/program_exit.h"
#include "platform/scripted_run.h"
#include "platform/timer_tick.h"
#include "shell/program.h"
#include "task/task.h"
#include "platform/dos/devices.h"
#include "platform/graphics/graphics.h"
#include "acquisition/card_options.h"
#include "cli/subcommands.h"
#include "shell/keyboard_recording.h"
#include "ui/io_error_text.h"
#include "ui/messages.h"

namespace {

// Adjacent literals join into one string, so each line carries its own \n. It goes out through
// fputs, not as a printf format, so a percent sign needs no doubling. Defaults are repeated here
// by hand: a change to one in CommandLine or kOptions has to be made here too.
const char* const kUsage =
    "Usage: merak [OPTION]... [TASK|kRuNtAvE] [0|1|2] [KEYBOARD-FILE] [ACCESS-WORD]\n"
    "  or:  merak eval|export|plot|info [OPTION]... TASK...  (see merak COMMAND --help)\n"
    "A measurement workstation: converter cards, excitation, filters, spectra, statistics,\n"
    "histograms, rainflow counting and fatigue life.\n"
    "\n"
    "Positional parameters:\n"
    "  TASK           the task to read at start (kRuNtAvE: start with a new task)\n"
    "  0|1|2          keyboard mode: 0 normal, 1 record keys, 2 play recorded keys back\n"
    "  KEYBOARD-FILE  the recording (default KEYBOARD.DEM)\n"
    "  ACCESS-WORD    the word that allows recording\n"
    "\n"
    "Options:\n"
    "  --display NAME   sdl (a window), tty (this terminal), headless (no output) or auto\n"
    "                   (default: the window when a graphical display is available, else\n"
    "                   the terminal)\n"
    "  --keys KEYS      type KEYS, in virtual time (implies --virtual-time)\n"
    "  --dump OUT       with --keys: when the keys are used up and the program waits for a\n"
    "                   key, write OUT.txt (the text screen) and OUT.png (the picture), end\n"
    "                   With --keys the exit status is 3 when the keys ended on an error box,\n"
    "                   4 when an I/O error (a failed save, read or export) was shown on the\n"
    "                   way, else 0\n"
    "  --virtual-time   run on the virtual clock (nothing waits in real time)\n"
    "  --charset        show the character and colour chart of the display, Esc ends\n"
    "  --pool-mib N     size of the sample memory in MiB (1..2048, default 64)\n"
    "  --lpt1 TARGET    where printer LPT1 (PRN) goes: a file (appended to) or '|COMMAND',\n"
    "                   run without a shell with each job on its input (default: LPT1.PRN\n"
    "                   in the current directory); --lpt2, --lpt3 likewise\n"
    "  --com1 TARGET    the serial port COM1 (AUX): a device or file that exists, or\n"
    "                   '|COMMAND' (default /dev/ttyS0); --com2 likewise (/dev/ttyS1)\n"
    "  --adapter NAME   the graphics adapter to emulate: cga (640 x 200), ega (640 x 350),\n"
    "                   vga (640 x 480) or herc (720 x 348); default: the display's (vga)\n"
    "  --card-sim SPEC  a simulated converter card: TYPE[@BASE][/silent|/ff][:SIGNAL,...],\n"
    "                   TYPE a card identifier (PCL_812, ADAB, ...), BASE hexadecimal\n"
    "                   (default 220, printer-port cards 378), /silent a card that never\n"
    "                   ends a conversion, /ff one whose data reads 0xFF; SIGNAL per input\n"
    "                   from 0: LEVEL, sine:A@HZ[+LEVEL], square:A@HZ[+LEVEL],\n"
    "                   noise:A[+LEVEL], da:K or xda:K (loop-back of an output)\n"
    "  --card-audio [DEVICE]  a sound card or USB audio interface as the converter: DEVICE\n"
    "                   a capture device as the system names it (default: the system's\n"
    "                   default device); a channel's input number is the device input\n"
    "  --card-ports BASES  the real I/O ports (x86, needs CAP_SYS_RAWIO, not root): only\n"
    "                   the listed hexadecimal card bases may be opened, e.g. 220,378\n"
    "                   (default: no card; the converter emulates its signals)\n"
    "  --access-word WORD  the word that allows keyboard recording (default tilvomek)\n"
    "  --access-word-file FILE  read that word from FILE, which must be yours and\n"
    "                   readable by nobody else\n"
    "  --lang en|cs     the language of the screens and protocols (default: English when\n"
    "                   LC_ALL, LC_MESSAGES or LANG names it, else Czech)\n"
    // further options' help lines above this one
    "  --help           show this help and end\n"
    "  --version        show the version and end\n"
    "\n";

// Numbered from 1000 so that no id can equal a character code such as the '?' getopt_long returns
// for a bad option. kLpt1 to kCom2 must stay adjacent and in this order, because the parser
// subtracts kLpt1 to index its port names.
enum OptionId {
  kDisplay = 1000,
  kKeys,
  kDump,
  kVirtualTime,
  kCharset,
  kHelp,
  kVersion,
  kPoolMib,
  kLpt1,
  kLpt2,
  kLpt3,
  kCom1,
  kCom2,
  kAdapter,
  kCardSim,
  kCardPorts,
  kCardAudio,
  kAccessWord,
  kAccessWordFile,
  kLang,
  // further option ids above this line
};

// With a null flag pointer getopt_long returns the id in the last column. It also accepts
// unambiguous abbreviations, so a new name can break a short form that worked: --di means
// --display until a second name begins that way. The all-zero entry ends the table and must stay
// last.
const option kOptions[] = {
    {"display", required_argument, nullptr, kDisplay},
    {"keys", required_argument, nullptr, kKeys},
    {"dump", required_argument, nullptr, kDump},
    {"virtual-time", no_argument, nullptr, kVirtualTime},
    {"charset", no_argument, nullptr, kCharset},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"pool-mib", required_argument, nullptr, kPoolMib},
    {"lpt1", required_argument, nullptr, kLpt1},
    {"lpt2", required_argument, nullptr, kLpt2},
    {"lpt3", required_argument, nullptr, kLpt3},
    {"com1", required_argument, nullptr, kCom1},
    {"com2", required_argument, nullptr, kCom2},
    {"adapter", required_argument, nullptr, kAdapter},
    {"card-sim", required_argument, nullptr, kCardSim},
    {"card-ports", required_argument, nullptr, kCardPorts},
    {"card-audio", optional_argument, nullptr, kCardAudio},
    {"access-word", required_argument, nullptr, kAccessWord},
    {"access-word-file", required_argument, nullptr, kAccessWordFile},
    {"lang", required_argument, nullptr, kLang},
    // further options above this line
    {nullptr, 0, nullptr, 0},
};

// What main still needs once parsing is over. Options for devices, cards, the adapter, the sample
// memory and the access word are not kept here; they are handed on while the parser runs.
struct CommandLine {
  std::string display = "auto";
  // Tells an explicit --display auto from the default, since --keys replaces only the default with
  // headless.
  bool displayGiven = false;
  // Kept apart from the text so that an empty --keys value still counts as a scripted run.
  bool haveKeys = false;
  std::string keys;
  std::string dump;
  bool virtualTime = false;
  bool charset = false;
  std::vector<std::string> positional;
  // The environment decides first; --lang overwrites this value during parsing.
  plat::Language language = plat::languageFromEnvironment();
};

// Exit status 2 means a wrong command line, apart from 1 for a display that fails and 3 or 4 from
// a key script. Callers rely on it not returning: they go on to use parsed values without a
// further check.
[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "merak: %s\nTry 'merak --help' for more information.\n", message.c_str());
  std::exit(2);
}

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine cl;
  // Silences getopt's own messages, so that errors are worded by usageError.
  opterr = 0;
  int c;
  // The leading + ends option parsing at the first plain word. In "merak --lang en TASK --charset"
  // both TASK and --charset become positional parameters, so options have to come before the task.
  while ((c = getopt_long(argc, argv, "+", kOptions, nullptr)) != -1) {
    switch (c) {
      case kDisplay:
        cl.display = optarg;
        cl.displayGiven = true;
        break;
      case kKeys:
        cl.haveKeys = true;
        cl.keys = optarg;
        break;
      case kDump: cl.dump = optarg; break;
      case kVirtualTime: cl.virtualTime = true; break;
      case kCharset: cl.charset = true; break;
      // Takes effect at once, in command-line order: an unknown option before --help ends with
      // status 2, one after it is never looked at.
      case kHelp:
        std::fputs(kUsage, stdout);
        std::fputs(plat::kKeyScriptHelp, stdout);
        std::exit(0);
      case kVersion:
        std::printf("merak %s\n", MERAK_VERSION);
        std::exit(0);
      case kPoolMib:
        if (!merak::setPoolMiB(optarg)) usageError("--pool-mib needs a whole number of MiB from 1 to 2048");
        break;
      case kLpt1:
      case kLpt2:
      case kLpt3:
      case kCom1:
      case kCom2: {
        static const char* const kPorts[] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"};
        // The id gives the index: kCom1 is 1011 and kLpt1 is 1008, so --com1 picks entry 3, COM1.
        // An empty string returned means success, as in the card cases below.
        std::string error = plat::setDeviceTarget(kPorts[c - kLpt1], optarg);
        if (!error.empty()) usageError(error);
        break;
      }
      case kAdapter: {
        plat::Adapter adapter;
        if (!plat::parseAdapterName(optarg, &adapter)) usageError("--adapter needs cga, ega, vga or herc");
        plat::setEmulatedAdapter(adapter);
        break;
      }
      case kCardSim:
      case kCardPorts: {
        std::string error = c == kCardSim ? merak::attachSimulatedCard(optarg) : merak::useCardPorts(optarg);
        if (!error.empty()) usageError(error);
        break;
      }
      case kCardAudio: {
        // "--card-audio NAME" as well as "--card-audio=NAME": a following word is the device
        // only when it names one, so a task path after the option stays a task path.
        std::string device = optarg ? optarg : "";
        // optarg is set only by the = form. Otherwise the next word is tested, and taking it
        // advances optind so that getopt_long resumes behind it and it does not turn up again as
        // the task.
        if (!optarg && optind < argc && argv[optind][0] != '-' && merak::isAudioCaptureDevice(argv[optind]))
          device = argv[optind++];
        std::string error = merak::chooseCommandLineAudio(device);
        if (!error.empty()) usageError(error);
        break;
      }
      case kAccessWord: merak::setRecordingAccessWord(optarg); break;
      case kAccessWordFile:
        if (std::string error = merak::loadRecordingAccessWord(optarg); !error.empty())
          usageError("--access-word-file: " + error);
        break;
      case kLang:
        if (!plat::parseLanguage(optarg, &cl.language)) usageError("--lang needs en or cs");
        break;
      // further option cases above this line
      case ':': usageError(std::string("option '") + argv[optind - 1] + "' needs a value");
      default: usageError(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  // optind now stands at the first word that is not an option; the order of the words is kept
  // because their meaning depends on position.
  for (int i = optind; i < argc; ++i) cl.positional.emplace_back(argv[i]);
  // Checked after the loop so that --dump may come before --keys.
  if (!cl.dump.empty() && !cl.haveKeys) usageError("--dump needs --keys");
  return cl;
}

// The exit status of a --keys run: a script must be able to tell that it failed.
int scriptEndCode() {
  // An error box still open outranks I/O errors shown earlier, so a run with both ends with 3.
  if (merak::errorBoxRecord().waiting) return 3;
  if (merak::ioErrorsShown() > 0) return 4;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before option parsing and on the first word only: "merak --lang en plot" takes plot as
  // a task name. The shifted arguments make the subcommand's name its argv[0].
  if (argc > 1 && merak::cli::isSubcommand(argv[1])) return merak::cli::runSubcommand(argc - 1, argv + 1);
  CommandLine cl = parseCommandLine(argc, argv);
  // Not fatal: the program goes on after the message.
  if (!plat::setLanguage(cl.language))
    std::fprintf(stderr, "merak: no English message catalogue beside the program; Czech it is\n");

  // Declared outside the if because setInputFeeder gets a bare pointer; the feeder has to live
  // until the program has run.
  std::unique_ptr<plat::KeyScriptFeeder> feeder;
  if (cl.haveKeys) {
    std::string error;
    auto steps = plat::parseKeyScript(cl.keys, &error);
    if (!steps) usageError("--keys: " + error);
    if (!cl.displayGiven) cl.display = "headless";
    cl.virtualTime = true;
    // scriptEndCode is handed over as a function, so it can be evaluated when the keys run out and
    // not now, before anything has happened.
    feeder = std::make_unique<plat::KeyScriptFeeder>(std::move(*steps), cl.dump, scriptEndCode);
    plat::setInputFeeder(feeder.get());
  }
  if (cl.virtualTime) plat::useVirtualClock();
  // The note concerns real-time ticks, so it is left out on the virtual clock and for the
  // character chart.
  if (!cl.virtualTime && !cl.charset) {
    // Without real-time scheduling the tick may come late under load: say so once, at start.
    if (std::string note = plat::tickTimingNote(); !note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  }

  std::string error = plat::selectDisplay(cl.display);
  if (!error.empty()) {
    std::fprintf(stderr, "merak: %s\n", error.c_str());
    return 1;
  }

  // The chart replaces the whole program; positional parameters are then ignored.
  int code = cl.charset ? plat::runCharacterChart() : merak::runProgram(cl.positional);
  // A failure status from the run itself is kept; the script's 3 or 4 replaces only a 0.
  if (cl.haveKeys && code == 0) code = scriptEndCode();
  plat::exitProgram(code);
}
