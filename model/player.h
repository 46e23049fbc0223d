// The player's cursor and the player: piece in hand, life, pause, score.
#pragma once

#include <array>
#include <memory>

#include "model/domino.h"
#include "model/piece_well.h"

class TCursor {
 public:
  virtual ~TCursor() = default;

  int TileX = 0;
  int TileY = 0;
  int X = 0;
  int Y = 0;
  int WouldPlace = 0;
  int Rotate = 0;

  virtual int Update() = 0;
};

class TMouseCursor : public TCursor {
 public:
  int Update() override;
  int MouseUp(int button);
};

// Held state per button number 0 to 4 as the last MouseUp for it found it;
// one table for every cursor, made by the first MouseUp.
extern std::unique_ptr<std::array<int, 5>> ButtonState;

class TPlayer {
 public:
  static constexpr int DefaultLife = 50000;
  static constexpr int LifePause = 30;
  static constexpr int MaxPause = 180;

  TDominoRef active;
  int angle = 0;
  std::shared_ptr<TCursor> Cursor;
  int life = DefaultLife;
  int _lifeLoss = 15;
  std::shared_ptr<IPieceWell> Well;
  int _isValidPlay = 0;
  int _lifePause = 120;
  int _score = 0;
  int _dominos = 0;

  TPlayer();
  int IncreaseScore(int points);
  int Score() const;
  int CreditDominos(int count);
  int Dominos() const;
  int Update();
};
