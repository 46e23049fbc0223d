// A stand-in game for the start-up tests: starts the platform, reports, opens the window, asks
// something of a window that is gone (as SDL may of a closed notice), quits. The session bus it
// reports is the address a program it starts would be given.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "platform/sdl/startup.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  if (int status = platform::sdl::Start(argc, argv)) return status;
  char cwd[4096];
  std::printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::printf("session-bus=%s\n", bus ? bus : "(unset)");
  platform::SetAppTitle("Probe");
  std::printf("window=%d\n", platform::OpenWindow(800, 600, 0, 60, 0));
  platform::Cls();
  platform::Flip();
  if (Display* display = XOpenDisplay(nullptr)) {
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("gone-window-survived=1\n");
  }
  return 0;
}
