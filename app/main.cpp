// The game's entry: the SDL platform's start-up, then the main program.
#include "app/game.h"
#include "platform/sdl/startup.h"

// The arguments go to the platform only to find the executable's folder; the game reads none.
int main(int argc, char** argv) {
  if (int status = platform::sdl::Start(argc, argv)) return status;
  return RunGame();
}
