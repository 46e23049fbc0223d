// The board's cells and its turn cycle: placing, the per-frame step, chain steps, legal moves.
#include "model/board.h"

#include "model/angles.h"

TGrid::TGrid() {
  _width = 8;
  _height = 8;
  _values = TCellGrid(_width, _height);
  _angles = TCellGrid(_width, _height);
  _colors = TCellGrid(_width, _height);
  _marked = TCellGrid(_width, _height);
  _isNew = TCellGrid(_width, _height);
  _gridAnims = std::make_shared<TGridAnimations>();
}

int TGrid::AreCoordinatesInRange(int x, int y) const {
  return x >= 0 && y >= 0 && x < _width && y < _height ? 1 : 0;
}

int TGrid::IsEmpty() const { return _spacesFilled == 0 ? 1 : 0; }

int TGrid::IsValidPlacement(int x, int y, const TDomino& domino) {
  int dx = Rotation::XOffset(domino.angle);
  int dy = Rotation::YOffset(domino.angle);
  if (!AreCoordinatesInRange(x, y)) return 0;
  if (!AreCoordinatesInRange(x + dx, y + dy)) return 0;
  int halves = domino.length == 2 ? 2 : 1;
  for (int i = 0; i < halves; ++i) {
    if (!TileTraits::IsEmptyValue(_values[x][y])) return 0;
    x += dx;
    y += dy;
  }
  return 1;
}

int TGrid::PlaceDomino(int x, int y, const TDomino& domino) {
  int a = domino.angle;
  int halves = domino.length == 2 ? 2 : 1;
  for (int i = 0; i < halves; ++i) {
    _values[x][y] = domino.numbers[static_cast<size_t>(i)];
    _colors[x][y] = domino.colors[static_cast<size_t>(i)];
    _angles[x][y] = a;
    _checkAt.AddLast(TIntPair::Create(x, y));
    x += Rotation::XOffset(domino.angle);
    y += Rotation::YOffset(domino.angle);
    a = Rotation::OppositeOf(a);
    ++_spacesFilled;
  }
  ++_placed;
  // Both halves are down before either runs, so the new piece can catch the infection.
  if (_placed % 16 == 0) InfectRandomTile();
  if (_placed % 4 == 0) SpreadInfection();
  _player->IncreaseScore(5);
  _wait = 30;
  return 0;
}

int TGrid::IsReady() const { return _wait <= 0 ? 1 : 0; }

int TGrid::Update() {
  if (_checkAt.IsEmpty()) {
    // The wait stops at 0 rather than falling on while the board idles: only its
    // comparisons with 1 and 0 are read, and a counter held there never wraps.
    if (_wait > 0) --_wait;
    _gridAnims->Update();
    if (_wait == 1) AdvanceCombo();
  } else {
    CheckMatches();
  }
  return 0;
}

int TGrid::AdvanceCombo() {
  if (!_nextCheckAt.IsEmpty()) {
    _checkAt.Swap(_nextCheckAt);
    _wait = 30;
  } else {
    _combo = 0;
  }
  _isNew.Fill(0);
  _gridAnims->Reset();
  return 0;
}

int TGrid::DoLegalMovesExist() const {
  for (int x = 0; x < _width; ++x) {
    for (int y = 0; y < _height; ++y) {
      if (!TileTraits::IsEmptyValue(_values[x][y])) continue;
      if (x < _width - 1 && TileTraits::IsEmptyValue(_values[x + 1][y])) return 1;
      if (y < _height - 1 && TileTraits::IsEmptyValue(_values[x][y + 1])) return 1;
    }
  }
  return 0;
}
