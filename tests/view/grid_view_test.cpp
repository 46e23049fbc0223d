// The board view and the animation view: the square, settled tiles, fades, slides, labels, in order.
#include "view/grid_view.h"

#include "tests/view/recorded_frame.h"

namespace {

// Calls of an empty board: the 384-pixel square (eight cells of 48) in the board colour, white
// restored, and a 0.75 scale opened and closed with no tiles in between.
const Calls EmptyBoard = {"color 0 32 64", "rect 0 0 384 384", "color 255 255 255",
                          "scale 0.75 0.75", "scale 1 1"};
// Calls of the animation view with no records; the lone alpha 1 is the reset that comes before
// slides are drawn.
const Calls NoAnimations = {"scale 0.75 0.75", "alpha 1", "scale 1 1"};

// Members are built in declaration order, so the board exists before the view is created from it,
// and anims refers to the same records that the view reads.
class GridViewTest : public RecordedFrame {
 protected:
  std::shared_ptr<TGrid> grid = std::make_shared<TGrid>();
  std::shared_ptr<TDominoView> drawer = std::make_shared<TDominoView>();
  std::shared_ptr<TGridView> view = TGridView::Create(grid, drawer);
  TGridAnimations& anims = *grid->_gridAnims;

  // Writes all four per-cell arrays at once; isNew defaults to 0, so the tile counts as settled.
  void Put(int x, int y, int value, int angle, int color, int isNew = 0) {
    grid->_values[x][y] = value;
    grid->_angles[x][y] = angle;
    grid->_colors[x][y] = color;
    grid->_isNew[x][y] = isNew;
  }

