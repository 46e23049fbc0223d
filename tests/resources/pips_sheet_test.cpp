// The generated sprite sheet, read back through the game's own PNG loader.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png/cell_sheet.h"

namespace {

constexpr int kCell = 64;

class PipsSheet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sheet = platform::LoadCellSheet(std::string(PIPVANE_GAME_DIR) + "/Pips.png", kCell, kCell, 0, 16,
                                    platform::IMAGE_DEFAULT_FLAGS)
                .release();
  }
  static void TearDownTestSuite() {
    delete sheet;
    sheet = nullptr;
  }
  void SetUp() override { ASSERT_NE(sheet, nullptr) << "Pips.png is missing or unreadable"; }

  static std::array<int, 4> Px(int cell, int x, int y) {
    const uint8_t* p = sheet->Cell(cell) + (y * kCell + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static int Alpha(int cell, int x, int y) { return Px(cell, x, y)[3]; }

  // Blobs of mostly opaque pixels, joined side to side; gives each blob's pixel count.
  static std::vector<int> Blobs(int cell) {
    std::vector<int> label(kCell * kCell, -1), sizes;
    for (int start = 0; start < kCell * kCell; ++start) {
      if (label[start] >= 0 || Alpha(cell, start % kCell, start / kCell) < 128) continue;
      sizes.push_back(0);
      std::vector<int> todo{start};
      label[start] = static_cast<int>(sizes.size()) - 1;
      while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        ++sizes.back();
        const int x = at % kCell, y = at / kCell;
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= kCell || n[1] >= kCell) continue;
          const int i = n[1] * kCell + n[0];
          if (label[i] >= 0 || Alpha(cell, n[0], n[1]) < 128) continue;
          label[i] = label[start];
          todo.push_back(i);
        }
      }
    }
    return sizes;
  }

  static platform::CellSheet* sheet;
};

platform::CellSheet* PipsSheet::sheet = nullptr;

TEST_F(PipsSheet, HoldsSixteenCellsOfSixtyFourPixels) {
  EXPECT_EQ(sheet->count, 16);
  EXPECT_EQ(sheet->cellWidth, kCell);
  EXPECT_EQ(sheet->cellHeight, kCell);
}

TEST_F(PipsSheet, PipFacesAreWhiteBlobsOnTransparent) {
  for (int pips = 1; pips <= 6; ++pips) {
    SCOPED_TRACE("face of " + std::to_string(pips));
    const int cell = pips - 1;
    int partial = 0;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        const auto p = Px(cell, x, y);
        if (p[3] == 0) continue;
        // The game tints pips by multiplying, so any grey would darken the tint.
        ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255) << "at " << x << ", " << y;
        // Every pip keeps clear of the cell's edge, where the tile's rim is.
        ASSERT_TRUE(x >= 6 && y >= 6 && x < kCell - 6 && y < kCell - 6) << "at " << x << ", " << y;
        if (p[3] < 255) ++partial;
      }
    EXPECT_GT(partial, 0) << "edges are not smoothed";
    const std::vector<int> blobs = Blobs(cell);
    ASSERT_EQ(static_cast<int>(blobs.size()), pips);
    for (int size : blobs) {
      EXPECT_GT(size, 60) << "a pip too small to read at 48 x 48";
      EXPECT_LT(size, 300);
    }
  }
}

TEST_F(PipsSheet, BackgroundsAreOpaqueAndLightInTheMiddleAndRoundedAtTheCorners) {
  for (int cell = 6; cell <= 10; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    const auto middle = Px(cell, 32, 32);
    EXPECT_EQ(middle[3], 255);
    EXPECT_GE(middle[0], 180);
    EXPECT_EQ(middle[0], middle[1]);
    EXPECT_EQ(middle[1], middle[2]);
  }
  // Outer corners are cut round; corners on a seam are not, since the partner goes on there.
  struct Case {
    int cell;
    bool topLeft, topRight, bottomLeft, bottomRight;  // the corner pixel is opaque
  } const cases[] = {
      {6, false, false, false, false},
      {7, true, true, false, false},   // partner above
      {8, false, true, false, true},   // partner to the right
      {9, false, false, true, true},   // partner below
      {10, true, false, true, false},  // partner to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cell " + std::to_string(c.cell));
    // The pixels just inside the margin along the diagonal.
    EXPECT_EQ(Alpha(c.cell, 4, 4) == 255, c.topLeft);
    EXPECT_EQ(Alpha(c.cell, 59, 4) == 255, c.topRight);
    EXPECT_EQ(Alpha(c.cell, 4, 59) == 255, c.bottomLeft);
    EXPECT_EQ(Alpha(c.cell, 59, 59) == 255, c.bottomRight);
  }
}

TEST_F(PipsSheet, HalvesMeetAlongADarkerSeamAndKeepAGapElsewhere) {
  // Each half's seam edge and, opposite it, its outer edge, walked from one end to the other.
  struct Half {
    int cell;
    int seamX, seamY, outerX, outerY, stepX, stepY;
  } const halves[] = {
      {7, 0, 0, 0, 63, 1, 0},
      {8, 63, 0, 0, 0, 0, 1},
      {9, 0, 63, 0, 0, 1, 0},
      {10, 0, 0, 63, 0, 0, 1},
  };
  for (const Half& h : halves) {
    SCOPED_TRACE("cell " + std::to_string(h.cell));
    const int mid = 32;
    const auto seam = Px(h.cell, h.seamX + h.stepX * mid, h.seamY + h.stepY * mid);
    EXPECT_EQ(seam[3], 255);
    EXPECT_LT(seam[0] + 40, Px(h.cell, 32, 32)[0]) << "no visible seam";
    EXPECT_EQ(Alpha(h.cell, h.outerX + h.stepX * mid, h.outerY + h.stepY * mid), 0) << "no gap to the next tile";
  }
  // Partners laid side by side: their seam edges line up, in outline and in shade.
  auto expectJoined = [](const std::array<int, 4>& a, const std::array<int, 4>& b, int i) {
    EXPECT_EQ(a[3], b[3]) << "at " << i;
    if (a[3] > 0) {
      EXPECT_NEAR(a[0], b[0], 8) << "at " << i;
    }
  };
  for (int i = 0; i < kCell; ++i) {
    expectJoined(Px(8, 63, i), Px(10, 0, i), i);
    expectJoined(Px(9, i, 63), Px(7, i, 0), i);
  }
}

}  // namespace
