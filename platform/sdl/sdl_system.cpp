// The notice and the clock over SDL.
#include "platform/sdl/sdl_system.h"

#include <SDL.h>

#include <iostream>

#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_notice.h"

namespace platform::sdl {

void SdlSystem::SetAppTitle(const std::string& title) {
  _title = title;
  if (_graphics && _graphics->Window()) SDL_SetWindowTitle(_graphics->Window(), _title.c_str());
}

void SdlSystem::Notify(const std::string& text) {
  SDL_Window* parent = _graphics ? _graphics->Window() : nullptr;
  auto toInput = [this](const SDL_Event& event) {
    if (_input) _input->Take(event);
  };
  if (ShowNotice(_title, text, parent, toInput)) return;
  // SDL's own box has no icon and is kept above the game window only.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, _title.c_str(), text.c_str(), parent) != 0) {
    std::cerr << _title << ": " << text << std::endl;
  }
}

uint32_t SdlSystem::Millisecs() { return static_cast<uint32_t>(MonotonicNanos() / 1000000); }

}  // namespace platform::sdl
