// Real frames: the board, a tile, a preview and the life bar drawn with the game's sheet and read back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/png/cell_sheet.h"
#include "platform/sdl/sdl_graphics.h"
#include "view/grid_view.h"
#include "view/player_view.h"

namespace {

struct Rgb {
  int r, g, b;
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b
                                       << "), want (" << want.r << ", " << want.g << ", " << want.b
                                       << ")";
}

constexpr Rgb Board{0, 32, 64};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Grey{192, 192, 192};

class FramePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The drawer finds the sheet by the game's own relative path.
    ASSERT_EQ(chdir(PIPVANE_GAME_DIR), 0);
    _graphics = std::make_unique<platform::sdl::SdlGraphics>(platform::sdl::RendererChoice::Software);
    platform::SetGraphics(_graphics.get());
    ASSERT_EQ(platform::OpenWindow(800, 600, 0, 60, 0), 1) << SDL_GetError();
    platform::SetBlend(platform::BLEND_ALPHA);
    PipsImage.reset();
    drawer = std::make_shared<TDominoView>();
    ASSERT_NE(PipsImage, nullptr);
    sheet = platform::LoadCellSheet("Pips.png", 64, 64, 0, 16, platform::IMAGE_DEFAULT_FLAGS);
    ASSERT_NE(sheet, nullptr);

    grid = std::make_shared<TGrid>();
    gridView = TGridView::Create(grid, drawer);
    BuildPipPairs();
    player = std::make_shared<TPlayer>();
    player->active = nullptr;
    player->_lifePause = 0;
    playerView = TPlayerView::Create(player, drawer);
  }

  void TearDown() override {
    PipsImage.reset();
    platform::SetGraphics(nullptr);
    _graphics.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Clears, draws the board view and then, if asked, the panel, and reads the back buffer.
  void Frame(bool panel) {
    platform::Cls();
    gridView->Draw();
    if (panel) playerView->Draw();
    _pixels.assign(800 * 600, 0);
    SDL_Rect all{0, 0, 800, 600};
    ASSERT_EQ(SDL_RenderReadPixels(_graphics->Renderer(), &all, SDL_PIXELFORMAT_ARGB8888,
                                   _pixels.data(), 800 * 4),
              0)
        << SDL_GetError();
  }

  Rgb At(int x, int y) const {
    uint32_t p = _pixels[static_cast<size_t>(y * 800 + x)];
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255),
            static_cast<int>(p & 255)};
  }

  // What a tile shows at (dx, dy) from its corner: the sheet's cell pixel there, at scale 0.75,
  // tinted and laid over `under`.
  Rgb Expected(int cell, int dx, int dy, Rgb tint, Rgb under) const {
    const uint8_t* p = sheet->Cell(cell) + (static_cast<int>(dy / 0.75f) * 64 +
                                             static_cast<int>(dx / 0.75f)) * 4;
    auto mix = [&](int channel, int tintValue, int below) {
      return (p[channel] * tintValue / 255 * p[3] + below * (255 - p[3])) / 255;
    };
    return {mix(0, tint.r, under.r), mix(1, tint.g, under.g), mix(2, tint.b, under.b)};
  }

  // Where a tile's left edge should start on row dy of it: the sheet's first visible column
  // there, at scale 0.75.
  int SheetEdge(int cell, int dy) const {
    const uint8_t* row = sheet->Cell(cell) + static_cast<int>(dy / 0.75f) * 64 * 4;
    int column = 0;
    while (column < 63 && row[column * 4 + 3] < 128) ++column;
    return static_cast<int>(column * 0.75f);
  }

  // The first pixel from x on along row y that differs from `under`.
  int FirstDifferent(int x, int y, Rgb under) const {
    while (x < 799 && Near(At(x, y), under, 8)) ++x;
    return x;
  }

  std::shared_ptr<TDominoView> drawer;
  std::unique_ptr<platform::CellSheet> sheet;
  std::shared_ptr<TGrid> grid;
  std::shared_ptr<TGridView> gridView;
  std::shared_ptr<TPlayer> player;
  std::shared_ptr<TPlayerView> playerView;

 private:
  std::unique_ptr<platform::sdl::SdlGraphics> _graphics;
  std::vector<uint32_t> _pixels;
};

