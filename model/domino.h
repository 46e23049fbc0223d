// Dominoes, the table of the 21 pip pairs, and the dealer.
#pragma once

#include <array>
#include <memory>

#include "model/angles.h"

class TDomino {
 public:
  std::array<int, 2> numbers{0, 0};
  std::array<int, 2> colors{0, 1};
  int length = 2;
  int angle = Rotation::BottomHalf;

  // turn in quarter turns, positive clockwise.
  int Rotate(int turn);
};

using TDominoRef = std::shared_ptr<TDomino>;

// Slots 0 to 20 hold the pairs (x, y) with 1 <= x <= y <= 6; the rest stay empty.
constexpr int PipPairSlots = 28;
extern std::array<TIntPairRef, PipPairSlots> PipPairs;
extern int PipPairCount;

// Start-up of the domino unit; must run before the first deal.
void BuildPipPairs();

class IDominoFactory {
 public:
  virtual ~IDominoFactory() = default;
  virtual TDominoRef CreateDomino() = 0;
};

class TDominoFactory : public IDominoFactory {
 public:
  TDominoRef CreateDomino() override;
};
