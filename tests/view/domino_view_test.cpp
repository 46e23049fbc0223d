// The domino drawer: tints, sheet cells, the partner half's place, the one load of the sheet.
#include "view/domino_view.h"

#include "tests/view/recorded_frame.h"

namespace {

// Each test gets a new drawer, but the pip sheet in PipsImage is shared by every drawer.
class DominoViewTest : public RecordedFrame {
 protected:
  std::shared_ptr<TDominoView> drawer = std::make_shared<TDominoView>();
};

// Only numbers, colours and angle are set; length keeps TDomino's default.
TDomino Piece(int first, int second, int angle, int colorFirst = 0, int colorSecond = 1) {
  TDomino d;
  d.numbers = {first, second};
  d.colors = {colorFirst, colorSecond};
  d.angle = angle;
  return d;
}

// For pip value 6, background cell 6 comes from angle -1 and pip cell 5 from the value minus 1.
// For pip value 1, whose tint is white, only one white set appears between the two images.
TEST_F(DominoViewTest, DrawPartTintsBackgroundThenPipAndLeavesThePipTint) {
  TDominoView::DrawPart(96, 144, 6, -1, 2);
  EXPECT_EQ(Take(), (Calls{"color 64 64 50", "image 6 96 144", "color 255 255 255",
                           "color 200 200 255", "image 5 96 144"}));
  TDominoView::DrawPart(0, 0, 1, 3, 0);
  EXPECT_EQ(Take(), (Calls{"color 120 90 40", "image 10 0 0", "color 255 255 255", "image 0 0 0"}));
}

TEST_F(DominoViewTest, EveryColourValueAndPipValueHasItsTint) {
  const char* backgrounds[] = {"120 90 40", "140 110 60", "64 64 50",
                               "192 192 192", "128 0 0", "0 128 0"};
  for (int color = 0; color <= 5; ++color) {
    TDominoView::DrawPart(10, 20, 1, -1, color);
    EXPECT_EQ(Take(), Tile(backgrounds[color], 6, "255 255 255", 0, 10, 20)) << color;
  }
  const char* pips[] = {"255 255 255", "255 255 200", "255 200 200",
                        "200 255 200", "255 200 255", "200 200 255"};
  for (int number = 1; number <= 6; ++number) {
    TDominoView::DrawPart(10, 20, number, -1, 0);
    EXPECT_EQ(Take(), Tile("120 90 40", 6, pips[number - 1], number - 1, 10, 20)) << number;
  }
}

// Angle a selects cell a + 7.
TEST_F(DominoViewTest, BackgroundCellFollowsTheAngle) {
  const int cells[] = {6, 7, 8, 9, 10};  // angles -1 to 3
  for (int angle = -1; angle <= 3; ++angle) {
    TDominoView::DrawPart(5, 7, 1, angle, 0);
    EXPECT_EQ(Take(), Tile("120 90 40", cells[angle + 1], "255 255 255", 0, 5, 7)) << angle;
  }
}

// A colour outside 0 to 5 sets no background tint, so the background takes whatever tint was left
// before, here the pip tint of value 6.
TEST_F(DominoViewTest, UnknownColourValueKeepsTheColourLeftBefore) {
  TDominoView::DrawPart(0, 0, 6, -1, 0);
  Take();
  for (int color : {7, -1, 6}) {
    TDominoView::DrawPart(48, 0, 2, -1, color);
    EXPECT_EQ(Take(), Tile("", 6, "255 255 200", 1, 48, 0)) << color;
  }
}

TEST_F(DominoViewTest, ValuesThatNameNoCellDrawNothingForIt) {
  // Pip values outside 1 to 6: background drawn, no pip face, white left current.
  for (int number : {0, 7, -3}) {
    TDominoView::DrawPart(0, 0, number, 1, 2);
    EXPECT_EQ(Take(), (Calls{"color 64 64 50", "image 8 0 0", "color 255 255 255"})) << number;
  }
  // Angles outside -1 to 3: no background, the pip face as usual.
  for (int angle : {-2, 4, 11}) {
    TDominoView::DrawPart(0, 0, 3, angle, 2);
    EXPECT_EQ(Take(), (Calls{"color 64 64 50", "color 255 255 255", "color 255 200 200",
                             "image 2 0 0"}))
        << angle;
  }
}

// The second half steps 48 pixels: up for angle 0, right for 1, down for 2 and left for 3. It uses
// the cell of the opposite angle, (a + 2) mod 4 + 7. Pip values 4 and 5 give cells 3 and 4.
TEST_F(DominoViewTest, SecondHalfLiesOneCellAwayWithTheOppositeAngle) {
  struct Case {
    int angle;
    int x, y;
    int firstCell, secondCell;
    int secondX, secondY;
  };
  const Case cases[] = {
      {0, 200, 300, 7, 9, 200, 252},
      {1, 200, 300, 8, 10, 248, 300},
      {2, 700, 68, 9, 7, 700, 116},
      {3, 200, 300, 10, 8, 152, 300},
  };
  for (const Case& c : cases) {
    drawer->DrawDomino(Piece(4, 5, c.angle), c.x, c.y);
    EXPECT_EQ(Take(), Join({Tile("120 90 40", c.firstCell, "200 255 200", 3, c.x, c.y),
                            Tile("140 110 60", c.secondCell, "255 200 255", 4, c.secondX,
                                 c.secondY)}))
        << c.angle;
  }
}

// DrawDomino never sets a scale. SetDominoScale returns 0 and sets 0.75, the ratio 48/64 that
// makes the 64-pixel cells meet at the 48-pixel step.
TEST_F(DominoViewTest, DominoSetsNeitherScaleNorAlphaAndStepsFortyEightAtAnyScale) {
  // At scale 1 the 64-pixel cells overlap by 16 pixels; the step stays one board cell.
  drawer->DrawDomino(Piece(1, 1, 1, 3, 5), 0, 0);
  EXPECT_EQ(Take(), Join({Tile("192 192 192", 8, "255 255 255", 0, 0, 0),
                          Tile("0 128 0", 10, "255 255 255", 0, 48, 0)}));
  EXPECT_EQ(TDominoView::SetDominoScale(), 0);
  EXPECT_EQ(Take(), (Calls{"scale 0.75 0.75"}));
}

// With length 1, only the first half is drawn, at the given place.
TEST_F(DominoViewTest, PieceOfOneHalfDrawsOnlyThatHalf) {
  TDomino single = Piece(2, 6, 2, 4, 0);
  single.length = 1;
  EXPECT_EQ(drawer->DrawDomino(single, 100, 100), 0);
  EXPECT_EQ(Take(), Tile("128 0 0", 9, "255 255 200", 1, 100, 100));
}

// The fixture's drawer already loaded the sheet, so a second drawer adds no load. A load is
// recorded as path, cell width, cell height, first cell, count and flags.
TEST_F(DominoViewTest, SheetIsLoadedOnceForEveryDrawer) {
  auto first = PipsImage;
  ASSERT_NE(first, nullptr);
  TDominoView second;
  EXPECT_EQ(graphics.loads, (Calls{"Pips.png 64 64 0 16 3"}));
  EXPECT_EQ(PipsImage, first);
  EXPECT_EQ(first->CellCount(), 16);
}

// A failed load leaves the sheet null, yet both halves still make all their calls: 10 calls, each
// a colour or a null image. The fixture's load, the failed one and the retry make 3 recorded
// loads, since each attempt is recorded before failLoads is checked.
TEST_F(DominoViewTest, WithoutASheetTilesDrawNothingAndALaterDrawerTriesAgain) {
  PipsImage.reset();
  graphics.failLoads = true;
  TDominoView failed;
  EXPECT_EQ(PipsImage, nullptr);
  // The drawing layer draws nothing from no image; the tints are still set.
  failed.DrawDomino(Piece(6, 3, 1, 2, 2), 0, 0);
  Calls calls = Take();
  EXPECT_EQ(calls.size(), 10u);
  for (const std::string& call : calls)
    EXPECT_TRUE(call.rfind("color", 0) == 0 || call.rfind("image(null)", 0) == 0) << call;

  graphics.failLoads = false;
  TDominoView retried;
  EXPECT_NE(PipsImage, nullptr);
  EXPECT_EQ(graphics.loads.size(), 3u);
}

}  // namespace
