/*
 * Pins down the fixed tables the board relies on: the four link angles and their cancelling
 * opposites, a zero step for any other angle, the per-colour tile rules, and the text form of a
 * position pair.
 */
#include "model/angles.h"

#include <gtest/gtest.h>

TEST(Rotation, PartnerStepAndBackReturnsHome) {
  for (int a = 0; a < 4; ++a) {
    int b = Rotation::OppositeOf(a);
    EXPECT_EQ(Rotation::XOffset(a) + Rotation::XOffset(b), 0) << a;
    EXPECT_EQ(Rotation::YOffset(a) + Rotation::YOffset(b), 0) << a;
    EXPECT_EQ(Rotation::OppositeOf(b), a);
  }
}

TEST(Rotation, NoStepOutsideTheFourAngles) {
  for (int a : {Rotation::SingleTile, -2, 4, 7}) {
    EXPECT_EQ(Rotation::XOffset(a), 0) << a;
    EXPECT_EQ(Rotation::YOffset(a), 0) << a;
  }
  EXPECT_EQ(Rotation::IsOrientationVertical(-1), 0);
  EXPECT_EQ(Rotation::IsOrientationHorizontal(-1), -1);
}

// Colour 3, the stone, never matches; only 4 and 5 are transitive; and 4 alone cannot be infected.
TEST(TileTraits, ColourRules) {
  // colour:                        0  1  2  3  4  5
  const int matchable[] = {1, 1, 1, 0, 1, 1};
  const int transitive[] = {0, 0, 0, 0, 1, 1};
  const int infectable[] = {1, 1, 1, 1, 0, 1};
  for (int c = 0; c <= 5; ++c) {
    EXPECT_EQ(TileTraits::IsMatchableColor(c), matchable[c]) << c;
    EXPECT_EQ(TileTraits::IsTransitiveColor(c), transitive[c]) << c;
    EXPECT_EQ(TileTraits::IsInfectableColor(c), infectable[c]) << c;
    EXPECT_EQ(TileTraits::IsInitialInfectableColor(c), infectable[c]) << c;
  }
  EXPECT_EQ(TileTraits::IsEmptyValue(0), 1);
  for (int v = 1; v <= 6; ++v) EXPECT_EQ(TileTraits::IsEmptyValue(v), 0);
}

TEST(TIntPair, TextForm) {
  EXPECT_EQ(TIntPair::Create(0, 0)->ToString(), "(0, 0)");
  EXPECT_EQ(TIntPair::Create(12, -7)->ToString(), "(12, -7)");
}
