// A stand-in game for the start-up tests: starts the platform, reports, opens the window, quits.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "platform/sdl/startup.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  if (int status = platform::sdl::Start(argc, argv)) return status;
  char cwd[4096];
  std::printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  platform::SetAppTitle("Probe");
  std::printf("window=%d\n", platform::OpenWindow(800, 600, 0, 60, 0));
  platform::Cls();
  platform::Flip();
  return 0;
}
