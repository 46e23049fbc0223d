// The notice window: drawn with the built-in font on a software renderer of its own, so the game
// window's renderer, textures and drawing state are never touched.
#include "platform/sdl/sdl_notice.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/font8x16.h"

namespace platform::sdl {
namespace {

// The information icon, 32 x 32: 'o' rim, 'b' disc, 'w' the letter.
const char* const kIcon[32] = {
    "                                ",
    "           oooooooooo           ",
    "        oooobbbbbbbboooo        ",
    "       oobbbbbbbbbbbbbboo       ",
    "      oobbbbbbbbbbbbbbbboo      ",
    "     obbbbbbbbbbbbbbbbbbbbo     ",
    "    obbbbbbbbbbwwbbbbbbbbbbo    ",
    "   oobbbbbbbbbwwwwbbbbbbbbboo   ",
    "  oobbbbbbbbbwwwwwwbbbbbbbbboo  ",
    "  obbbbbbbbbbwwwwwwbbbbbbbbbbo  ",
    "  obbbbbbbbbbbwwwwbbbbbbbbbbbo  ",
    " oobbbbbbbbbbbbwwbbbbbbbbbbbboo ",
    " obbbbbbbbbbbbbbbbbbbbbbbbbbbbo ",
    " obbbbbbbbbbwwwwwwbbbbbbbbbbbbo ",
    " obbbbbbbbbbwwwwwwbbbbbbbbbbbbo ",
    " obbbbbbbbbbbbwwwwbbbbbbbbbbbbo ",
    " obbbbbbbbbbbbwwwwbbbbbbbbbbbbo ",
    " obbbbbbbbbbbbwwwwbbbbbbbbbbbbo ",
    " obbbbbbbbbbbbwwwwbbbbbbbbbbbbo ",
    " obbbbbbbbbbbbwwwwbbbbbbbbbbbbo ",
    " oobbbbbbbbbbbwwwwbbbbbbbbbbboo ",
    "  obbbbbbbbbbbwwwwbbbbbbbbbbbo  ",
    "  obbbbbbbbbbbwwwwbbbbbbbbbbbo  ",
    "  oobbbbbbbbwwwwwwwwbbbbbbbboo  ",
    "   oobbbbbbbwwwwwwwwbbbbbbboo   ",
    "    obbbbbbbbbbbbbbbbbbbbbbo    ",
    "     obbbbbbbbbbbbbbbbbbbbo     ",
    "      oobbbbbbbbbbbbbbbboo      ",
    "       oobbbbbbbbbbbbbboo       ",
    "        oooobbbbbbbboooo        ",
    "           oooooooooo           ",
    "                                ",
};
constexpr int kIconSize = 32;

constexpr int kMargin = 16;
constexpr int kGap = 16;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;

struct Layout {
  int width, height;
  SDL_Point icon, text;
  SDL_Rect button;
};

Layout LayOut(const std::string& text) {
  const int textWidth = static_cast<int>(text.size()) * kGlyphWidth;
  const int row = std::max(kIconSize, kGlyphHeight);
  Layout l;
  l.width = std::max(kMargin + kIconSize + kGap + textWidth + kMargin, kButtonWidth + 2 * kMargin);
  l.height = kMargin + row + kGap + kButtonHeight + kMargin;
  l.icon = {kMargin, kMargin + (row - kIconSize) / 2};
  l.text = {kMargin + kIconSize + kGap, kMargin + (row - kGlyphHeight) / 2};
  l.button = {(l.width - kButtonWidth) / 2, kMargin + row + kGap, kButtonWidth, kButtonHeight};
  return l;
}

void Text(SDL_Renderer* renderer, const std::string& text, int x, int y) {
  std::vector<SDL_Point> lit;
  for (unsigned char c : text) {
    const uint8_t* rows = FontGlyph(c);
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int b = 0; b < kGlyphWidth; ++b) {
        if (rows[r] & (0x80 >> b)) lit.push_back({x + b, y + r});
      }
    }
    x += kGlyphWidth;
  }
  if (!lit.empty()) SDL_RenderDrawPoints(renderer, lit.data(), static_cast<int>(lit.size()));
}

