// The game as main starts it, with the player's life nearly gone, so that the game-over notice
// comes with the first piece dealt after the first placement: seconds instead of a minute.
#include "app/game.h"
#include "platform/sdl/startup.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  if (int status = platform::sdl::Start(argc, argv)) return status;
  StartUnits();
  if (StartGame(platform::Millisecs()) != 0) return 1;
  Player->life = 1;
  while (!RunFrame()) {
  }
  return 0;
}
