// Match scores, and the short score table written to the debug log at start-up.
#include "model/scoring.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/debug_log.h"

namespace {

// 128 bits hold every product of 32-bit inputs exactly; results past the int range saturate.
using Wide = __int128;

int ClampToInt(Wide value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

Wide MoveBase(int tiles, int combo) {
  Wide g1 = combo > 1 ? 1 : 0;
  Wide wideTiles = tiles;
  return (wideTiles + std::max(g1, wideTiles - 2)) * 10;
}

}  // namespace

int Scoring::Triangulate(int n) {
  Wide wide = n;
  return ClampToInt(wide * (wide + 1) / 2);
}

int Scoring::ScoreForMove(int tiles, int combo) {
  Wide g2 = combo > 2 ? 1 : 0;
  Wide wideCombo = combo;
  Wide factor = (2 * wideCombo) * (wideCombo - g2);
  return ClampToInt(MoveBase(tiles, combo) * factor);
}

int Scoring::ScoreForMovePow2(int tiles, int combo) {
  Wide base = MoveBase(tiles, combo);
  // The base is 0 only for combos of 1 or less, whose power is finite, so the product is never NaN.
  long long exponent = static_cast<long long>(combo) + (combo > 1 ? 1 : 0);
  double product = static_cast<double>(base) * std::pow(2.0, static_cast<double>(exponent));
  if (product >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (product <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(product);
}

void LogScoringTable() {
  for (int i = 1; i <= 9; ++i) {
    platform::DebugLog("SC1: " + std::to_string(Scoring::ScoreForMove(2, i)));
    platform::DebugLog("SC3: " + std::to_string(Scoring::ScoreForMovePow2(2, i)));
  }
}
