// The board square, its settled tiles, and on top the board's running animations.
#include "view/grid_view.h"

#include <string>

#include "model/angles.h"

namespace {

constexpr int CellSize = 48;
constexpr float CellPixels = 48.0f;
constexpr float FadeFrames = 15.0f;  // a fade-out record's life when it is made
constexpr float LineHeight = 16.0f;

}  // namespace

std::shared_ptr<TGridAnimationsView> TGridAnimationsView::Create(
    std::shared_ptr<TDominoView> dominoView) {
  auto view = std::make_shared<TGridAnimationsView>();
  view->_dominoView = std::move(dominoView);
  return view;
}

int TGridAnimationsView::Draw() {
  _dominoView->SetDominoScale();
  // Life goes on below 0 until the chain step ends; the drawing layer clamps that alpha to 0.
  for (const auto& s : _gridAnims->_clears) {
    platform::SetAlpha(s->life / FadeFrames);
    _dominoView->DrawPart(s->x * CellPixels, s->y * CellPixels, s->number, Rotation::SingleTile,
                          s->color);
  }
  platform::SetAlpha(1.0f);
  for (const auto& s : _gridAnims->_sliders)
    _dominoView->DrawPart(s->x * CellPixels, s->y * CellPixels, s->number, Rotation::SingleTile,
                          s->color);
  platform::SetScale(1.0f, 1.0f);
  // No colour of their own: the labels show in the pip tint of the last tile drawn.
  for (const auto& f : _gridAnims->_scores) {
    float x = f->x * CellPixels;
    float y = f->y * CellPixels;
    if (f->combo > 0) platform::DrawText(std::to_string(f->combo) + "x Combo", x, y);
    platform::DrawText(std::to_string(f->score), x, y + LineHeight);
  }
  return 0;
}

std::shared_ptr<TGridView> TGridView::Create(std::shared_ptr<TGrid> grid,
                                             std::shared_ptr<TDominoView> dominoView) {
  auto view = std::make_shared<TGridView>();
  view->_dominoView = std::move(dominoView);
  view->_animsView = TGridAnimationsView::Create(view->_dominoView);
  view->SetGrid(std::move(grid));
  return view;
}

int TGridView::SetGrid(std::shared_ptr<TGrid> grid) {
  _grid = std::move(grid);
  _animsView->_gridAnims = _grid->_gridAnims;
  return 0;
}

int TGridView::Draw() {
  const TGrid& grid = *_grid;
  // Alpha and scale are 1 here: every frame's drawing ends with them so.
  platform::SetColor(0, 32, 64);
  platform::DrawRect(0.0f, 0.0f, static_cast<float>(grid._width * CellSize),
                     static_cast<float>(grid._height * CellSize));
  platform::SetColor(255, 255, 255);
  _dominoView->SetDominoScale();
  for (int x = 0; x < grid._width; ++x) {
    for (int y = 0; y < grid._height; ++y) {
      int value = grid._values[x][y];
      // A tile that just slid in is shown by its slide record instead.
      if (value != 0 && grid._isNew[x][y] == 0)
        _dominoView->DrawPart(static_cast<float>(x * CellSize), static_cast<float>(y * CellSize),
                              value, grid._angles[x][y], grid._colors[x][y]);
    }
  }
  platform::SetScale(1.0f, 1.0f);
  _animsView->Draw();
  return 0;
}