TEST_F(FramePixelsTest, EmptyBoardIsADarkSquareAtTheTopLeft) {
  Frame(false);
  for (auto [x, y] : {std::pair{0, 0}, {383, 0}, {0, 383}, {383, 383}, {200, 150}})
    EXPECT_TRUE(Near(At(x, y), Board, 0)) << x << " " << y;
  for (auto [x, y] : {std::pair{384, 0}, {0, 384}, {384, 384}, {600, 300}})
    EXPECT_TRUE(Near(At(x, y), Black, 0)) << x << " " << y;
}

TEST_F(FramePixelsTest, TileShowsItsTintedBackgroundAndPipAtItsCell) {
  // An infected single tile with one pip at (2, 3): the pip in the middle, red face around it.
  grid->_values[2][3] = 1;
  grid->_angles[2][3] = -1;
  grid->_colors[2][3] = 4;
  Frame(false);
  const int left = 96, top = 144;
  const Rgb red{128, 0, 0}, white{255, 255, 255};
  Rgb face = Expected(6, 12, 24, red, Board);
  EXPECT_GT(face.r, 60);
  EXPECT_TRUE(Near(At(left + 12, top + 24), face, 8));
  EXPECT_TRUE(Near(At(left + 24, top + 24), Expected(0, 24, 24, white, face), 8));
  EXPECT_NEAR(FirstDifferent(left - 24, top + 24, Board), left + SheetEdge(6, 24), 1);
  EXPECT_TRUE(Near(At(left + 24 + 48, top + 24), Board, 0));
}

TEST_F(FramePixelsTest, PreviewStandsAtItsPlaceBesideTheBoard) {
  TDomino& next = *player->Well->PreviewPiece(0);
  next.numbers = {1, 1};
  next.colors = {5, 5};
  next.angle = 0;
  Frame(true);
  const Rgb green{0, 128, 0}, white{255, 255, 255};
  // First half at (700, 68), its partner above at (700, 20).
  for (int top : {68, 20}) {
    Rgb face = Expected(top == 68 ? 7 : 9, 12, 24, green, Black);
    EXPECT_GT(face.g, 60);
    EXPECT_TRUE(Near(At(712, top + 24), face, 8)) << top;
    EXPECT_TRUE(Near(At(724, top + 24), Expected(0, 24, 24, white, face), 8)) << top;
  }
  EXPECT_NEAR(FirstDifferent(680, 92, Black), 700 + SheetEdge(7, 24), 1);
  EXPECT_TRUE(Near(At(760, 92), Black, 0));
}

TEST_F(FramePixelsTest, LifeBarIsAHundredthOfLifeWideAndGreyInThePause) {
  // The last preview's second pip sets the bar's colour outside the pause.
  player->Well->PreviewPiece(2)->numbers = {3, 6};
  player->life = 30000;
  for (int pause : {40, 0}) {
    player->_lifePause = pause;
    Frame(true);
    Rgb bar = pause > 0 ? Grey : Rgb{200, 200, 255};
    for (int x : {5, 150, 304})
      for (int y : {452, 467}) EXPECT_TRUE(Near(At(x, y), bar, 0)) << pause << " " << x << " " << y;
    EXPECT_TRUE(Near(At(4, 460), Black, 0));
    EXPECT_TRUE(Near(At(305, 460), Black, 0));
    EXPECT_TRUE(Near(At(150, 468), Black, 0));
  }
}

TEST_F(FramePixelsTest, WithoutTheSheetTheRestOfTheFrameStillShows) {
  ASSERT_EQ(chdir("/"), 0);
  PipsImage.reset();
  drawer = std::make_shared<TDominoView>();
  ASSERT_EQ(PipsImage, nullptr);
  grid->_values[0][0] = 6;
  player->_score = 888;
  player->_lifePause = 10;
  Frame(true);
  EXPECT_TRUE(Near(At(24, 24), Board, 0));
  EXPECT_TRUE(Near(At(200, 460), Grey, 0));
  int lit = 0;
  for (int y = 432; y < 448; ++y)
    for (int x = 20; x < 44; ++x) lit += At(x, y).r > 0 ? 1 : 0;
  EXPECT_GT(lit, 10) << "the score's digits";
  EXPECT_TRUE(Near(At(724, 92), Black, 0)) << "no preview without a sheet";
}

}  // namespace
