// A whole game without a window: a scripted player moves the pointer, turns and drops pieces,
// and the model runs each frame in the game's own order. Shared by the replay test and the benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/domino.h"
#include "model/player.h"
#include "model/sounds.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "tests/model/board_invariants.h"
#include "tests/support/fakes.h"

namespace scripted_game {

// The seeded stream, with the value of every draw written down beside its bounds.
class DrawLog : public fakes::ScriptedRandom {
 public:
  std::vector<int> values;
  int Rand(int low, int high) override {
    int value = ScriptedRandom::Rand(low, high);
    values.push_back(value);
    return value;
  }
};

struct Stats {
  int frames = 0;
  int placements = 0;
  int refusals = 0;
  int turns = 0;
  int scoringSteps = 0;
  int chainSteps = 0;  // steps after a chain's first that scored: slid tiles matched
  int maxCombo = 0;
  int bonusCues = 0;   // combo cues on a chain's first step
  int infections = 0;
  int spreads = 0;     // infections on a placement beyond the one it may plant
  int gameOvers = 0;
  int lifeRanOut = 0;
  int stuckFrames = 0;  // frames with a piece in hand that fits nowhere
};

// FNV-1a over 32-bit words.
class Digest {
 public:
  void Add(int v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
      _h ^= (u >> (8 * i)) & 0xffu;
      _h *= 1099511628211ULL;
    }
  }
  void Add(float f) {
    int bits;
    std::memcpy(&bits, &f, sizeof bits);
    Add(bits);
  }
  uint64_t Value() const { return _h; }

 private:
  uint64_t _h = 1469598103934665603ULL;
};

class Game {
 public:
  fakes::ScriptedInput input;
  fakes::RecordingAudio audio;
  DrawLog random;

 private:
  fakes::Installed _installed{&input, &audio, &random};

 public:
  std::shared_ptr<TGrid> grid;
  std::shared_ptr<TPlayer> player;
  Stats stats;

  // keepLogs false drops the recorded plays and draws after every frame, for long runs.
  explicit Game(uint32_t seed, bool keepLogs = true) : _keepLogs(keepLogs) {
    BuildPipPairs();
    LoadSounds();
    ButtonState.reset();  // the held-button table outlives every cursor
    random.Seed(seed);
    grid = std::make_shared<TGrid>();
    player = std::make_shared<TPlayer>();
    grid->_player = player;
    player->active = player->Well->GetNext();
  }

  void Frame() {
    ++stats.frames;
    size_t plays = audio.plays.size();
    Script();

    player->Update();

    bool checking = !grid->_checkAt.IsEmpty();
    int comboBefore = grid->_combo;
    int scoreBefore = player->Score();
    grid->Update();
    if (checking) {
      if (player->Score() > scoreBefore) {
        ++stats.scoringSteps;
        if (_stepInChain > 0) ++stats.chainSteps;
        if (_stepInChain == 0 && comboBefore == 0 && grid->_combo > 1) ++stats.bonusCues;
      }
      ++_stepInChain;
    }
    stats.maxCombo = std::max(stats.maxCombo, grid->_combo);

    TCursor& cursor = *player->Cursor;
    if (player->active) {
      TDomino& piece = *player->active;
      player->_isValidPlay = grid->IsValidPlacement(cursor.TileX, cursor.TileY, piece);
      if (cursor.Rotate != 0) {
        piece.Rotate(cursor.Rotate);
        cursor.Rotate = 0;
        platform::PlaySound(BlipSound);
        ++stats.turns;
      }
      if (cursor.WouldPlace) {
        if (grid->IsValidPlacement(cursor.TileX, cursor.TileY, piece)) {
          size_t before = audio.plays.size();
          grid->PlaceDomino(cursor.TileX, cursor.TileY, piece);
          int caught = static_cast<int>(audio.plays.size() - before);
          stats.spreads += grid->_placed % 16 == 0 ? std::max(caught - 1, 0) : caught;
          player->angle = piece.angle;
          player->active = nullptr;
          platform::PlaySound(PlaceSound);
          ++stats.placements;
          _stepInChain = 0;
        } else {
          platform::PlaySound(NoWaySound);
          ++stats.refusals;
        }
      }
    } else if (grid->IsReady()) {
      player->active = player->Well->GetNext();
      player->active->angle = player->angle;
      if (!grid->DoLegalMovesExist() || player->life == 0) {
        ++stats.gameOvers;
        if (player->life == 0) ++stats.lifeRanOut;
        player->life = TPlayer::DefaultLife;
      }
    }
    if (platform::KeyHits(platform::KEY_Z)) grid->Infect(cursor.TileX, cursor.TileY);

    for (size_t i = plays; i < audio.plays.size(); ++i)
      if (audio.plays[i] == "virus.wav") ++stats.infections;
    input.queries.clear();
    if (!_keepLogs) {
      audio.plays.clear();
      random.requests.clear();
      random.values.clear();
    }
  }

