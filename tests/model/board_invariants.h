// What every board state must keep, checked by the board's tests and the scripted game.
#pragma once

#include <string>

#include "model/angles.h"
#include "model/board.h"

namespace board_invariants {

// "" while every half points at a partner that points back and _spacesFilled counts the
// tiles; otherwise the first rule found broken.
inline std::string Broken(const TGrid& grid) {
  int occupied = 0;
  for (int x = 0; x < grid._width; ++x)
    for (int y = 0; y < grid._height; ++y) {
      if (grid._values[x][y] == 0) continue;
      ++occupied;
      int a = grid._angles[x][y];
      if (a == Rotation::SingleTile) continue;
      std::string at = TIntPair::Create(x, y)->ToString();
      if (a < 0 || a > 3) return "angle " + std::to_string(a) + " at " + at;
      int px = x + Rotation::XOffset(a), py = y + Rotation::YOffset(a);
      if (!grid.AreCoordinatesInRange(px, py) || grid._values[px][py] == 0 ||
          grid._angles[px][py] != Rotation::OppositeOf(a))
        return "half at " + at + " has lost its partner";
    }
  if (occupied != grid._spacesFilled)
    return "_spacesFilled " + std::to_string(grid._spacesFilled) + " but " +
           std::to_string(occupied) + " tiles";
  return "";
}

}  // namespace board_invariants
