// Match scores, their saturation, and the score table in the debug log.
#include "model/scoring.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace {

// [tiles - 1][combo - 1]
const int kScoreForMove[6][6] = {
    {20, 160, 240, 480, 800, 1200},    {40, 240, 360, 720, 1200, 1800},
    {80, 320, 480, 960, 1600, 2400},   {120, 480, 720, 1440, 2400, 3600},
    {160, 640, 960, 1920, 3200, 4800}, {200, 800, 1200, 2400, 4000, 6000},
};
// It equals kScoreForMove for combos 1 and 2, then doubles with each further combo: 160, 320, 640
// for one tile.
const int kScoreForMovePow2[6][6] = {
    {20, 160, 320, 640, 1280, 2560},    {40, 240, 480, 960, 1920, 3840},
    {80, 320, 640, 1280, 2560, 5120},   {120, 480, 960, 1920, 3840, 7680},
    {160, 640, 1280, 2560, 5120, 10240}, {200, 800, 1600, 3200, 6400, 12800},
};

}  // namespace

// Checks all 36 pairs of 1 to 6 tiles and combos 1 to 6 against both tables.
TEST(Scoring, ScoreTables) {
  for (int tiles = 1; tiles <= 6; ++tiles) {
    for (int combo = 1; combo <= 6; ++combo) {
      EXPECT_EQ(Scoring::ScoreForMove(tiles, combo), kScoreForMove[tiles - 1][combo - 1])
          << tiles << " tiles, combo " << combo;
      EXPECT_EQ(Scoring::ScoreForMovePow2(tiles, combo), kScoreForMovePow2[tiles - 1][combo - 1])
          << tiles << " tiles, combo " << combo;
    }
  }
}

TEST(Scoring, ComboZero) {
  for (int tiles = 0; tiles <= 12; ++tiles) EXPECT_EQ(Scoring::ScoreForMove(tiles, 0), 0) << tiles;
  // The power-of-two variant gives the bare base.
  EXPECT_EQ(Scoring::ScoreForMovePow2(1, 0), 10);
  // 10, 20 and 40 are half of the combo-1 scores 20, 40 and 80.
  EXPECT_EQ(Scoring::ScoreForMovePow2(2, 0), 20);
  EXPECT_EQ(Scoring::ScoreForMovePow2(3, 0), 40);
}

// These are the triangular numbers n(n + 1) / 2, with 0 for a negative n.
TEST(Scoring, Triangulate) {
  const int expected[] = {0, 1, 3, 6, 10, 15};
  for (int n = 0; n <= 5; ++n) EXPECT_EQ(Scoring::Triangulate(n), expected[n]) << n;
  EXPECT_EQ(Scoring::Triangulate(-1), 0);
  // 65535 times 65536 over 2 is 2147450880, still under INT_MAX; 65536 would give 2147516416, so
  // it saturates.
  EXPECT_EQ(Scoring::Triangulate(65535), 2147450880);
  EXPECT_EQ(Scoring::Triangulate(65536), INT_MAX);
}

TEST(Scoring, LargeResultsSaturate) {
  // The last combos below the limit and the first above it.
  EXPECT_EQ(Scoring::ScoreForMove(3, 5181), 2147006400);
  EXPECT_EQ(Scoring::ScoreForMove(3, 5182), INT_MAX);
  EXPECT_EQ(Scoring::ScoreForMovePow2(2, 25), 2013265920);
  EXPECT_EQ(Scoring::ScoreForMovePow2(2, 26), INT_MAX);
  // Inputs far past the limit, and INT_MAX itself, saturate rather than wrap.
  EXPECT_EQ(Scoring::ScoreForMove(1000, 1000), INT_MAX);
  EXPECT_EQ(Scoring::ScoreForMove(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(Scoring::ScoreForMovePow2(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(Scoring::ScoreForMovePow2(0, INT_MAX), INT_MAX);
  EXPECT_EQ(Scoring::Triangulate(INT_MAX), INT_MAX);
  EXPECT_EQ(Scoring::Triangulate(INT_MIN), INT_MAX);
}

// Every pair of these edge values is scored both ways. Results are checked only to be nonnegative
// when both inputs are, and the result of Triangulate is not checked at all.
TEST(Scoring, AnyIntInputIsDefined) {
  // Run under the sanitizer build, this shows no step overflows.
  const int values[] = {INT_MIN, INT_MIN + 1, -100, -1, 0, 1, 2, 3, 100, INT_MAX - 1, INT_MAX};
  for (int tiles : values) {
    for (int combo : values) {
      int a = Scoring::ScoreForMove(tiles, combo);
      int b = Scoring::ScoreForMovePow2(tiles, combo);
      if (tiles >= 0 && combo >= 0) {
        EXPECT_GE(a, 0) << tiles << " " << combo;
        EXPECT_GE(b, 0) << tiles << " " << combo;
      }
    }
    Scoring::Triangulate(tiles);
  }
}

// The log holds combos 1 to 9 for 2 tiles. SC1 lines follow ScoreForMove and SC3 lines follow
// ScoreForMovePow2, as their first six pairs match the second row of each table.
TEST(Scoring, TableInTheDebugLog) {
  fakes::CapturedLog log;
  // The captured log takes the fourth slot; input, audio and random stay empty.
  fakes::Installed installed{nullptr, nullptr, nullptr, &log};
  LogScoringTable();
  const std::vector<std::string> expected = {
      "SC1: 40",   "SC3: 40",   "SC1: 240",  "SC3: 240",   "SC1: 360",  "SC3: 480",
      "SC1: 720",  "SC3: 960",  "SC1: 1200", "SC3: 1920",  "SC1: 1800", "SC3: 3840",
      "SC1: 2520", "SC3: 7680", "SC1: 3360", "SC3: 15360", "SC1: 4320", "SC3: 30720",
  };
  EXPECT_EQ(log.lines, expected);
}