  // Everything a frame can change, folded into one number.
  uint64_t State() const {
    Digest d;
    const TGrid& g = *grid;
    for (const TCellGrid* cells : {&g._values, &g._angles, &g._colors, &g._marked, &g._isNew})
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) d.Add((*cells)[x][y]);
    for (int v : {g._combo, g._wait, g._spacesFilled, g._placed, g._lastRemovedX, g._lastRemovedY})
      d.Add(v);
    for (const TPositionList* list : {&g._checkAt, &g._nextCheckAt}) {
      d.Add(list->Count());
      for (const auto& p : *list) {
        d.Add(p->x);
        d.Add(p->y);
      }
    }
    const TGridAnimations& anims = *g._gridAnims;
    for (const auto* list : {&anims._clears, &anims._sliders}) {
      d.Add(list->Count());
      for (const auto& r : *list) {
        d.Add(r->color);
        d.Add(r->number);
        for (float f : {r->x, r->y, r->xm, r->ym, r->life}) d.Add(f);
      }
    }
    d.Add(anims._scores.Count());
    for (const auto& l : anims._scores) {
      d.Add(l->combo);
      d.Add(l->score);
      for (float f : {l->x, l->y, l->life}) d.Add(f);
    }
    const TPlayer& p = *player;
    for (int v : {p.life, p._score, p._dominos, p._lifePause, p.angle, p._isValidPlay}) d.Add(v);
    const TCursor& c = *p.Cursor;
    for (int v : {c.X, c.Y, c.TileX, c.TileY, c.WouldPlace, c.Rotate}) d.Add(v);
    auto piece = [&d](const TDominoRef& piece) {
      d.Add(piece ? 1 : 0);
      if (!piece) return;
      for (int v : {piece->numbers[0], piece->numbers[1], piece->colors[0], piece->colors[1],
                    piece->angle})
        d.Add(v);
    };
    piece(p.active);
    for (int i = 0; i < p.Well->PreviewLength(); ++i) piece(p.Well->PreviewPiece(i));
    return d.Value();
  }

  std::string BrokenInvariant() const { return board_invariants::Broken(*grid); }

 private:
  struct Plan {
    int x = 0, y = 0, angle = 0, score = 0;
  };
  enum class Phase { Idle, Think, Aim, Release };

  bool _keepLogs;
  Phase _phase = Phase::Idle;
  int _thinkFrames = 0;
  int _pieces = 0;
  int _stepInChain = 0;
  bool _fumble = false;
  TDomino* _seen = nullptr;
  Plan _plan;

  static constexpr int Cell = 48;

  // The pointer's input for this frame, from what the previous frame left on screen.
  void Script() {
    input.keysDown[platform::KEY_LSHIFT] = 0;
    TDomino* piece = player->active.get();
    if (!piece) {
      _phase = Phase::Idle;
      _seen = nullptr;
      input.buttonsDown[platform::MOUSE_LEFT] = 0;
      // The pointer drifts while the board works.
      input.x = (input.x + 37) % 700;
      input.y = (input.y + 23) % 560;
      return;
    }
    if (piece != _seen) {
      _seen = piece;
      ++_pieces;
      _phase = Phase::Think;
      _thinkFrames = (_pieces * 5) % 7;
      // Once in a while the player walks away until life has run out, then drops the
      // piece where it scores nothing, so the next deal finds life at 0.
      if (_pieces % 700 == 350) _thinkFrames = 3600;
      // Now and then the player lets go over the panel, or over a taken cell.
      _fumble = _pieces % 9 == 0 || _pieces % 13 == 0;
    }
    switch (_phase) {
      case Phase::Idle:
      case Phase::Think:
        input.x = (input.x * 7 + 101) % 384;
        input.y = (input.y * 5 + 77) % 384;
        if (_thinkFrames-- > 0) break;
        [[fallthrough]];
      case Phase::Aim: {
        if (_fumble) {
          _plan = Miss(*piece);
        } else {
          _plan = Best(*piece, _pieces % 700 == 350);
          if (_plan.score == kNowhere) {
            ++stats.stuckFrames;
            _plan = Miss(*piece);
          }
        }
        input.x = _plan.x * Cell + 5 + (_pieces * 11) % 38;
        input.y = _plan.y * Cell + 5 + (_pieces * 17) % 38;
        int turn = (_plan.angle - piece->angle + 4) % 4;
        if (turn == 3) {
          input.keysDown[platform::KEY_LSHIFT] = 1;  // Shift turns the right button back
          input.PressButton(platform::MOUSE_RIGHT);
        } else if (turn > 0) {
          input.PressButton(platform::MOUSE_RIGHT, turn);
        }
        input.buttonsDown[platform::MOUSE_LEFT] = 1;
        _phase = Phase::Release;
        break;
      }
      case Phase::Release:
        input.buttonsDown[platform::MOUSE_LEFT] = 0;
        _fumble = false;
        _phase = Phase::Aim;  // taken only if the piece is still in hand next frame
        break;
    }
  }

  // A release that the board must refuse: off the board, or onto a taken cell.
  Plan Miss(const TDomino& piece) const {
    Plan plan;
    plan.angle = piece.angle;
    plan.x = 8 + _pieces % 8;
    plan.y = _pieces % 8;
    if (_pieces % 2 == 0) {
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
          if (grid->_values[x][y] != 0) {
            plan.x = x;
            plan.y = y;
          }
    }
    return plan;
  }

  int At(int x, int y) const {
    return grid->AreCoordinatesInRange(x, y) ? grid->_values[x][y] : -1;
  }
  bool Matchable(int x, int y) const {
    return At(x, y) > 0 && grid->_colors[x][y] != 3;
  }

  // What a half with pip value at (x, y) is worth, its partner standing at (ox, oy).
  int Worth(int x, int y, int value, int color, int ox, int oy) const {
    if (color == 3) return 0;
    static const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    int worth = 0;
    for (int d = 0; d < 4; ++d) {
      int nx = x + dx[d], ny = y + dy[d];
      if ((nx == ox && ny == oy) || At(nx, ny) <= 0) continue;
      ++worth;  // keep the pile together
      if (At(nx, ny) != value || !Matchable(nx, ny)) continue;
      worth += 20;
      // The neighbour's partner will slide into its cell: will it find an equal tile there?
      int a = grid->_angles[nx][ny];
      if (a == Rotation::SingleTile) continue;
      int mx = nx + Rotation::XOffset(a), my = ny + Rotation::YOffset(a);
      int slid = At(mx, my);
      for (int e = 0; e < 4; ++e) {
        int qx = nx + dx[e], qy = ny + dy[e];
        if ((qx == mx && qy == my) || (qx == x && qy == y)) continue;
        if (At(qx, qy) == slid && Matchable(qx, qy)) worth += 12;
      }
    }
    return worth;
  }

  static constexpr int kNowhere = -1000000;

  // The placement worth most, or least when the player means to score nothing.
  Plan Best(const TDomino& piece, bool worst) const {
    Plan best;
    best.score = kNowhere;
    TDomino probe = piece;
    for (int y = 7; y >= 0; --y)
      for (int x = 0; x < 8; ++x)
        for (int a = 0; a < 4; ++a) {
          probe.angle = a;
          if (!grid->IsValidPlacement(x, y, probe)) continue;
          int x1 = x + Rotation::XOffset(a), y1 = y + Rotation::YOffset(a);
          int score = Worth(x, y, piece.numbers[0], piece.colors[0], x1, y1) +
                      Worth(x1, y1, piece.numbers[1], piece.colors[1], x, y);
          if (piece.numbers[0] == piece.numbers[1] && piece.colors[1] != 3) score += 20;
          if (worst) score = -score;
          if (score > best.score) best = Plan{x, y, a, score};
        }
    return best;
  }
};

}  // namespace scripted_game
