// The window: shows the text screen or the graphics framebuffer at 4:3, translates keys to
// BIOS codes and plays the loudspeaker's square wave.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/key_translation.h"
#include "platform/keyboard.h"
#include "platform/picture.h"
#include "platform/program_exit.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace plat {
namespace {

// Least time between two presents. presentIfDue skips a call that comes sooner, and nextWakeMs
// keeps the wait at or below this while something is still to be drawn.
constexpr Uint32 kFrameMs = 16;
constexpr Uint32 kBlinkMs = 267;  // about the VGA blink rate
constexpr Uint32 kBlinkForMs = 10000;

PhysicalKey physicalKeyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PhysicalKey::enter;
    case SDLK_ESCAPE: return PhysicalKey::esc;
    case SDLK_BACKSPACE: return PhysicalKey::backspace;
    case SDLK_TAB: return PhysicalKey::tab;
    case SDLK_UP: return PhysicalKey::up;
    case SDLK_DOWN: return PhysicalKey::down;
    case SDLK_LEFT: return PhysicalKey::left;
    case SDLK_RIGHT: return PhysicalKey::right;
    case SDLK_HOME: return PhysicalKey::home;
    case SDLK_END: return PhysicalKey::end;
    case SDLK_PAGEUP: return PhysicalKey::pgUp;
    case SDLK_PAGEDOWN: return PhysicalKey::pgDn;
    case SDLK_INSERT: return PhysicalKey::ins;
    case SDLK_DELETE: return PhysicalKey::del;
    default: break;
  }
  // Needs f1 to f12 to be consecutive in PhysicalKey, as they are in SDL: SDLK_F5 is SDLK_F1 + 4
  // and becomes f1 + 4.
  if (sym >= SDLK_F1 && sym <= SDLK_F12)
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::f1) + (sym - SDLK_F1));
  return PhysicalKey::none;
}

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override { shutdown(); }

  bool open(std::string* error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      *error = std::string("cannot open the window: ") + SDL_GetError();
      return false;
    }
    window_ = SDL_CreateWindow("merak", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!window_ || !renderer_) {
      *error = std::string("cannot open the window: ") + SDL_GetError();
      shutdown();
      return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StartTextInput();
    return true;
  }

  std::string_view name() const override { return "sdl"; }
  bool closed() const override { return closed_; }

  void pump(int timeoutMs) override {
    if (!window_) return;
    presentIfDue();
    SDL_Event ev;
    int wait = nextWakeMs(timeoutMs);
    // A negative wait means no limit and is passed as the largest int. Only the first event is
    // waited for; the loop then empties the queue without blocking.
    bool got = wait == 0 ? SDL_PollEvent(&ev) : SDL_WaitEventTimeout(&ev, wait < 0 ? 0x7FFFFFFF : wait);
    while (got) {
      handle(ev);
      got = SDL_PollEvent(&ev);
    }
    presentIfDue();
  }

  void sound(int hz) override {
    if (hz > 0 && !openAudio()) return;
    // Stored before the device is unpaused, so the first buffer after a silence already has the
    // new tone.
    frequency_.store(hz);
    if (audio_) SDL_PauseAudioDevice(audio_, hz > 0 ? 0 : 1);
  }

  // May run more than once, as the destructor calls it again, so the handles are cleared once
  // released. Audio goes first because its callback uses this object. window_ is cleared last,
  // since its old value still decides whether SDL_Quit runs.
  void shutdown() override {
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (texture_) SDL_DestroyTexture(texture_);
    if (textureOff_) SDL_DestroyTexture(textureOff_);
    textureOff_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    if (window_) SDL_Quit();
    window_ = nullptr;
  }

 private:
  // On for the first 267 ms of every 534: at tick 200 it is on, at tick 300 off.
  bool blinkOn() const { return (SDL_GetTicks() / kBlinkMs) % 2 == 0; }

  // Cells with bit 7 blink in text mode; the cursor blinks when it is shown.
  bool cellsBlink() const {
    if (video().mode != VideoMode::text) return false;
    const Cell* c = textScreen().cells();
    for (int i = 0; i < TextScreen::columns * TextScreen::rows; ++i)
      if (c[i].attr & 0x80) return true;
    return false;
  }

  bool cursorShown() const { return video().mode == VideoMode::text && textScreen().cursorVisible(); }
  // Blinking stops 10 s after the last key or change of the screen, and while the window is
  // in the background, so a program waiting for a key costs no CPU.
  bool blinks() const {
    return (cellsBlinking_ || cursorShown()) && focused_ && SDL_GetTicks() - lastActivity_ < kBlinkForMs;
  }
  // Steady on when nothing blinks, so the cursor stays visible once blinking has stopped.
  bool phase() const { return blinks() ? blinkOn() : true; }

  bool contentChanged() const {
    return textScreen().version() != shownText_ || video().version.load() != shownVideo_ ||
           video().mode != shownMode_;
  }

  bool changed() const {
    return contentChanged() || phase() != shownBlink_ || exposed_;
  }

  // Shortens the caller's timeout to the next moment something must be drawn; a negative result
  // still means no limit. With -1, nothing changed and blinking active at tick 1000, the wait is
  // 267 - 1000 % 267 = 68 ms, the next phase change.
  int nextWakeMs(int timeoutMs) {
    int wake = timeoutMs;
    auto limit = [&](int ms) { wake = wake < 0 ? ms : std::min(wake, ms); };
    if (changed()) limit(static_cast<int>(kFrameMs));
    if (blinks()) limit(static_cast<int>(kBlinkMs - SDL_GetTicks() % kBlinkMs));
    return wake;
  }

  SDL_Texture* upload(SDL_Texture* tex, const Image& img) {
    if (!tex || img.width != texW_ || img.height != texH_) {
      if (tex) SDL_DestroyTexture(tex);
      tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              img.width, img.height);
    }
    // SDL's RGB888 format takes four bytes a pixel, so a row of 640 pixels is 2560 bytes.
    SDL_UpdateTexture(tex, nullptr, img.rgb.data(), img.width * 4);
    return tex;
  }

  // The picture is rendered only when the screen changed; blinking then just swaps the two
  // prepared pictures and draws the cursor on top.
  void rebuildTextures() {
    // The versions are noted before rendering: a change made meanwhile then still differs from
    // them and brings another rebuild.
    shownText_ = textScreen().version();
    shownVideo_ = video().version.load();
    shownMode_ = video().mode;
    cellsBlinking_ = cellsBlink();
    Image on = renderPicture(true, false);
    texture_ = upload(texture_, on);
    if (cellsBlinking_) textureOff_ = upload(textureOff_, renderPicture(false, false));
    texW_ = on.width;
    texH_ = on.height;
  }

  void presentIfDue() {
    if (!changed()) return;
    Uint32 now = SDL_GetTicks();
    // Too soon after the last frame: nothing is marked as shown, so changed() stays true and
    // nextWakeMs brings the loop back within a frame.
    if (now - lastPresent_ < kFrameMs) return;
    lastPresent_ = now;
    if (contentChanged() || !texture_) {
      rebuildTextures();
      // Must come before phase() below, which reads it; otherwise a change after a long idle spell
      // would be drawn as if blinking were still stopped.
      lastActivity_ = now;
    }
    shownBlink_ = phase();
    exposed_ = false;
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // every mode fills a 4:3 monitor
    int dw = w, dh = w * 3 / 4;
    // Full width gives too tall a picture, so the height decides: for 1920 x 1080, dh is first
    // 1440, then 1080 with dw 1440, leaving 240 black pixels on each side.
    if (dh > h) {
      dh = h;
      dw = h * 4 / 3;
    }
    SDL_Rect dst{(w - dw) / 2, (h - dh) / 2, dw, dh};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, (cellsBlinking_ && !shownBlink_) ? textureOff_ : texture_, nullptr, &dst);
    if (shownBlink_ && cursorShown()) drawCursor(dst);
    SDL_RenderPresent(renderer_);
  }

  // Scales the cursor's rectangle from picture pixels to the window; a 720 pixel wide picture
  // shown 1440 wide doubles x and width. The size is kept at 1 or more so a thin cursor does not
  // vanish when the picture is shrunk. Its colour is the foreground of the cell it stands on.
  void drawCursor(const SDL_Rect& dst) {
    auto r = cursorRect();
    if (!r || texW_ == 0 || texH_ == 0) return;
    uint32_t rgb = kStandardPalette[textScreen().get(textScreen().cursorX(), textScreen().cursorY()).attr & 0x0F];
    double sx = static_cast<double>(dst.w) / texW_, sy = static_cast<double>(dst.h) / texH_;
    SDL_Rect c{dst.x + static_cast<int>(r->x * sx), dst.y + static_cast<int>(r->y * sy),
               std::max(1, static_cast<int>(r->width * sx)), std::max(1, static_cast<int>(r->height * sy))};
    SDL_SetRenderDrawColor(renderer_, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    SDL_RenderFillRect(renderer_, &c);
  }

  void handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        // Set before abnormalEnd, so closed() already answers true while the program is ending.
        closed_ = true;
        abnormalEnd();
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
        lastActivity_ = SDL_GetTicks();
        // The window's size or contents may no longer fit what was presented. This forces a new
        // present, which reuses the textures if the screen itself did not change.
        exposed_ = true;
        break;
      case SDL_KEYDOWN:
        lastActivity_ = SDL_GetTicks();
        onKeyDown(ev.key.keysym);
        break;
      case SDL_KEYUP: updateShiftState(); break;
      case SDL_TEXTINPUT: onText(ev.text.text); break;
      default: break;
    }
  }

  // Runs on key release as well as on key press, or a released Shift would still count as held.
  void updateShiftState() {
    SDL_Keymod m = SDL_GetModState();
    keyboard().setShiftState(shiftStateFor(m & KMOD_SHIFT, m & KMOD_CTRL, m & KMOD_LALT));
  }

  void onKeyDown(const SDL_Keysym& k) {
    updateShiftState();
    KeyPress p;
    p.shift = k.mod & KMOD_SHIFT;
    p.ctrl = k.mod & KMOD_CTRL;
    p.alt = k.mod & KMOD_LALT;  // right Alt is AltGr on most European layouts: it types text
    p.key = physicalKeyOf(k.sym);
    if (p.key == PhysicalKey::none) {
      bool letterOrDigit = (k.sym >= SDLK_a && k.sym <= SDLK_z) || (k.sym >= SDLK_0 && k.sym <= SDLK_9);
      // Plain characters are left to onText, which gets them after the keyboard layout was
      // applied. Ctrl or left Alt with a letter or digit is taken here, because onText drops text
      // typed with those held.
      if (!(p.ctrl || p.alt) || !letterOrDigit) return;  // text input brings it
      p.key = PhysicalKey::character;
      p.ch = static_cast<char>(k.sym);
    }
    if (auto ev = biosKeyFor(p)) keyboard().press(*ev);
  }

  void onText(const char* utf8) {
    SDL_Keymod m = SDL_GetModState();
    if (m & (KMOD_CTRL | KMOD_LALT)) return;  // already taken as a key
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
      char32_t u = *p;
      // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9,
      // extra is 1, C3 & 1F is 3, and (3 << 6) | 29 gives E9, which is e acute. The loop also
      // stops at the terminating zero, so a cut sequence is not read past its end.
      int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
      if (extra) u &= (0x3F >> extra);
      ++p;
      for (int i = 0; i < extra && *p; ++i, ++p) u = (u << 6) | (*p & 0x3F);
      if (u == ' ') {
        keyboard().press({' ', scan::space});
        continue;
      }
      int code = u < 0x80 ? static_cast<int>(u) : unicodeToCp437(u);
      if (code <= 0) continue;
      KeyEvent ev = keyForChar(static_cast<char>(code));
      // Sets the byte from the code itself, so codes from 128 up arrive unsigned whatever the sign
      // of char.
      ev.ch = static_cast<uint8_t>(code);
      keyboard().press(ev);
    }
  }

  // Opens the device at the first tone, not at start. A failure is remembered, so later tones stay
  // silent without trying again.
  bool openAudio() {
    if (audio_) return true;
    if (audioFailed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audioFailed_ = true;
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlDisplay::fillAudio;
    want.userdata = this;
    // The final 0 allows no change of format, so SDL converts where needed and fillAudio can count
    // on 16-bit mono. The device opens paused, which lets sampleRate_ be set before the callback
    // needs it.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio_) {
      audioFailed_ = true;
      return false;
    }
    sampleRate_ = have.freq;
    return true;
  }

  // Called on SDL's audio thread. The frequency is read once a buffer, so a new tone starts at a
  // buffer boundary. At 441 Hz and 44100 samples a second the phase moves 0.01 a sample: 50
  // samples high, then 50 low.
  static void fillAudio(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlDisplay*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int n = len / 2;
    int hz = self->frequency_.load();
    for (int i = 0; i < n; ++i) {
      if (hz <= 0) {
        out[i] = 0;
        continue;
      }
      self->phase_ += static_cast<double>(hz) / self->sampleRate_;
      // One subtraction is enough as long as hz does not exceed the sample rate.
      if (self->phase_ >= 1.0) self->phase_ -= 1.0;
      out[i] = self->phase_ < 0.5 ? 4000 : -4000;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* textureOff_ = nullptr;
  // Kept by rebuildTextures, so blinks() need not scan the whole screen at every call.
  bool cellsBlinking_ = false;
  bool focused_ = true;
  Uint32 lastActivity_ = 0;
  int texW_ = 0, texH_ = 0;
  // Start values meant to match no real version, so that the first present builds the textures.
  uint64_t shownText_ = ~0ull, shownVideo_ = ~0ull;
  VideoMode shownMode_ = VideoMode::text;
  bool shownBlink_ = true;
  bool exposed_ = true;
  bool closed_ = false;
  Uint32 lastPresent_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  bool audioFailed_ = false;
  // Atomic because sound() writes it while the audio thread reads it.
  std::atomic<int> frequency_{0};
  int sampleRate_ = 44100;
  // Position within the current period, 0 up to 1. It carries over between buffers so the wave
  // continues without a jump.
  double phase_ = 0;
};

}  // namespace

// Returns null on failure, with the reason in error unless that is null; open() itself needs a
// valid pointer, hence the local string.
std::unique_ptr<Display> makeSdlDisplay(std::string* error) {
  auto d = std::make_unique<SdlDisplay>();
  std::string err;
  if (!d->open(&err)) {
    if (error) *error = err;
    return nullptr;
  }
  return d;
}

}  // namespace plat
