// The player's panel: ghost and pointer piece, previews, texts and life bar, and what it leaves set.
#include "view/player_view.h"

#include "tests/view/recorded_frame.h"
#include "view/grid_view.h"

namespace {

class PlayerViewTest : public RecordedFrame {
 protected:
  // The drawer member is initialised before this body runs, so Create receives a real drawer.
  PlayerViewTest() {
    BuildPipPairs();
    player = std::make_shared<TPlayer>();
    // Known previews, next piece first: (1, 2), (3, 4), (5, 6), all upright.
    for (int i = 0; i < 3; ++i) {
      TDomino& piece = *player->Well->PreviewPiece(i);
      piece.numbers = {2 * i + 1, 2 * i + 2};
      piece.colors = {0, 1};
      piece.angle = 0;
    }
    // A pause of 0 keeps the bar out of grey, and life 50000 gives a 500-pixel bar.
    player->_lifePause = 0;
    player->life = 50000;
    view = TPlayerView::Create(player, drawer);
  }

  std::shared_ptr<TDominoView> drawer = std::make_shared<TDominoView>();
  std::shared_ptr<TPlayer> player;
  std::shared_ptr<TPlayerView> view;

  // Gives the player a held piece with colours 3 and 5, its cursor cell, its pointer position, and
  // whether the play is valid.
  void Hold(int first, int second, int angle, int tileX, int tileY, int x, int y, int valid) {
    player->active = std::make_shared<TDomino>();
    player->active->numbers = {first, second};
    player->active->colors = {3, 5};
    player->active->angle = angle;
    player->Cursor->TileX = tileX;
    player->Cursor->TileY = tileY;
    player->Cursor->X = x;
    player->Cursor->Y = y;
    player->_isValidPlay = valid;
  }

  // The first Take discards earlier calls, so only this panel's calls are returned.
  Calls Frame() {
    Take();
    EXPECT_EQ(view->Draw(), 0);
    return Take();
  }

