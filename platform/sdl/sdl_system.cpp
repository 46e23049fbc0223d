// The notice and the clock over SDL.
#include "platform/sdl/sdl_system.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_notice.h"

namespace platform::sdl {
namespace {

// Whether any box could be shown: an X display that opens, or a Wayland display's socket.
bool DisplayReachable() {
  if (Display* display = XOpenDisplay(nullptr)) {
    XCloseDisplay(display);
    return true;
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!wayland || !*wayland) return false;
  std::string socket = wayland;
  if (socket[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    socket = std::string(runtime) + "/" + socket;
  }
  struct stat info;
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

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
  // SDL's own box has no icon and is kept above the game window only. Without a window it starts
  // the desktop's dialog program (zenity) first, and takes one that ran for a box shown, even
  // when it could reach no display: with none to be had, the text goes straight to stderr.
  if (parent || DisplayReachable()) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, _title.c_str(), text.c_str(), parent) == 0) return;
  }
  std::cerr << _title << ": " << text << std::endl;
}

uint32_t SdlSystem::Millisecs() { return static_cast<uint32_t>(MonotonicNanos() / 1000000); }

}  // namespace platform::sdl