void Icon(SDL_Renderer* renderer, SDL_Point at) {
  struct Ink { char code; Uint8 r, g, b; };
  for (const Ink ink : {Ink{'o', 16, 52, 120}, Ink{'b', 40, 104, 200}, Ink{'w', 255, 255, 255}}) {
    std::vector<SDL_Point> points;
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        if (kIcon[y][x] == ink.code) points.push_back({at.x + x, at.y + y});
      }
    }
    SDL_SetRenderDrawColor(renderer, ink.r, ink.g, ink.b, 255);
    SDL_RenderDrawPoints(renderer, points.data(), static_cast<int>(points.size()));
  }
}

void Draw(SDL_Renderer* renderer, const Layout& l, const std::string& text, bool pressed) {
  SDL_SetRenderDrawColor(renderer, 232, 232, 232, 255);
  SDL_RenderClear(renderer);
  Icon(renderer, l.icon);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  Text(renderer, text, l.text.x, l.text.y);

  const SDL_Rect& b = l.button;
  const SDL_Rect face{b.x + 1, b.y + 1, b.w - 2, b.h - 2};
  SDL_SetRenderDrawColor(renderer, 96, 96, 96, 255);
  SDL_RenderDrawRect(renderer, &b);
  if (pressed) {
    SDL_SetRenderDrawColor(renderer, 176, 176, 176, 255);
    SDL_RenderFillRect(renderer, &face);
  } else {
    SDL_SetRenderDrawColor(renderer, 210, 210, 210, 255);
    SDL_RenderFillRect(renderer, &face);
    // A light top-left edge makes it stand out; pressed, the face sinks and the label moves with it.
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderDrawLine(renderer, face.x, face.y, face.x + face.w - 1, face.y);
    SDL_RenderDrawLine(renderer, face.x, face.y, face.x, face.y + face.h - 1);
  }
  const int shift = pressed ? 1 : 0;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  Text(renderer, "OK", b.x + (b.w - 2 * kGlyphWidth) / 2 + shift, b.y + (b.h - kGlyphHeight) / 2 + shift);
  SDL_RenderPresent(renderer);
}

// The X window behind an SDL window; none off X11.
struct XWindow {
  Display* display = nullptr;
  Window window = 0;
  explicit operator bool() const { return display != nullptr; }
};

XWindow XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// SDL makes the notice transient for the game window; the window manager also learns that it is
// modal from its state, which it reads when the window is first shown.
void MarkModal(const XWindow& w) {
  const Atom state = XInternAtom(w.display, "_NET_WM_STATE", False);
  const Atom modal = XInternAtom(w.display, "_NET_WM_STATE_MODAL", False);
  XChangeProperty(w.display, w.window, state, XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&modal), 1);
}

bool Mapped(const XWindow& w) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(w.display, w.window, &attributes) && attributes.map_state != IsUnmapped;
}

bool HasAbove(const XWindow& w) {
  const Atom above = XInternAtom(w.display, "_NET_WM_STATE_ABOVE", False);
  Atom type;
  int format;
  unsigned long count, left;
  unsigned char* data = nullptr;
  bool has = false;
  if (XGetWindowProperty(w.display, w.window, XInternAtom(w.display, "_NET_WM_STATE", False), 0, 64, False,
                         XA_ATOM, &type, &format, &count, &left, &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      has = std::find(atoms, atoms + count, above) != atoms + count;
    }
    XFree(data);
  }
  return has;
}

// Asks the window manager to keep a mapped window above the others, or no longer.
void AskAbove(const XWindow& w, bool above) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(w.display, w.window, &attributes)) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w.window;
  event.xclient.message_type = XInternAtom(w.display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = above ? 1 : 0;  // add, remove
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(w.display, "_NET_WM_STATE_ABOVE", False));
  event.xclient.data.l[3] = 1;  // asked by the application itself
  XSendEvent(w.display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(w.display);
}

