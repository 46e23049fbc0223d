// Polled input from SDL's event queue: keys by virtual-key code, mouse buttons, pointer, close.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/input.h"

namespace platform::sdl {

// Ends a pass of the frame loop for every SdlInput: the next query takes in SDL's queue again.
// The window's present calls it.
void NextInputPass();

// The first query of a pass drains the whole event queue, so no event is lost; the later ones
// answer from the same state, so one pass sees one input. Hits are cleared per query as ever.
// Needs SDL's event subsystem, not a window.
class SdlInput final : public IInput {
 public:
  int KeyDown(int key) override;
  int KeyHits(int key) override;
  int MouseDown(int button) override;
  int MouseHits(int button) override;
  int MouseX() override;
  int MouseY() override;
  int CloseRequested() override;

  // Takes in the pending events; the first query of a pass calls it.
  void Drain();
  // What one event does to the state; Drain feeds it every event it takes. Seen by the next
  // query whenever it comes, also in the middle of a pass.
  void Take(const SDL_Event& event);

 private:
  static constexpr int kKeys = 256;
  static constexpr int kButtons = 8;  // 1 left, 2 right, 3 middle, 4 and 5 the side buttons

  void DrainOncePerPass();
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
  uint64_t _drainedPass = ~uint64_t{0};  // none yet
};

}  // namespace platform::sdl
