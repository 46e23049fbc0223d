// The board square, its settled tiles, and on top the board's running animations.
#pragma once

#include <memory>

#include "model/animations.h"
#include "model/board.h"
#include "view/domino_view.h"

// Draws the fades, slides and score labels of the animation record it holds, which
// TGridView::SetGrid assigns; Draw needs it set first.
class TGridAnimationsView {
 public:
  std::shared_ptr<TGridAnimations> _gridAnims;
  std::shared_ptr<TDominoView> _dominoView;

  static std::shared_ptr<TGridAnimationsView> Create(std::shared_ptr<TDominoView> dominoView);
  int Draw();
};

// SetGrid also hands the grid's animation record to the animations view, so both keep drawing the
// same board.
class TGridView {
 public:
  std::shared_ptr<TGrid> _grid;
  std::shared_ptr<TDominoView> _dominoView;
  std::shared_ptr<TGridAnimationsView> _animsView;

  static std::shared_ptr<TGridView> Create(std::shared_ptr<TGrid> grid,
                                           std::shared_ptr<TDominoView> dominoView);
  int SetGrid(std::shared_ptr<TGrid> grid);
  int Draw();
};
