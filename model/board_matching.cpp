// One chain step of the board: flood fills from the queued cells, removal, sliding partners, scoring.
#include "model/angles.h"
#include "model/board.h"
#include "model/scoring.h"
#include "model/sounds.h"
#include "platform/audio.h"

int TGrid::CheckMatches() {
  _marked.Fill(MARK_UNMARKED);
  // Every fill runs before anything is removed, so all of them see the board as the step began.
  for (const auto& p : _checkAt) {
    int count = 0;
    CheckMatch(p->x, p->y, _values[p->x][p->y], count);
  }
  int n = RemoveMarked();
  if (n > 0) {
    // Bonus tiles removed just now have already raised the combo, so they pick the combo cue.
    platform::PlaySound(_combo != 0 ? ComboSound : MatchSound);
    ++_combo;
    int points = Scoring::ScoreForMove(n, _combo);
    _player->IncreaseScore(points);
    _player->CreditDominos(n);
    _gridAnims->AddScore(_combo, points, static_cast<float>(_lastRemovedX),
                         static_cast<float>(_lastRemovedY));
  }
  _checkAt.Clear();
  return 0;
}

int TGrid::CheckMatch(int x, int y, int value, int& count) {
  if (!AreCoordinatesInRange(x, y)) return count;
  if (_values[x][y] == value && _marked[x][y] == MARK_UNMARKED &&
      TileTraits::IsMatchableColor(_colors[x][y])) {
    _marked[x][y] = MARK_CHECKED;
    ++count;
    CheckMatch(x - 1, y, value, count);
    CheckMatch(x + 1, y, value, count);
    CheckMatch(x, y - 1, value, count);
    CheckMatch(x, y + 1, value, count);
    // The first tile of a lone fill finishes with count 1 and keeps MARK_CHECKED.
    if (count > 1) _marked[x][y] = MARK_REMOVED;
  }
  return count;
}

int TGrid::RemoveMarked() {
  int n = 0;
  for (int x = 0; x < _width; ++x) {
    for (int y = 0; y < _height; ++y) {
      if (_marked[x][y] != MARK_REMOVED) continue;
      // Infected tiles go like any other but earn nothing.
      if (_colors[x][y] != TileTraits::COLOR_INFECTED) ++n;
      RemoveAt(x, y);
      // A partner that just slid in here must not be removed by this same scan.
      _marked[x][y] = MARK_UNMARKED;
    }
  }
  return n;
}

int TGrid::RemoveAt(int x, int y) {
  if (TileTraits::IsEmptyValue(_values[x][y])) return 0;
  --_spacesFilled;
  int color = _colors[x][y];
  _gridAnims->AddPoof(color, _values[x][y], static_cast<float>(x), static_cast<float>(y));
  if (color == TileTraits::COLOR_BONUS) ++_combo;
  _values[x][y] = 0;
  int nx = 0;
  int ny = 0;
  if (GetNeighborPosition(x, y, nx, ny)) SuckColor(x, y, nx, ny);
  _lastRemovedX = x;
  _lastRemovedY = y;
  _angles[x][y] = Rotation::SingleTile;
  return 0;
}

int TGrid::GetNeighborPosition(int x, int y, int& nx, int& ny) {
  int a = _angles[x][y];
  nx = -1;
  ny = -1;
  if (a == Rotation::SingleTile) return 0;
  int px = x + Rotation::XOffset(a);
  int py = y + Rotation::YOffset(a);
  if (!AreCoordinatesInRange(px, py)) return 0;
  nx = px;
  ny = py;
  return _values[nx][ny] > 0 ? 1 : 0;
}

int TGrid::SuckColor(int x, int y, int nx, int ny) {
  int a = _angles[nx][ny];
  _angles[nx][ny] = Rotation::SingleTile;
  // Both halves go in this step: the partner stays, now without a partner, until the scan reaches it.
  if (_marked[nx][ny] == MARK_REMOVED) return 0;
  _isNew[x][y] = 1;
  _values[x][y] = _values[nx][ny];
  _values[nx][ny] = 0;
  _colors[x][y] = TileTraits::COLOR_SINGLE_TILE;
  if (TileTraits::IsTransitiveColor(_colors[nx][ny])) _colors[x][y] = _colors[nx][ny];
  _gridAnims->AddSlider(_colors[x][y], _values[x][y], static_cast<float>(nx),
                        static_cast<float>(ny), a);
  _nextCheckAt.AddLast(TIntPair::Create(x, y));
  return 0;
}