  // Three previews stand 111 pixels apart starting at y 68. Each upright first half uses cell 7,
  // and its partner, 48 pixels above, uses cell 9. A white first pip leaves that tile without a
  // pip colour call.
  static Calls Previews() {
    return Join({Tile("120 90 40", 7, "255 255 255", 0, 700, 68),
                 Tile("140 110 60", 9, "255 255 200", 1, 700, 20),
                 Tile("120 90 40", 7, "255 200 200", 2, 700, 179),
                 Tile("140 110 60", 9, "200 255 200", 3, 700, 131),
                 Tile("120 90 40", 7, "255 200 255", 4, 700, 290),
                 Tile("140 110 60", 9, "200 200 255", 5, 700, 242)});
  }
};

TEST_F(PlayerViewTest, PieceInHandAsGhostOnItsCellAndItselfAtThePointer) {
  Hold(6, 2, 1, 3, 4, 170, 205, 1);
  player->_score = 1234;
  player->_dominos = 56;
  // The ghost sits at cell (3, 4) = (144, 192) at alpha 0.25. The piece itself is drawn at the
  // pointer less 24 on each axis: 170 - 24 = 146 and 205 - 24 = 181. Angle 1 puts the partner 48
  // pixels to the right, with half cells 8 and 10.
  EXPECT_EQ(Frame(), Join({{"scale 0.75 0.75", "alpha 0.25"},
                           Tile("192 192 192", 8, "200 200 255", 5, 144, 192),
                           Tile("0 128 0", 10, "255 255 200", 1, 192, 192),
                           {"alpha 1"},
                           Tile("192 192 192", 8, "200 200 255", 5, 146, 181),
                           Tile("0 128 0", 10, "255 255 200", 1, 194, 181),
                           {"alpha 1"},
                           Previews(),
                           {"scale 1 1", "text 1234 20 432", "text 56 400 432",
                            "rect 5 452 500 16"}}));
}

TEST_F(PlayerViewTest, PieceThatDoesNotFitIsHalfOpaqueAndTheGhostStaysOffTheBoard) {
  // Cell (9, 2) gives 432, 96. Each tile takes four calls here since pip 1 is white, so the
  // pointer piece's alpha is at index 10, its image 7 at index 12 (450 - 24, 100 - 24), and alpha
  // 1 follows both halves at index 19.
  Hold(1, 1, 0, 9, 2, 450, 100, 0);
  Calls calls = Frame();
  EXPECT_EQ(calls.at(1), "alpha 0.25");
  EXPECT_EQ(calls.at(3), "image 7 432 96");
  EXPECT_EQ(calls.at(10), "alpha 0.5");
  EXPECT_EQ(calls.at(12), "image 7 426 76");
  EXPECT_EQ(calls.at(19), "alpha 1");
}

TEST_F(PlayerViewTest, WithoutAPieceOnlyPreviewsTextsAndBarAtTheAlphaLeftBefore) {
  player->active = nullptr;
  // There is no alpha call at all: with no piece, the panel leaves alpha as it was.
  EXPECT_EQ(Frame(), Join({{"scale 0.75 0.75"},
                           Previews(),
                           {"scale 1 1", "text 0 20 432", "text 0 400 432", "rect 5 452 500 16"}}));
}

TEST_F(PlayerViewTest, LifeBarIsAHundredthOfLifeAndGreyWhileThePauseRuns) {
  // Width is life / 100 truncated toward zero: 150 gives 1, 99 gives 0 and -250 gives -2. Grey is
  // set only for a pause above zero, so -5 behaves like 0.
  const struct {
    int life, pause;
    Calls tail;
  } cases[] = {
      {50000, 0, {"rect 5 452 500 16"}},
      {150, 0, {"rect 5 452 1 16"}},
      {99, 0, {"rect 5 452 0 16"}},
      {0, 0, {"rect 5 452 0 16"}},
      {-250, 0, {"rect 5 452 -2 16"}},
      {30000, 1, {"color 192 192 192", "rect 5 452 300 16"}},
      {30000, 120, {"color 192 192 192", "rect 5 452 300 16"}},
      {30000, -5, {"rect 5 452 300 16"}},
  };
  for (const auto& c : cases) {
    player->life = c.life;
    player->_lifePause = c.pause;
    Calls calls = Frame();
    // Outside the pause the bar takes the last preview's pip tint, set just before the texts.
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(c.tail.size()) - 2, calls.end()),
              Join({{"text 0 20 432", "text 0 400 432"}, c.tail}))
        << c.life << " " << c.pause;
  }
}

TEST_F(PlayerViewTest, PreviewCountComesFromTheSupply) {
  auto& well = static_cast<RandomPieceWell&>(*player->Well);
  // A supply length of 1 leaves one preview: four calls for its white-pipped first tile and five
  // for its partner, the first nine.
  well._length = 1;
  Calls previews = Previews();
  EXPECT_EQ(Frame(), Join({{"scale 0.75 0.75"},
                           Calls(previews.begin(), previews.begin() + 9),
                           {"scale 1 1", "text 0 20 432", "text 0 400 432", "rect 5 452 500 16"}}));
}

TEST_F(PlayerViewTest, WholeFrameEndsWithAlphaAndScaleAtOne) {
  auto grid = std::make_shared<TGrid>();
  auto board = TGridView::Create(grid, drawer);
  grid->_values[0][0] = 4;
  grid->_gridAnims->AddPoof(0, 2, 1, 1);
  // A fade at life -3 sends a negative alpha, yet the last alpha and scale calls of board and
  // panel together must still be 1.
  grid->_gridAnims->_clears.First()->life = -3;
  grid->_gridAnims->AddScore(2, 30, 1, 1);
  // Both the half-opaque invalid piece and the valid one are checked.
  for (int valid : {0, 1}) {
    Hold(3, 3, 2, 1, 1, 60, 60, valid);
    Take();
    board->Draw();
    view->Draw();
    std::string alpha, scale;
    for (const std::string& call : Take()) {
      // rfind from 0 is a prefix test; only the last alpha call and the last scale call are kept.
      if (call.rfind("alpha", 0) == 0) alpha = call;
      if (call.rfind("scale", 0) == 0) scale = call;
    }
    EXPECT_EQ(alpha, "alpha 1") << valid;
    EXPECT_EQ(scale, "scale 1 1") << valid;
  }
}

}  // namespace
