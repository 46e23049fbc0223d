// Windows virtual-key codes for SDL's keys.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The virtual-key code of a key, or 0 for a key without one. Letters and digits follow the
// keyboard layout, as on Windows; a layout without Latin letters falls back on the key's place.
// The left and right Shift, Control and Alt keys get their own codes (160 to 165).
int VirtualKey(const SDL_Keysym& key);

// The generic code that a sided modifier also counts for (160 -> 16 Shift, 162 -> 17 Control,
// 164 -> 18 Alt), or 0.
int GenericModifier(int virtualKey);

}  // namespace platform::sdl
