// The player's panel: the piece at the pointer and its ghost, previews, score, cleared count, life bar.
#pragma once

#include <memory>

#include "model/player.h"
#include "view/domino_view.h"

class TPlayerView {
 public:
  std::shared_ptr<TPlayer> _player;
  std::shared_ptr<TDominoView> _dominoView;

  static std::shared_ptr<TPlayerView> Create(std::shared_ptr<TPlayer> player,
                                             std::shared_ptr<TDominoView> dominoView);
  int Draw();
};
