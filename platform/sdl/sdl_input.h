// Polled input from SDL's event queue: keys by virtual-key code, mouse buttons, pointer, close.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/input.h"

namespace platform::sdl {

// Every query first drains the whole event queue, so no event is lost and each query sees the
// input received up to the moment it is made. Needs SDL's event subsystem, not a window.
class SdlInput final : public IInput {
 public:
  int KeyDown(int key) override;
  int KeyHits(int key) override;
  int MouseDown(int button) override;
  int MouseHits(int button) override;
  int MouseX() override;
  int MouseY() override;
  int CloseRequested() override;

  // Takes in the pending events; the queries call it themselves.
  void Drain();
  // What one event does to the state; Drain feeds it every event it takes.
  void Take(const SDL_Event& event);

 private:
  static constexpr int kKeys = 256;
  static constexpr int kButtons = 8;  // 1 left, 2 right, 3 middle, 4 and 5 the side buttons

  void Press(int key);
  void Release(int key);

  std::array<bool, kKeys> _keyDown{};
  std::array<int, kKeys> _keyHits{};
  // The code each held scancode went down as, so its release matches even if the layout changed.
  std::array<unsigned char, SDL_NUM_SCANCODES> _heldAs{};
  std::array<bool, kButtons> _buttonDown{};
  std::array<int, kButtons> _buttonHits{};
  int _x = 0;
  int _y = 0;
  bool _close = false;
};

}  // namespace platform::sdl
