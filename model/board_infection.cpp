// Infection on the board: planting at random, spreading to neighbours, infecting one cell.
#include "model/angles.h"
#include "model/board.h"
#include "model/sounds.h"
#include "platform/audio.h"
#include "platform/random.h"

int TGrid::InfectRandomTile() {
  for (int tries = 0; tries < 20; ++tries) {
    // Column first, then row: the draws must come in this order for a seed to replay.
    int x = platform::Rand(1, _width) - 1;
    int y = platform::Rand(1, _height) - 1;
    if (!TileTraits::IsEmptyValue(_values[x][y]) &&
        TileTraits::IsInitialInfectableColor(_colors[x][y])) {
      Infect(x, y);
      break;
    }
  }
  return 0;
}

int TGrid::SpreadInfection() {
  for (int x = 0; x < _width; ++x) {
    for (int y = 0; y < _height; ++y) {
      // Infect marks what it infects, so a tile caught in this pass sits it out.
      if (_colors[x][y] != TileTraits::COLOR_INFECTED || _values[x][y] == 0 || _marked[x][y] != MARK_UNMARKED) continue;
      int d0 = platform::Rand(0, 3);
      int d = d0;
      do {
        if (Infect(x + Rotation::XOffset(d), y + Rotation::YOffset(d))) break;
        d = (d + 5) % 4;
      } while (d != d0);
    }
  }
  return 0;
}

int TGrid::Infect(int x, int y) {
  if (!AreCoordinatesInRange(x, y)) return 0;
  if (_colors[x][y] == TileTraits::COLOR_INFECTED) return 0;
  if (TileTraits::IsEmptyValue(_values[x][y])) return 0;
  if (!TileTraits::IsInfectableColor(_colors[x][y])) return 0;
  platform::PlaySound(VirusSound);
  _marked[x][y] = MARK_CHECKED;
  _colors[x][y] = TileTraits::COLOR_INFECTED;
  return 1;
}
