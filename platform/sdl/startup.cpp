// Start-up and shut-down of the SDL platform.
#include "platform/sdl/startup.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_system.h"
#include "platform/system.h"

namespace platform::sdl {
namespace {

struct Backends {
  SdlGraphics graphics;
  SdlInput input;
  SdlAudio audio;
  SdlSystem system;
  bool mixerOpen;

  explicit Backends(bool mixerOpen) : audio(mixerOpen), system(&graphics, &input), mixerOpen(mixerOpen) {}
};

Backends* gBackends = nullptr;

void Shutdown() {
  if (!gBackends) return;
  SetGraphics(nullptr);
  SetInput(nullptr);
  SetAudio(nullptr);
  SetSystem(nullptr);
  // Sounds and images the game still holds outlive this: they free their memory alone.
  if (gBackends->mixerOpen) CloseMixer();
  delete gBackends;
  gBackends = nullptr;
  SDL_Quit();
}

std::string ExecutableFolder(const char* argv0) {
  if (char* base = SDL_GetBasePath()) {
    std::string folder(base);
    SDL_free(base);
    return folder;
  }
  if (!argv0) return {};
  std::string path(argv0);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Unseen(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

int Start(int argc, char** argv) {
  if (gBackends) return 0;
  const std::string folder = ExecutableFolder(argc > 0 && argv ? argv[0] : nullptr);
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    std::cerr << "Can't change to the game's folder " << folder << ": " << std::strerror(errno) << '\n';
  }

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "No display to open the game's window on: " << SDL_GetError() << '\n';
    return 1;
  }
  // SDL falls back on a driver that draws nowhere when it finds no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (Unseen(driver) || SDL_GetNumVideoDisplays() < 1) {
    std::cerr << "No display to open the game's window on (SDL video driver: " << (driver ? driver : "none")
              << ")\n";
    SDL_Quit();
    return 1;
  }

  gBackends = new Backends(OpenMixer());
  SetGraphics(&gBackends->graphics);
  SetInput(&gBackends->input);
  SetAudio(&gBackends->audio);
  SetSystem(&gBackends->system);
  std::atexit(Shutdown);
  return 0;
}

}  // namespace platform::sdl
