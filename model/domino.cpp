// Dominoes, the pip-pair table and the dealer.
#include "model/domino.h"

#include "platform/random.h"

std::array<TIntPairRef, PipPairSlots> PipPairs;
int PipPairCount = 0;

int TDomino::Rotate(int turn) {
  // Wide sum and a floored remainder: a burst of counter-clockwise presses
  // (turn of -5 or less) still lands on 0 to 3, where the sprites are.
  long long sum = static_cast<long long>(angle) + 4 + turn;
  int wrapped = static_cast<int>(sum % 4);
  if (wrapped < 0) wrapped += 4;
  angle = wrapped;
  return 0;
}

void BuildPipPairs() {
  PipPairs = {};
  PipPairCount = 0;
  for (int i = 1; i <= 6; ++i) {
    for (int j = i; j <= 6; ++j) {
      PipPairs[static_cast<size_t>(PipPairCount)] = TIntPair::Create(i, j);
      PipPairCount++;
    }
  }
}

TDominoRef TDominoFactory::CreateDomino() {
  auto domino = std::make_shared<TDomino>();
  for (;;) {
    const TIntPair& pair = *PipPairs[static_cast<size_t>(platform::Rand(0, PipPairCount - 1))];
    domino->numbers[0] = pair.x;
    domino->numbers[1] = pair.y;
    // Doubles get a second chance to be thrown back, which makes each five times rarer.
    if (pair.x != pair.y) break;
    if (platform::Rand(0, 4) == 0) break;
  }
  // Both draws happen for every domino, so a stone overrides a bonus.
  if (platform::Rand(0, 11) == 1) domino->colors[1] = 5;
  if (platform::Rand(0, 10) == 1) domino->colors[1] = 3;
  return domino;
}
