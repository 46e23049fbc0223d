// Cells resampled once on the CPU for scaled drawing.
#include "platform/sdl/resample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::sdl::ResampleCell;

// Makes w times h copies of one RGBA pixel, with rows packed and no gap, so the stride is w * 4.
std::vector<uint8_t> Solid(int w, int h, std::vector<uint8_t> rgba) {
  std::vector<uint8_t> out;
  for (int i = 0; i < w * h; ++i) out.insert(out.end(), rgba.begin(), rgba.end());
  return out;
}

TEST(ResampleTest, ASolidCellStaysSolidToItsEdgesAtAnySize) {
  const auto cell = Solid(64, 64, {200, 120, 40, 255});
  // 5 by 64 shrinks one way and keeps the other; the edge pixels must not blend with anything
  // outside the cell.
  for (auto [w, h] : {std::pair{48, 48}, std::pair{128, 96}, std::pair{5, 64}}) {
    // The arguments are the source, its width, height and row stride in bytes, the target size,
    // and whether to filter.
    const auto out = ResampleCell(cell.data(), 64, 64, 64 * 4, w, h, true);
    ASSERT_EQ(out.size(), static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ(out[i], 200);
      ASSERT_EQ(out[i + 1], 120);
      ASSERT_EQ(out[i + 2], 40);
      ASSERT_EQ(out[i + 3], 255) << w << "x" << h << " pixel " << i / 4;
    }
  }
}

TEST(ResampleTest, ShrinkingAveragesTheAreaEachPixelCovers) {
  // One row: black, white, white, black, at half width gives two greys of 50 %.
  const std::vector<uint8_t> row = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  const auto out = ResampleCell(row.data(), 4, 1, 16, 2, 1, true);
  ASSERT_EQ(out.size(), 8u);
  // Each target pixel covers two source pixels: (0 + 255) / 2 is 127.5, which comes out as 128.
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[4], 128);
  EXPECT_EQ(out[3], 255);
}

TEST(ResampleTest, TransparentPixelsLeaveNoDarkFringe) {
  // A white pixel beside a transparent black one: the blend is white, half transparent.
  const std::vector<uint8_t> row = {255, 255, 255, 255, 0, 0, 0, 0};
  const auto out = ResampleCell(row.data(), 2, 1, 8, 1, 1, true);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2], 255);
  // The colours are weighted by alpha, so the transparent pixel adds none of its black, while the
  // alphas 255 and 0 average to 128.
  EXPECT_EQ(out[3], 128);
}

TEST(ResampleTest, UnfilteredTakesTheNearestPixelOnly) {
  std::vector<uint8_t> cell;
  // The red values step by 30 from 0 to 210. A blend that took any of two neighbours 30 apart
  // would land between multiples of 30.
  for (int x = 0; x < 8; ++x) cell.insert(cell.end(), {static_cast<uint8_t>(x * 30), 0, 0, 255});
  const auto out = ResampleCell(cell.data(), 8, 1, 32, 6, 1, false);
  ASSERT_EQ(out.size(), 24u);
  for (size_t i = 0; i < out.size(); i += 4) EXPECT_EQ(out[i] % 30, 0) << "pixel " << i / 4;
}

TEST(ResampleTest, NothingForEmptySizes) {
  const auto cell = Solid(4, 4, {1, 2, 3, 4});
  // A zero target width, or a null source, gives an empty result rather than pixels.
  EXPECT_TRUE(ResampleCell(cell.data(), 4, 4, 16, 0, 3, true).empty());
  EXPECT_TRUE(ResampleCell(nullptr, 4, 4, 16, 2, 2, true).empty());
}

}  // namespace
