/*
 * Implements the position pair, the angle helpers that find where a tile's partner half lies, and
 * the colour tests the board applies. Each test returns 1 or 0 as an int.
 */
#include "model/angles.h"

std::shared_ptr<TIntPair> TIntPair::Create(int x, int y) {
  auto pair = std::make_shared<TIntPair>();
  pair->x = x;
  pair->y = y;
  return pair;
}

std::string TIntPair::ToString() const {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

int Rotation::IsOrientationVertical(int angle) { return angle % 2 == 0 ? 1 : 0; }
int Rotation::IsOrientationHorizontal(int angle) { return angle % 2; }

// A left half's partner is one column to the right and a right half's is one to the left; vertical
// angles and SingleTile give 0.
int Rotation::XOffset(int angle) {
  if (angle == LeftHalf) return 1;
  if (angle == RightHalf) return -1;
  return 0;
}

int Rotation::YOffset(int angle) {
  if (angle == BottomHalf) return -1;
  if (angle == TopHalf) return 1;
  return 0;
}

// Swaps the halves of a piece: 0 and 2 trade places, as do 1 and 3, so LeftHalf becomes RightHalf.
int Rotation::OppositeOf(int angle) { return (angle + 2) % 4; }

int TileTraits::IsEmptyValue(int value) { return value == 0 ? 1 : 0; }
int TileTraits::IsTransitiveColor(int color) { return color == COLOR_INFECTED || color == COLOR_BONUS ? 1 : 0; }
// Colour 3, which the dealer gives to stones, never joins a match.
int TileTraits::IsMatchableColor(int color) { return color != 3 ? 1 : 0; }
// The second test adds nothing: every colour but 4 can be infected, bonus included.
int TileTraits::IsInitialInfectableColor(int color) { return color != COLOR_INFECTED || color == COLOR_BONUS ? 1 : 0; }
int TileTraits::IsInfectableColor(int color) { return color != COLOR_INFECTED ? 1 : 0; }
