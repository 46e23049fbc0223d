// The player's panel: the piece at the pointer and its ghost, previews, score, cleared count, life bar.
#include "view/player_view.h"

#include <string>

namespace {

constexpr int CellSize = 48;
constexpr int HalfCell = 24;
constexpr int PreviewX = 700;
constexpr int PreviewTop = 68;
constexpr int PreviewStep = 111;

}  // namespace

std::shared_ptr<TPlayerView> TPlayerView::Create(std::shared_ptr<TPlayer> player,
                                                 std::shared_ptr<TDominoView> dominoView) {
  auto view = std::make_shared<TPlayerView>();
  view->_player = std::move(player);
  view->_dominoView = std::move(dominoView);
  return view;
}

int TPlayerView::Draw() {
  TPlayer& player = *_player;
  const TCursor& cursor = *player.Cursor;
  _dominoView->SetDominoScale();
  if (player.active) {
    // The ghost goes on the cursor's cell even off the board.
    platform::SetAlpha(0.25f);
    _dominoView->DrawDomino(*player.active, static_cast<float>(cursor.TileX * CellSize),
                            static_cast<float>(cursor.TileY * CellSize));
    platform::SetAlpha(player._isValidPlay != 0 ? 1.0f : 0.5f);
    _dominoView->DrawDomino(*player.active, static_cast<float>(cursor.X - HalfCell),
                            static_cast<float>(cursor.Y - HalfCell));
    platform::SetAlpha(1.0f);
  }
  IPieceWell& well = *player.Well;
  int previews = well.PreviewLength();
  for (int i = 0; i < previews; ++i)
    _dominoView->DrawDomino(*well.PreviewPiece(i), static_cast<float>(PreviewX),
                            static_cast<float>(PreviewTop + PreviewStep * i));
  platform::SetScale(1.0f, 1.0f);
  // Texts and, outside the pause, the bar take the pip tint the last preview left.
  platform::DrawText(std::to_string(player.Score()), 20.0f, 432.0f);
  platform::DrawText(std::to_string(player.Dominos()), 400.0f, 432.0f);
  if (player._lifePause > 0) platform::SetColor(192, 192, 192);
  platform::DrawRect(5.0f, 452.0f, static_cast<float>(player.life / 100), 16.0f);
  return 0;
}