// A hint set for as long as the notice is up, then back as it was.
class ScopedHint {
 public:
  ScopedHint(const char* name, const char* value) : _name(name) {
    const char* old = SDL_GetHint(name);
    _had = old != nullptr;
    if (old) _old = old;
    SDL_SetHint(name, value);
  }
  ~ScopedHint() {
    if (_had) {
      SDL_SetHint(_name, _old.c_str());
    } else {
      SDL_ResetHint(_name);
    }
  }
  ScopedHint(const ScopedHint&) = delete;
  ScopedHint& operator=(const ScopedHint&) = delete;

 private:
  const char* _name;
  bool _had;
  std::string _old;
};

constexpr SDL_Keycode kDismissKeys[] = {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE};

bool IsDismissKey(SDL_Keycode key) {
  return std::find(std::begin(kDismissKeys), std::end(kDismissKeys), key) != std::end(kDismissKeys);
}

// The keyboard as the X server has it, for the dismissing keys; elsewhere SDL's view.
NoticeControl::KeyProbe KeyboardOf(const XWindow& w) {
  if (!w) {
    return [](SDL_Keycode key) { return SDL_GetKeyboardState(nullptr)[SDL_GetScancodeFromKey(key)] != 0; };
  }
  Display* display = w.display;
  return [display](SDL_Keycode key) {
    const KeySym sym = key == SDLK_RETURN ? XK_Return : key == SDLK_KP_ENTER ? XK_KP_Enter : XK_Escape;
    const KeyCode code = XKeysymToKeycode(display, sym);
    char keys[32];
    XQueryKeymap(display, keys);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
  };
}

}  // namespace

NoticeControl::NoticeControl(Uint32 noticeId, Uint32 gameId, SDL_Rect button, KeyProbe held)
    : _held(std::move(held)), _noticeId(noticeId), _gameId(gameId), _button(button) {
  for (SDL_Keycode key : kDismissKeys) {
    if (_held && _held(key)) _heldBefore.push_back(key);
  }
}

void NoticeControl::ForgetReleased() {
  _heldBefore.erase(std::remove_if(_heldBefore.begin(), _heldBefore.end(),
                                   [&](SDL_Keycode key) { return !(_held && _held(key)); }),
                    _heldBefore.end());
}

bool NoticeControl::OverButton(int x, int y) const {
  const SDL_Point p{x, y};
  return SDL_PointInRect(&p, &_button) == SDL_TRUE;
}

NoticeControl::Outcome NoticeControl::TakeWindowEvent(const SDL_Event& event) {
  Outcome out;
  if (event.window.windowID != _noticeId) {
    out.forward = true;
    out.dismiss = event.window.windowID == _gameId && event.window.event == SDL_WINDOWEVENT_CLOSE;
    return out;
  }
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:  // closed from its title bar: as good as OK
      out.dismiss = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      out.redraw = _hover;
      _hover = false;
      break;
    default:
      out.redraw = true;
      break;
  }
  return out;
}

NoticeControl::Outcome NoticeControl::Take(SDL_Event& event) {
  Outcome out;
  const bool before = Pressed();
  switch (event.type) {
    case SDL_QUIT:
      out.forward = out.dismiss = true;
      break;
    case SDL_WINDOWEVENT:
      out = TakeWindowEvent(event);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const bool heldBefore = std::find(_heldBefore.begin(), _heldBefore.end(), key) != _heldBefore.end();
      if (!event.key.repeat && !heldBefore && _armedKey == SDL_SCANCODE_UNKNOWN && IsDismissKey(key)) {
        _armedKey = event.key.keysym.scancode;
      }
      break;
    }
    case SDL_KEYUP:
      out.forward = true;
      // Only a release the keyboard confirms ends the hold.
      ForgetReleased();
      if (_armedKey != SDL_SCANCODE_UNKNOWN && event.key.keysym.scancode == _armedKey) {
        _armedKey = SDL_SCANCODE_UNKNOWN;
        out.dismiss = true;
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.windowID == _noticeId) {
        _hover = OverButton(event.motion.x, event.motion.y);
      } else {
        out.forward = true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID == _noticeId && event.button.button == SDL_BUTTON_LEFT) {
        _hover = OverButton(event.button.x, event.button.y);
        _mouseArmed = _hover;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      out.forward = true;
      if (event.button.windowID == _noticeId) {
        if (event.button.button == SDL_BUTTON_LEFT) {
          _hover = OverButton(event.button.x, event.button.y);
          out.dismiss = _mouseArmed && _hover;
          _mouseArmed = false;
        }
        // The game reads the pointer in its own window's pixels.
        event.button.windowID = _gameId;
        event.button.x += _offsetX;
        event.button.y += _offsetY;
      }
      break;
    case SDL_SYSWMEVENT:
      // On only while the notice is up, for a release SDL dropped: it counted the key up already.
      if (!_heldBefore.empty()) ForgetReleased();
      break;
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      break;
    default:
      out.forward = true;
      break;
  }
  out.redraw = out.redraw || Pressed() != before;
  return out;
}

