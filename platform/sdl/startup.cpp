// Start-up and shut-down of the SDL platform.
#include "platform/sdl/startup.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// A library that opens a file or a socket while 0, 1 or 2 is closed is handed that number, and
// whatever is later written to stderr would land in it (ALSA's complaints in the X socket).
void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, so fd itself.
    const int opened = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    if (opened < 0) return;
    if (opened != fd) {
      dup2(opened, fd);
      close(opened);
    } else {
      fcntl(fd, F_SETFD, 0);
    }
  }
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool InRuntimeFolder(const char* name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && Exists(std::string(runtime) + "/" + name);
}

// SDL tries Wayland when X11 fails, and libwayland then tells stderr that XDG_RUNTIME_DIR is
// unset; where no compositor can be listening, X11 is the only driver worth asking.
bool WaylandPossible() {
  return std::getenv("WAYLAND_DISPLAY") || std::getenv("WAYLAND_SOCKET") || InRuntimeFolder("wayland-0");
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const auto colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  return false;
}

// Before it finds that no server listens, the PulseAudio client makes ~/.config/pulse and a
// runtime folder (under /tmp when XDG_RUNTIME_DIR is unset). A server is reached through
// PULSE_SERVER, a socket in the runtime folder or the system's, or one the client may start.
bool PulsePossible() {
  return std::getenv("PULSE_SERVER") || InRuntimeFolder("pulse/native") || Exists("/run/pulse/native") ||
         Exists("/var/run/pulse/native") || OnPath("pulseaudio");
}

// SDL asks libdbus for the session bus as it starts, and libdbus, finding no address in the
// environment and no bus socket in the runtime folder, runs dbus-launch, which starts a bus that
// outlives the game. A session's own bus is found where libdbus looks for it; with none there,
// the game's process (and any dialog program it starts) is given an address that reaches no bus,
// so nothing is started, and SDL does without, as it does where libdbus is missing.
void KeepToARunningSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return;
  // libdbus's own test for the runtime folder's bus: a socket of this user's.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    struct stat info {};
    const std::string bus = std::string(runtime) + "/bus";
    if (lstat(bus.c_str(), &info) == 0 && info.st_uid == getuid() && S_ISSOCK(info.st_mode)) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// ALSA writes every failed probe of a missing card to stderr; the game runs silent instead.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Xlib's own handler calls exit(), whose teardown would then wait for ever on the dead
// connection. Nothing can be closed over it, so the process ends at once.
int OnDisplayLost(Display*) {
  static const char kLine[] = "Pipvane: the display went away\n";
  if (write(STDERR_FILENO, kLine, sizeof kLine - 1) < 0) {
    // Nowhere left to say it.
  }
  _exit(1);
}

// A request about a window that is already gone (the notice, destroyed while SDL still had a
// message for it in flight) fails with BadWindow; Xlib's own handler would end the game for it.
XErrorHandler gOtherXErrors = nullptr;
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return gOtherXErrors ? gOtherXErrors(display, error) : 0;
}

bool Unseen(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

void IgnoreGoneWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  gOtherXErrors = XSetErrorHandler(OnXError);
}

int Start(int argc, char** argv) {
  if (gBackends) return 0;
  OpenStandardStreams();
  snd_lib_error_set_handler(QuietAlsa);
  KeepToARunningSessionBus();
  if (!WaylandPossible()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // SDL's other drivers for this system, in its own order; a driver set from outside still wins.
  if (!PulsePossible()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa,sndio,jack,pipewire,dsp");
  const std::string folder = ExecutableFolder(argc > 0 && argv ? argv[0] : nullptr);
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    std::cerr << "Can't change to the game's folder " << folder << ": " << std::strerror(errno) << '\n';
  }

  // Before SDL starts: its own handler passes errors on to the one it found, and puts that one
  // back when it closes the display, when the last requests' errors can still arrive.
  IgnoreGoneWindows();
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
  if (std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnDisplayLost);

  gBackends = new Backends(OpenMixer());
  SetGraphics(&gBackends->graphics);
  SetInput(&gBackends->input);
  SetAudio(&gBackends->audio);
  SetSystem(&gBackends->system);
  // Kept for the ordinary ends, over a live connection: the mixer's thread must stop before the
  // sounds it plays are freed. A lost display never gets here; OnDisplayLost ends it first.
  std::atexit(Shutdown);
  return 0;
}

}  // namespace platform::sdl
