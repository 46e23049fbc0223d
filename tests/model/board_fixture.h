// Boards drawn as text, and a board wired to a real player with recording fakes, for the board's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/domino.h"
#include "model/player.h"
#include "model/sounds.h"
#include "tests/model/board_invariants.h"
#include "tests/support/fakes.h"

namespace board_fixture {

// One token per cell, rows from the top, separated by blanks:
//   .      an empty cell
//   #      a lone stone of pip 1 (blocks a cell, never matches)
//   P L C  pip P (1 to 6), link L, optional colour C (0 to 5):
//          ^ > v <  a half whose partner lies above, right, below, left (angles 0, 1, 2, 3)
//          o        a single tile (angle -1)
//          the colour defaults to 0 for a half and 2 for a single tile.
// Rows may be shorter than 8 tokens; missing cells are empty.
inline void Load(TGrid& grid, const std::vector<std::string>& rows) {
  for (int x = 0; x < grid._width; ++x)
    for (int y = 0; y < grid._height; ++y) {
      grid._values[x][y] = 0;
      grid._angles[x][y] = 0;
      grid._colors[x][y] = 0;
    }
  grid._spacesFilled = 0;
  for (int y = 0; y < static_cast<int>(rows.size()) && y < grid._height; ++y) {
    std::istringstream line(rows[static_cast<size_t>(y)]);
    std::string token;
    for (int x = 0; line >> token; ++x) {
      if (x >= grid._width) {
        ADD_FAILURE() << "row " << y << " has more than " << grid._width << " cells";
        break;
      }
      if (token == ".") continue;
      int value = 1, angle = Rotation::SingleTile, color = 3;
      if (token != "#") {
        value = token[0] - '0';
        const std::string links = "^>v<";
        auto link = token.size() > 1 ? links.find(token[1]) : std::string::npos;
        angle = link == std::string::npos ? Rotation::SingleTile : static_cast<int>(link);
        color = token.size() > 2 ? token[2] - '0' : (angle == Rotation::SingleTile ? 2 : 0);
        if (value < 1 || value > 6 || token.size() < 2 || token.size() > 3 ||
            (token[1] != 'o' && link == std::string::npos) || color < 0 || color > 5)
          ADD_FAILURE() << "bad cell \"" << token << "\" at (" << x << ", " << y << ")";
      }
      grid._values[x][y] = value;
      grid._angles[x][y] = angle;
      grid._colors[x][y] = color;
      ++grid._spacesFilled;
    }
  }
}

inline int Occupied(const TGrid& grid) {
  int n = 0;
  for (int x = 0; x < grid._width; ++x)
    for (int y = 0; y < grid._height; ++y) n += grid._values[x][y] != 0;
  return n;
}

// The board in the notation of Load, every colour written out, one line per row.
inline std::string Draw(const TGrid& grid) {
  const char links[] = "^>v<";
  std::string out;
  for (int y = 0; y < grid._height; ++y) {
    for (int x = 0; x < grid._width; ++x) {
      if (x) out += ' ';
      int v = grid._values[x][y], a = grid._angles[x][y];
      if (v == 0) {
        out += " . ";
        continue;
      }
      out += static_cast<char>('0' + v);
      out += a >= 0 && a <= 3 ? links[a] : (a == Rotation::SingleTile ? 'o' : '?');
      out += static_cast<char>('0' + grid._colors[x][y]);
    }
    out += '\n';
  }
  return out;
}

inline std::string Draw(const std::vector<std::string>& rows) {
  TGrid grid;
  Load(grid, rows);
  return Draw(grid);
}

// One digit per cell, one line per row: the marks, or the _isNew flags.
inline std::string Cells(const TCellGrid& cells) {
  std::string out;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) out += static_cast<char>('0' + cells[x][y]);
    out += '\n';
  }
  return out;
}

inline std::string Cells(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& row : rows) out += row + '\n';
  return out;
}

inline std::string Queue(const TPositionList& list) {
  std::string out;
  for (const auto& p : list) out += (out.empty() ? "" : " ") + p->ToString();
  return out;
}

inline std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// "color 0 pip 4 at 2,3", and for a moving record "... moving 0,0.0666667".
inline std::vector<std::string> Records(const platform::LinkedList<TSlideTile>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) {
    std::string s = "color " + std::to_string(r->color) + " pip " + std::to_string(r->number) +
                    " at " + Num(r->x) + "," + Num(r->y);
    if (r->xm != 0.0f || r->ym != 0.0f) s += " moving " + Num(r->xm) + "," + Num(r->ym);
    out.push_back(s);
  }
  return out;
}

// "combo 1 score 40 at 3,3"
inline std::vector<std::string> Labels(const TGridAnimations& anims) {
  std::vector<std::string> out;
  for (const auto& l : anims._scores)
    out.push_back("combo " + std::to_string(l->combo) + " score " + std::to_string(l->score) +
                  " at " + Num(l->x) + "," + Num(l->y));
  return out;
}

inline TDomino Piece(int first, int second, int angle, int color0 = 0, int color1 = 1) {
  TDomino d;
  d.numbers = {first, second};
  d.colors = {color0, color1};
  d.angle = angle;
  return d;
}

// A board with a real player, recording sound, and scripted draws. The cues are loaded
// through the recording audio so that every play is recorded by its file name.
class BoardTest : public ::testing::Test {
 protected:
  fakes::ScriptedInput input;
  fakes::RecordingAudio audio;
  fakes::ScriptedRandom random;
  fakes::Installed installed{&input, &audio, &random};
  TGrid grid;
  std::shared_ptr<TPlayer> player;

  void SetUp() override {
    BuildPipPairs();
    LoadSounds();
    player = std::make_shared<TPlayer>();
    grid._player = player;
    // The supply's own deals are no business of the board.
    random.requests.clear();
  }

  void Load(const std::vector<std::string>& rows) { board_fixture::Load(grid, rows); }

  // One frame as the game runs it, up to the board's step.
  void Frame() {
    player->Update();
    grid.Update();
  }

  // The worked chain: an upright 4-6 at (2, 3), and a 4-6 hanging down from (3, 3) placed
  // beside it after an idle frame.
  void PlaceTwoStepChain() {
    Load({". . . . . . . .",  //
          ". . . . . . . .",  //
          ". . 6v1 . . . . .",
          ". . 4^0 . . . . ."});
    Frame();
    grid.PlaceDomino(3, 3, Piece(4, 6, Rotation::TopHalf));
  }

  std::vector<std::pair<int, int>> Draws(int count, int low, int high) {
    return std::vector<std::pair<int, int>>(static_cast<size_t>(count), {low, high});
  }
};

}  // namespace board_fixture
