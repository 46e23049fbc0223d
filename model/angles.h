// Positions, angles and the rules that a tile's pip and colour values follow.
#pragma once

#include <memory>
#include <string>

class TIntPair {
 public:
  int x = 0;
  int y = 0;

  static std::shared_ptr<TIntPair> Create(int x, int y);
  std::string ToString() const;
};

using TIntPairRef = std::shared_ptr<TIntPair>;

// An angle names which half of its domino a tile is, and so where its partner lies.
// Raising an angle by 1 turns a piece clockwise on screen about its first half.
class Rotation {
 public:
  Rotation() = delete;

  static constexpr int SingleTile = -1;
  static constexpr int TopHalf = 2;
  static constexpr int LeftHalf = 1;
  static constexpr int BottomHalf = 0;
  static constexpr int RightHalf = 3;

  static int IsOrientationVertical(int angle);
  static int IsOrientationHorizontal(int angle);
  static int XOffset(int angle);
  static int YOffset(int angle);
  static int OppositeOf(int angle);
};

class TileTraits {
 public:
  TileTraits() = delete;

  // The colour values the board's rules look for by name.
  static constexpr int COLOR_SINGLE_TILE = 2;  // a half whose partner was removed
  static constexpr int COLOR_INFECTED = 4;
  static constexpr int COLOR_BONUS = 5;  // its removal raises the combo

  static int IsEmptyValue(int value);
  static int IsTransitiveColor(int color);
  static int IsMatchableColor(int color);
  static int IsInitialInfectableColor(int color);
  static int IsInfectableColor(int color);
};
