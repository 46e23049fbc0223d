// Turns SDL events into held states, hit counts, the pointer and the close request.
#include "platform/sdl/sdl_input.h"

#include "platform/sdl/key_map.h"

namespace platform::sdl {
namespace {

// SDL numbers the middle button 2 and the right 3; the game counts left, right, middle.
int ButtonNumber(Uint8 sdlButton) {
  // Maps SDL's button numbers to the game's order; e.g. SDL's middle (2) becomes 3, and any other
  // button gives 0, which Take then ignores.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    case SDL_BUTTON_X1: return 4;
    case SDL_BUTTON_X2: return 5;
    default: return 0;
  }
}

// One pass counter shared by every SdlInput; each instance's `_drainedPass` starts at the maximum
// value, so its first query always drains.
uint64_t gPass = 0;

}  // namespace

void NextInputPass() { ++gPass; }

void SdlInput::DrainOncePerPass() {
  if (_drainedPass != gPass) Drain();
}

void SdlInput::Drain() {
  // Marked before draining, so every later query in the same pass answers from the state built
  // here.
  _drainedPass = gPass;
  SDL_PumpEvents();
  SDL_Event events[64];
  int got;
  // Takes the queue in batches of 64 until a call returns none, so a backlog larger than one batch
  // is still fully read.
  while ((got = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < got; ++i) Take(events[i]);
  }
}

void SdlInput::Press(int key) {
  // Codes outside 1..255 are dropped, so they never index past the arrays.
  if (key <= 0 || key >= kKeys) return;
  _keyDown[key] = true;
  // Hits add up per press until KeyHits reads and clears them.
  ++_keyHits[key];
}

void SdlInput::Release(int key) {
  if (key <= 0 || key >= kKeys) return;
  _keyDown[key] = false;
}

void SdlInput::Take(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      if (event.key.repeat) break;  // auto-repeat: the key is already down
      const int key = VirtualKey(event.key.keysym);
      const SDL_Scancode code = event.key.keysym.scancode;
      if (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES) _heldAs[code] = static_cast<unsigned char>(key);
      Press(key);
      if (int generic = GenericModifier(key)) Press(generic);
      break;
    }
    case SDL_KEYUP: {
      const SDL_Scancode code = event.key.keysym.scancode;
      int key = VirtualKey(event.key.keysym);
      // The release uses the code recorded at press, so a key pressed under one layout and
      // released under another still clears.
      if (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES && _heldAs[code]) {
        key = _heldAs[code];
        _heldAs[code] = 0;
      }
      Release(key);
      if (int generic = GenericModifier(key)) {
        // Shift (16) stays down while the other Shift key is.
        const int other = key ^ 1;
        if (!_keyDown[other]) Release(generic);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The pointer moves even for a button that maps to 0.
      _x = event.button.x;
      _y = event.button.y;
      const int button = ButtonNumber(event.button.button);
      if (button <= 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        _buttonDown[button] = true;
        ++_buttonHits[button];
      } else {
        _buttonDown[button] = false;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      _x = event.motion.x;
      _y = event.motion.y;
      break;
    case SDL_QUIT:
      _close = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) _close = true;
      break;
    default:
      break;
  }
}

int SdlInput::KeyDown(int key) {
  DrainOncePerPass();
  return key > 0 && key < kKeys && _keyDown[key] ? 1 : 0;
}

int SdlInput::KeyHits(int key) {
  DrainOncePerPass();
  if (key <= 0 || key >= kKeys) return 0;
  const int hits = _keyHits[key];
  // Reading clears the count, so each press is reported once.
  _keyHits[key] = 0;
  return hits;
}

int SdlInput::MouseDown(int button) {
  DrainOncePerPass();
  return button > 0 && button < kButtons && _buttonDown[button] ? 1 : 0;
}

int SdlInput::MouseHits(int button) {
  DrainOncePerPass();
  if (button <= 0 || button >= kButtons) return 0;
  const int hits = _buttonHits[button];
  _buttonHits[button] = 0;
  return hits;
}

int SdlInput::MouseX() {
  DrainOncePerPass();
  return _x;
}

int SdlInput::MouseY() {
  DrainOncePerPass();
  return _y;
}

int SdlInput::CloseRequested() {
  DrainOncePerPass();
  // A close request is reported once, then forgotten.
  const bool close = _close;
  _close = false;
  return close ? 1 : 0;
}

}  // namespace platform::sdl
