// The mouse cursor with its button table, and the player's life, pause and score.
#include "model/player.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/input.h"

std::unique_ptr<std::array<int, 5>> ButtonState;

namespace {

constexpr int CellPixels = 48;

int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

int TMouseCursor::Update() {
  X = platform::MouseX();
  Y = platform::MouseY();
  // The cell comes from a second reading of the pointer, not from X and Y.
  TileX = platform::MouseX() / CellPixels;
  TileY = platform::MouseY() / CellPixels;
  WouldPlace = MouseUp(platform::MOUSE_LEFT);

  int shift = platform::KeyDown(platform::KEY_LSHIFT);
  if (shift == 0) shift = platform::KeyDown(platform::KEY_RSHIFT);
  shift = shift != 0 ? 1 : 0;

  // Sources are read only until one has hits; the others keep theirs for a later update.
  int clockwise = platform::MouseHits(platform::MOUSE_RIGHT);
  if (clockwise == 0) clockwise = platform::KeyHits(platform::KEY_X);
  if (clockwise == 0) clockwise = platform::KeyHits(platform::KEY_SPACE);

  int turn;
  if (clockwise != 0 && shift == 1) {
    // Z stays unread here: the frame's own Z query gets those hits.
    turn = -1;
  } else {
    turn = clockwise - platform::KeyHits(platform::KEY_Z);
  }
  if (Rotate == 0) Rotate = turn;
  return 0;
}

int TMouseCursor::MouseUp(int button) {
  if (!ButtonState) ButtonState = std::make_unique<std::array<int, 5>>();
  // The table has entries for buttons 0 to 4 only.
  if (button < 0 || button >= static_cast<int>(ButtonState->size())) return 0;
  int& held = (*ButtonState)[static_cast<size_t>(button)];
  int result = 0;
  if (platform::MouseDown(button) == 0) result = held;
  held = platform::MouseDown(button);
  return result;
}

TPlayer::TPlayer() {
  // The cursor comes before the supply, whose making deals the previews.
  Cursor = std::make_shared<TMouseCursor>();
  Well = std::make_shared<RandomPieceWell>();
}

int TPlayer::IncreaseScore(int points) {
  _score = ClampToInt(static_cast<long long>(_score) + points);

  int kept = std::max(_lifePause / 2, 0) + LifePause;
  // Points are never negative in play; a negative credit adds no pause of its own.
  double root = std::sqrt(static_cast<double>(std::max(points, 0)));
  double pause = static_cast<double>(kept) + root / 2.0;
  _lifePause = static_cast<int>(std::min(static_cast<double>(MaxPause), pause));

  long long gain = std::max(0LL, (static_cast<long long>(points) - 35) * 10);
  life = ClampToInt(std::min<long long>(DefaultLife, static_cast<long long>(life) + gain));
  return 0;
}

int TPlayer::Score() const { return _score; }

int TPlayer::CreditDominos(int count) {
  _dominos = ClampToInt(static_cast<long long>(_dominos) + count);
  return 0;
}

int TPlayer::Dominos() const { return _dominos; }

int TPlayer::Update() {
  Cursor->Update();
  // Held at 0 rather than counting down for ever: the drain reads both alike.
  if (_lifePause > 0) _lifePause--;
  if (_lifePause <= 0) life = ClampToInt(std::max(0LL, static_cast<long long>(life) - _lifeLoss));
  return 0;
}
