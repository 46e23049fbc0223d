// Input no player means to give: storms of presses in one frame, a pointer far outside the window,
// a drag released above and left of it. The game keeps its piece, its board and its angles sound.
#include <climits>
#include <string>
#include <vector>

#include "tests/app/shell_fixture.h"

namespace {

const std::initializer_list<int> kPlainPieces = {1, 2, 3, 4};

class HostileInputTest : public ShellTest {
 protected:
  // A whole pass of the frame loop, as the game runs it; it must never ask to end.
  void Pass() { ASSERT_EQ(RunFrame(), 0); }

  void PressAt(int x, int y) {
    input.x = x;
    input.y = y;
    input.buttonsDown[platform::MOUSE_LEFT] = 1;
    Pass();
  }
  void ReleaseAt(int x, int y) {
    input.x = x;
    input.y = y;
    input.buttonsDown[platform::MOUSE_LEFT] = 0;
    Pass();
  }

  // The game still answers: a release over an empty cell lays the piece there.
  void ExpectAPlacementStillWorks() {
    TDominoRef piece = Player->active;
    ASSERT_NE(piece, nullptr);
    const int filled = Grid->_spacesFilled;
    TakePlays();
    PressAt(3 * 48 + 24, 5 * 48 + 24);
    ReleaseAt(3 * 48 + 24, 5 * 48 + 24);
    EXPECT_EQ(TakePlays(), Sounds{"place.wav"});
    EXPECT_EQ(Player->active, nullptr);
    EXPECT_EQ(Grid->_spacesFilled, filled + 2);
  }
};

struct StormCase {
  const char* name;
  int button;  // 0: a key
  int key;
  bool shift;
  int hits;
  int angle;  // from 0
};

const StormCase kStorms[] = {
    {"400 right clicks", platform::MOUSE_RIGHT, 0, false, 400, 0},
    {"401 right clicks", platform::MOUSE_RIGHT, 0, false, 401, 1},
    {"a count at the top of int", platform::MOUSE_RIGHT, 0, false, INT_MAX, 3},
    {"999 presses of Z", 0, platform::KEY_Z, false, 999, 1},
    {"1002 presses of X", 0, platform::KEY_X, false, 1002, 2},
    {"any number with Shift is one step back", 0, platform::KEY_SPACE, true, 100000, 3},
};

TEST_F(HostileInputTest, AStormOfTurnsInOneFrameTurnsOnceByItsSumModuloFour) {
  for (const StormCase& c : kStorms) {
    SCOPED_TRACE(c.name);
    ButtonState.reset();
    StartWith(kPlainPieces);
    PointAt(2, 2);
    Pass();
    TakePlays();
    input.keysDown[platform::KEY_LSHIFT] = c.shift ? 1 : 0;
    if (c.button)
      input.PressButton(c.button, c.hits);
    else
      input.PressKey(c.key, c.hits);
    Pass();
    input.keysDown[platform::KEY_LSHIFT] = 0;
    EXPECT_EQ(Player->active->angle, c.angle);
    EXPECT_EQ(TakePlays(), Sounds{"blip1.wav"});
    EXPECT_EQ(Player->Cursor->Rotate, 0);
    // Nothing of the storm is left for later frames, and the Z key infected nothing.
    Pass();
    EXPECT_EQ(Player->active->angle, c.angle);
    EXPECT_TRUE(TakePlays().empty());
    ExpectAPlacementStillWorks();
  }
}

TEST_F(HostileInputTest, StormsOnEveryFrameKeepEveryAngleInRange) {
  StartWith(kPlainPieces);
  PointAt(2, 2);
  for (int frame = 0; frame < 300; ++frame) {
    input.keysDown[platform::KEY_LSHIFT] = frame % 3 == 0 ? 1 : 0;
    input.PressButton(platform::MOUSE_RIGHT, 100 + frame);
    input.PressKey(platform::KEY_Z, 7 * frame);
    input.PressKey(platform::KEY_X, frame % 5);
    input.PressKey(platform::KEY_SPACE, 250);
    Pass();
    ASSERT_GE(Player->active->angle, 0);
    ASSERT_LE(Player->active->angle, 3);
  }
  input.keysDown[platform::KEY_LSHIFT] = 0;
  // The keys' hits left over from the last frame are taken in the next ones.
  Frames(3);
  ExpectAPlacementStillWorks();
}

TEST_F(HostileInputTest, ATurnStormWithTheHandEmptyWaitsForTheNextPiece) {
  StartWith(kPlainPieces);
  PressAt(2 * 48 + 24, 2 * 48 + 24);
  ReleaseAt(2 * 48 + 24, 2 * 48 + 24);
  ASSERT_EQ(Player->active, nullptr);
  input.PressButton(platform::MOUSE_RIGHT, 501);
  Pass();
  while (!Player->active) Pass();
  // The dealing frame leaves the turn pending; the next applies it once.
  Pass();
  EXPECT_EQ(Player->active->angle, 1);
  EXPECT_EQ(Player->Cursor->Rotate, 0);
}

struct FarPoint {
  const char* name;
  int x, y;
};

const FarPoint kFarPoints[] = {
    {"far above and left", -100000, -100000},
    {"one cell left of the window", -48, 200},
    {"one cell above the window", 200, -48},
    {"the window's far corner", 800, 600},
    {"far right", 1000000, 100},
    {"far below", 100, 1000000},
    {"near the bottom of int", INT_MIN / 2, INT_MIN / 2},
    {"near the top of int", INT_MAX / 2, INT_MAX / 2},
};

TEST_F(HostileInputTest, ReleasesAndInfectionsFarOutsideTheWindowAreRefused) {
  for (const FarPoint& p : kFarPoints) {
    SCOPED_TRACE(p.name);
    ButtonState.reset();
    StartWith(kPlainPieces);
    PlaceAt(1, 1);
    Frames(40);  // the next piece is dealt
    ASSERT_NE(Player->active, nullptr);
    TDominoRef piece = Player->active;
    TakePlays();

    PressAt(p.x, p.y);
    ReleaseAt(p.x, p.y);
    EXPECT_EQ(TakePlays(), Sounds{"noway.wav"});
    EXPECT_EQ(Player->active, piece);
    EXPECT_EQ(Grid->_spacesFilled, 2);

    // Shift and a clockwise turn leave the Z hit to the shell, which infects the cell under the pointer.
    input.keysDown[platform::KEY_LSHIFT] = 1;
    input.PressButton(platform::MOUSE_RIGHT);
    input.PressKey(platform::KEY_Z);
    Pass();
    input.keysDown[platform::KEY_LSHIFT] = 0;
    EXPECT_EQ(TakePlays(), Sounds{"blip1.wav"});
    EXPECT_NE(Grid->_colors[1][1], 4);
    EXPECT_NE(Grid->_colors[1][0], 4);
    ExpectAPlacementStillWorks();
  }
}

TEST_F(HostileInputTest, ADragReleasedAboveAndLeftOfTheWindowLaysNothing) {
  StartWith(kPlainPieces);
  TDominoRef piece = Player->active;
  PressAt(2 * 48 + 24, 2 * 48 + 24);
  for (int x = 0, y = 0; x > -3000; x -= 250, y -= 170) {
    input.x = 2 * 48 + x;
    input.y = 2 * 48 + y;
    Pass();
  }
  ReleaseAt(-3000, -2000);
  EXPECT_EQ(TakePlays(), Sounds{"noway.wav"});
  EXPECT_EQ(Player->active, piece);
  EXPECT_EQ(Grid->_spacesFilled, 0);
  ExpectAPlacementStillWorks();
}

}  // namespace
