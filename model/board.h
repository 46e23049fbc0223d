// The 8 x 8 board: its cells, the turn cycle, matching with sliding partners, and infection.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "model/angles.h"
#include "model/animations.h"
#include "model/domino.h"
#include "model/player.h"
#include "platform/linked_list.h"

// An int per cell, indexed [x][y], x the column.
class TCellGrid {
 public:
  TCellGrid() = default;
  // Cells are stored column after column at x * height + y, so on the 8 x 8 board cell [2][3] is
  // index 19.
  TCellGrid(int width, int height) : _height(height), _cells(static_cast<size_t>(width * height), 0) {}
  // Returns a pointer to the start of column x; the second subscript then picks the row within it.
  int* operator[](int x) { return &_cells[static_cast<size_t>(x * _height)]; }
  const int* operator[](int x) const { return &_cells[static_cast<size_t>(x * _height)]; }
  void Fill(int value) { std::fill(_cells.begin(), _cells.end(), value); }

 private:
  int _height = 0;
  std::vector<int> _cells;
};

using TPositionList = platform::LinkedList<TIntPair>;

class TGrid {
 public:
  // Marks are written by the match fills and by Infect. RemoveMarked clears only the cells marked
  // REMOVED.
  static constexpr int MARK_UNMARKED = 0;
  static constexpr int MARK_CHECKED = 1;
  static constexpr int MARK_REMOVED = 2;

  int _combo = 0;
  TCellGrid _values;
  TCellGrid _angles;
  TCellGrid _colors;
  TCellGrid _marked;
  TCellGrid _isNew;
  // Cells waiting to be matched, queued by PlaceDomino and cleared by CheckMatches. _nextCheckAt
  // collects the cells that partners slid into, and AdvanceCombo swaps them in for the next chain
  // step.
  TPositionList _checkAt;
  TPositionList _nextCheckAt;
  int _width = 8;
  int _height = 8;
  int _lastRemovedX = 0;
  int _lastRemovedY = 0;
  // Frames left before the board is ready. Placing a piece or starting a chain step sets it to 30;
  // at 1 the combo advances, and at 0 IsReady reports ready.
  int _wait = 0;
  int _spacesFilled = 0;
  // The constructor leaves this empty, yet placing a piece or scoring a removal calls through it,
  // so it must be set first.
  std::shared_ptr<TPlayer> _player;
  std::shared_ptr<TGridAnimations> _gridAnims;
  int _placed = 0;

  TGrid();

  int IsValidPlacement(int x, int y, const TDomino& domino);
  int AreCoordinatesInRange(int x, int y) const;
  int PlaceDomino(int x, int y, const TDomino& domino);
  int InfectRandomTile();
  int SpreadInfection();
  int Infect(int x, int y);
  int GetNeighborPosition(int x, int y, int& nx, int& ny);
  int RemoveMarked();
  int RemoveAt(int x, int y);
  int SuckColor(int x, int y, int nx, int ny);
  int IsReady() const;
  int Update();
  int AdvanceCombo();
  int CheckMatches();
  int CheckMatch(int x, int y, int value, int& count);
  int DoLegalMovesExist() const;
  int IsEmpty() const;
};