  // The first Take drops calls recorded earlier, such as those made while the fixture was built,
  // so only this frame's calls are returned.
  Calls Frame() {
    Take();
    EXPECT_EQ(view->Draw(), 0);
    return Take();
  }
};

TEST_F(GridViewTest, CreateWiresTheBoardTheDrawerAndTheBoardsRecords) {
  EXPECT_EQ(view->_grid, grid);
  EXPECT_EQ(view->_dominoView, drawer);
  ASSERT_NE(view->_animsView, nullptr);
  EXPECT_EQ(view->_animsView->_dominoView, drawer);
  EXPECT_EQ(view->_animsView->_gridAnims, grid->_gridAnims);
  // Created from a drawer alone, the animation view has no records.
  EXPECT_EQ(TGridAnimationsView::Create(drawer)->_gridAnims, nullptr);
}

TEST_F(GridViewTest, EmptyBoardIsOnlyTheDarkSquare) {
  EXPECT_EQ(Frame(), Join({EmptyBoard, NoAnimations}));
}

TEST_F(GridViewTest, SquareFollowsTheBoardsDimensions) {
  grid->_width = 5;
  grid->_height = 3;
  // 5 x 48 = 240 and 3 x 48 = 144: the square is the board size in 48-pixel cells.
  EXPECT_EQ(Frame().at(1), "rect 0 0 240 144");
}

TEST_F(GridViewTest, SettledTilesColumnByColumnSkippingEmptyAndNewCells) {
  // Board picture, value per cell; '.' empty but with stale angle and colour, 'n' new.
  //   x: 0 1 2 3
  //   y0 . 2 . .
  //   y1 3 . n .
  //   y2 . . . 5
  Put(0, 0, 0, 1, 4);
  Put(1, 0, 2, 1, 0);
  Put(0, 1, 3, 3, 1);
  Put(2, 1, 4, -1, 2, 1);
  Put(3, 2, 5, -1, 5);
  // Value 6 at the far corner lands at 7 x 48 = 336 on both axes and is drawn last, after column
  // 3.
  Put(7, 7, 6, 0, 3);
  // The background cell is 6 for angle -1 and otherwise 7 plus the angle; the pip cell is the
  // value minus one; a position is the cell times 48. For example, (0, 1) with value 3, angle 3
  // and colour 1 gives cell 10 and pip cell 2 at (0, 48).
  EXPECT_EQ(Frame(), Join({{"color 0 32 64", "rect 0 0 384 384", "color 255 255 255",
                            "scale 0.75 0.75"},
                           Tile("140 110 60", 10, "255 200 200", 2, 0, 48),
                           Tile("120 90 40", 8, "255 255 200", 1, 48, 0),
                           Tile("0 128 0", 6, "255 200 255", 4, 144, 96),
                           Tile("192 192 192", 7, "200 200 255", 5, 336, 336),
                           {"scale 1 1"},
                           NoAnimations}));
}

TEST_F(GridViewTest, FadesLoseFifteenthsOfAlphaAndSlidesDrawOpaqueAfterThem) {
  anims.AddPoof(1, 4, 2, 3);
  anims.AddPoof(4, 2, 0, 0);
  anims.AddSlider(2, 6, 2, 2, 2);
  anims.AddSlider(5, 1, 6, 7, 1);
  // Each fade opens with alpha 1 at full life, and records draw in the order they were added.
  // Slides follow one more alpha 1. The second slide's pip is white, so its tile has no pip colour
  // call.
  Calls first = Frame();
  EXPECT_EQ(first, Join({EmptyBoard,
                         {"scale 0.75 0.75", "alpha 1"},
                         Tile("140 110 60", 6, "200 255 200", 3, 96, 144),
                         {"alpha 1"},
                         Tile("128 0 0", 6, "255 255 200", 1, 0, 0),
                         {"alpha 1"},
                         Tile("64 64 50", 6, "200 200 255", 5, 96, 96),
                         Tile("0 128 0", 6, "255 255 255", 0, 288, 336),
                         {"scale 1 1"}}));

  // Each update takes one from the life; the platform treats alphas below 0 as 0.
  const struct {
    float life;
    const char* alpha;
  } fades[] = {{14, "alpha 0.933333"}, {13, "alpha 0.866667"}, {1, "alpha 0.0666667"},
               {0, "alpha 0"},         {-2, "alpha -0.133333"}};
  for (const auto& f : fades) {
    // First() is the first poof added. Alpha is life over 15, e.g. 13 / 15 = 0.866667, and
    // negative lives pass through unclamped.
    anims._clears.First()->life = f.life;
    // This is index 6 of the frame: the first alpha call, after the five EmptyBoard calls and the
    // scale.
    EXPECT_EQ(Frame().at(EmptyBoard.size() + 1), f.alpha) << f.life;
  }
}

TEST_F(GridViewTest, SlideRecordsMoveTheirTile) {
  anims.AddSlider(0, 3, 1, 1, 1);
  anims.Update();
  // EmptyBoard, scale, alpha 1 and the background colour come first, so index 8 is the background
  // image: 48 + 48 / 15 = 51.2.
  Calls calls = Frame();
  // One fifteenth of a cell to the right of (48, 48).
  EXPECT_EQ(calls.at(EmptyBoard.size() + 3), "image 6 51.2 48");
}

TEST_F(GridViewTest, LabelsShowComboAndScoreSixteenPixelsApartInTheCurrentColour) {
  Put(0, 0, 5, -1, 0);
  anims.AddScore(3, 120, 5, 2);
  anims.AddScore(0, 40, 1, 1);
  anims.AddScore(-1, 0, 0, 7);
  // Labels come after the animation view's scale returns to 1, and the score line sits 16 pixels
  // below the combo line: (5, 2) gives 240, 96 and 240, 112. A combo of 0 or -1 draws only the
  // score line: 1 x 48 + 16 = 64 and 7 x 48 + 16 = 352.
  EXPECT_EQ(Frame(), Join({{"color 0 32 64", "rect 0 0 384 384", "color 255 255 255",
                            "scale 0.75 0.75"},
                           Tile("120 90 40", 6, "255 200 255", 4, 0, 0),
                           {"scale 1 1"},
                           NoAnimations,
                           {"text 3x Combo 240 96", "text 120 240 112", "text 40 48 64",
                            "text 0 0 352"}}));
  // As the label rises both lines move together.
  anims._scores.First()->y = 1.5f;
  // y is counted in cells, so 1.5 x 48 = 72 and 72 + 16 = 88; the first label's two lines are the
  // fourth and third calls from the end.
  Calls risen = Frame();
  EXPECT_EQ(Calls(risen.end() - 4, risen.end() - 2),
            (Calls{"text 3x Combo 240 72", "text 120 240 88"}));
}

TEST_F(GridViewTest, StackingOrderIsSquareTilesFadesSlidesLabels) {
  Put(7, 0, 1, -1, 0);
  anims.AddScore(2, 9, 0, 0);
  anims.AddSlider(0, 2, 3, 3, 0);
  anims.AddPoof(0, 3, 4, 4);
  Calls calls = Frame();
  // Returns the index of the first matching call. A missing call records a failure and returns the
  // size, so the orderings below still run.
  auto at = [&](const std::string& call) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == call) return i;
    ADD_FAILURE() << call;
    return calls.size();
  };
  // Each draw is found by its pip image, which is unique per position here.
  size_t square = at("rect 0 0 384 384"), tile = at("image 0 336 0"), fade = at("image 2 192 192"),
         slide = at("image 1 144 144"), label = at("text 2x Combo 0 0");
  EXPECT_LT(square, tile);
  EXPECT_LT(tile, fade);
  EXPECT_LT(fade, slide);
  EXPECT_LT(slide, label);
  // The score line of the only label ends the frame.
  EXPECT_EQ(calls.back(), "text 9 0 16");
}

TEST_F(GridViewTest, MissingSheetStillShowsSquareAndLabels) {
  PipsImage.reset();
  // With the shared sheet reset and loads failing, the new drawer has no sheet, and its images are
  // recorded as image(null).
  graphics.failLoads = true;
  auto blind = TGridView::Create(grid, std::make_shared<TDominoView>());
  Put(2, 2, 3, 0, 1);
  anims.AddScore(1, 7, 2, 2);
  Take();
  blind->Draw();
  Calls calls = Take();
  EXPECT_EQ(calls.at(1), "rect 0 0 384 384");
  // Index 5 is the background image of the tile at (2, 2), after its colour call at index 4.
  EXPECT_EQ(calls.at(5), "image(null) 7 96 96");
  EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"text 1x Combo 96 96", "text 7 96 112"}));
}

}  // namespace
