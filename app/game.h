// The game shell: the units' start-up, the program's objects, the frame loop and the per-frame update.
#pragma once

#include <cstdint>
#include <memory>

#include "model/board.h"
#include "model/player.h"
#include "view/domino_view.h"
#include "view/grid_view.h"
#include "view/player_view.h"

// The program's objects, made once before the window opens and held for the whole run.
extern std::shared_ptr<TGrid> Grid;
extern std::shared_ptr<TDominoView> DominoView;
extern std::shared_ptr<TGridView> GridView;
extern std::shared_ptr<TPlayer> Player;
extern std::shared_ptr<TPlayerView> PlayerView;

// The one-time start-up of the game's units: the pip pairs, the sound cues, the score table
// to the debug log, in that order. A second call returns at once.
int StartUnits();

// The main program: the units' start-up, a seed from the millisecond clock, then the game
// until Escape is held or the window is asked to close. Returns 0, or 1 when no window opened.
int RunGame();

// RunGame with a fixed seed in place of the clock's reading, so that a game can be replayed.
int RunGameWithSeed(uint32_t seed);

// Everything the main program does before its first frame: seeds the generator, makes and wires
// the objects, deals the first piece into the hand, opens the window. Run StartUnits first.
// Returns 1 when the window could not be opened, else 0.
int StartGame(uint32_t seed);

// One pass of the frame loop: clear, draw, update, present, then the end test.
// Returns 1 when the game should end.
int RunFrame();

int DrawFrame();
int UpdateFrame();