bool ShowNotice(const std::string& title, const std::string& text, SDL_Window* game, const EventSink& sink) {
  // Starting the video here would leave it running behind the caller's back.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const Layout layout = LayOut(text);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (game) {
    int gx, gy, gw, gh;
    SDL_GetWindowPosition(game, &gx, &gy);
    SDL_GetWindowSize(game, &gw, &gh);
    x = gx + (gw - layout.width) / 2;
    y = gy + (gh - layout.height) / 2;
  }
  // Straight to the window, not through OpenGL: a box this small needs no GPU, and the game's
  // context stays current and untouched.
  const ScopedHint noGl(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL drops a click that gives a window the focus; on OK, after the player had clicked another
  // program, it is the one click that counts.
  const ScopedHint clickThrough(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, layout.width, layout.height,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    SDL_DestroyWindow(window);
    return false;
  }

  // What is queued happened before the notice came: all of it belongs to the game.
  SDL_Event event;
  SDL_PumpEvents();
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (sink) sink(event);
  }

  const XWindow noticeX = XWindowOf(window);
  const XWindow gameX = XWindowOf(game);
  if (game) {
    SDL_SetWindowModalFor(window, game);
    if (noticeX) MarkModal(noticeX);
  }
  // Fluxbox drops the above state a window transient for another had before it was mapped: the
  // notice asks again once it is on the screen. Fluxbox then lifts the game window with it, into
  // the same layer, where it must not stay once the notice is gone.
  const bool gameWasAbove = gameX && HasAbove(gameX);
  bool askedAbove = false;
  const Uint8 windowSystemEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  const Uint32 noticeId = SDL_GetWindowID(window);
  NoticeControl control(noticeId, game ? SDL_GetWindowID(game) : 0, layout.button, KeyboardOf(noticeX));
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  Draw(renderer, layout, text, false);

  bool done = false;
  while (!done) {
    // The timeout bounds the wait for a quit signal that arrives between two events.
    if (!SDL_WaitEventTimeout(&event, 100)) continue;
    bool redraw = false;
    do {
      // Shown or exposed: the window manager may have mapped it by now.
      if (noticeX && !askedAbove && event.type == SDL_WINDOWEVENT && event.window.windowID == noticeId &&
          (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_EXPOSED) &&
          Mapped(noticeX)) {
        AskAbove(noticeX, true);
        askedAbove = true;
      }
      if (game) {
        int nx, ny, gx, gy;
        SDL_GetWindowPosition(window, &nx, &ny);
        SDL_GetWindowPosition(game, &gx, &gy);
        control.SetOffset(nx - gx, ny - gy);
      }
      const NoticeControl::Outcome out = control.Take(event);
      if (out.forward && sink) sink(event);
      redraw = redraw || out.redraw;
      done = out.dismiss;
    } while (!done && SDL_PollEvent(&event));
    if (redraw && !done) Draw(renderer, layout, text, control.Pressed());
  }
  // Turning them off again also drops those still queued.
  SDL_EventState(SDL_SYSWMEVENT, windowSystemEvents);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  // Sent after the notice's request, so the window manager handles this one last.
  if (askedAbove && gameX && !gameWasAbove) AskAbove(gameX, false);
  return true;
}

}  // namespace platform::sdl
