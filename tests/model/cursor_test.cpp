// The mouse cursor: its input queries in order, turn requests, releases and pointer cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/player.h"
#include "tests/support/fakes.h"

namespace {

using Queries = std::vector<std::string>;

// Every Update starts with these six queries: the pointer position twice, then the left button's
// held state twice.
const Queries kPointer = {"MouseX", "MouseY", "MouseX", "MouseY", "MouseDown 1", "MouseDown 1"};

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { ButtonState.reset(); }
  void TearDown() override { ButtonState.reset(); }

  // The queries of one update after the pointer and the left button.
  Queries UpdateTail() {
    input.queries.clear();
    cursor.Update();
    Queries q = input.queries;
    EXPECT_GE(q.size(), kPointer.size());
    EXPECT_EQ(Queries(q.begin(), q.begin() + 6), kPointer);
    return Queries(q.begin() + 6, q.end());
  }

  fakes::ScriptedInput input;
  fakes::Installed installed{&input, nullptr, nullptr};
  TMouseCursor cursor;
};

}  // namespace

// The read order is left shift, right shift, right button, X, space, Z. Left shift held skips
// right shift. Without shift, the first of button, X and space with hits gives that many clockwise
// turns, then Z hits are subtracted, so X 1 and Z 1 give 0. With shift, the first control with
// hits gives one turn back, -1, and reading stops.
TEST_F(CursorTest, TurnControlsAreReadOnlyAsFarAsNeeded) {
  const std::string L = "KeyDown 160", R = "KeyDown 161", B = "MouseHits 2", X = "KeyHits 88",
                    S = "KeyHits 32", Z = "KeyHits 90";
  struct Case {
    const char* name;
    int lshift, rshift;            // held
    int right, x, space, z;        // presses
    Queries tail;
    int rotate;
    // Hits left in the fake show what the update did not consume.
    int xLeft, zLeft;  // hits left for later queries
  };
  const Case cases[] = {
      {"nothing pressed", 0, 0, 0, 0, 0, 0, {L, R, B, X, S, Z}, 0, 0, 0},
      {"left shift spares the right one", 1, 0, 0, 0, 0, 0, {L, B, X, S, Z}, 0, 0, 0},
      {"two right presses", 0, 0, 2, 0, 0, 0, {L, R, B, Z}, 2, 0, 0},
      {"right button leaves X unread", 0, 0, 1, 1, 0, 0, {L, R, B, Z}, 1, 1, 0},
      {"X", 0, 0, 0, 1, 0, 0, {L, R, B, X, Z}, 1, 0, 0},
      {"space", 0, 0, 0, 0, 3, 0, {L, R, B, X, S, Z}, 3, 0, 0},
      {"shift and right leave Z to the frame", 0, 1, 1, 0, 0, 1, {L, R, B}, -1, 0, 1},
      {"shift turns back once whatever the count", 1, 0, 3, 0, 0, 0, {L, B}, -1, 0, 0},
      {"X and Z cancel", 0, 0, 0, 1, 0, 1, {L, R, B, X, Z}, 0, 0, 0},
      {"shift and Z alone", 1, 0, 0, 0, 0, 1, {L, B, X, S, Z}, -1, 0, 0},
      {"two Z presses", 0, 0, 0, 0, 0, 2, {L, R, B, X, S, Z}, -2, 0, 0},
  };
  for (const Case& c : cases) {
    input = fakes::ScriptedInput{};
    input.keysDown[160] = c.lshift;
    input.keysDown[161] = c.rshift;
    input.PressButton(2, c.right);
    input.PressKey(88, c.x);
    input.PressKey(32, c.space);
    input.PressKey(90, c.z);
    cursor.Rotate = 0;
    EXPECT_EQ(UpdateTail(), c.tail) << c.name;
    EXPECT_EQ(cursor.Rotate, c.rotate) << c.name;
    EXPECT_EQ(input.keyHits[88], c.xLeft) << c.name;
    EXPECT_EQ(input.keyHits[90], c.zLeft) << c.name;
  }
}

// The first update takes the right button and leaves X's hit unread. The next update then turns by
// that hit.
TEST_F(CursorTest, UnreadHitsTurnInALaterUpdate) {
  input.PressButton(2);
  input.PressKey(88);
  cursor.Update();
  EXPECT_EQ(cursor.Rotate, 1);
  cursor.Rotate = 0;  // the frame applies the turn
  cursor.Update();
  EXPECT_EQ(cursor.Rotate, 1) << "the X press waited for this update";
  cursor.Rotate = 0;
  cursor.Update();
  EXPECT_EQ(cursor.Rotate, 0);
}

// While a turn is pending, the update still consumes the button and Z hits but keeps Rotate at 3,
// so those presses are lost.
TEST_F(CursorTest, PendingTurnIsKeptAndNewPressesAreLost) {
  cursor.Rotate = 3;
  input.PressButton(2, 2);
  input.PressKey(90);
  cursor.Update();
  EXPECT_EQ(cursor.Rotate, 3);
  EXPECT_EQ(input.buttonHits[2], 0);
  EXPECT_EQ(input.keyHits[90], 0);
  cursor.Rotate = 0;
  cursor.Update();
  EXPECT_EQ(cursor.Rotate, 0);
}

// WouldPlace is 1 only on the update where the held state goes from 1 to 0. Staying released gives
// 0 again, and at the end every button in the table reads released.
TEST_F(CursorTest, ReleaseRaisesWouldPlaceOnce) {
  // Left button held per update, and the WouldPlace that update gives.
  struct Step {
    int held, wouldPlace;
  };
  const Step steps[] = {{1, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}, {0, 0}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    input.buttonsDown[1] = steps[i].held;
    cursor.Update();
    EXPECT_EQ(cursor.WouldPlace, steps[i].wouldPlace) << "update " << i;
  }
  ASSERT_TRUE(ButtonState);
  EXPECT_EQ((*ButtonState), (std::array<int, 5>{0, 0, 0, 0, 0}));
}

// With no table yet, the first update only records the held state, so even a released button does
// not place.
TEST_F(CursorTest, FirstUpdateNeverPlaces) {
  for (int held : {0, 1}) {
    ButtonState.reset();
    input.buttonsDown[1] = held;
    cursor.Update();
    EXPECT_EQ(cursor.WouldPlace, 0) << held;
    ASSERT_TRUE(ButtonState);
    EXPECT_EQ((*ButtonState)[1], held);
  }
}

// A hit alone leaves the held state at 0, and releases are found by comparing held states.
TEST_F(CursorTest, ClickBetweenUpdatesIsNotSeen) {
  cursor.Update();
  input.PressButton(1);  // pressed and released again before the next update
  cursor.Update();
  EXPECT_EQ(cursor.WouldPlace, 0);
  EXPECT_EQ(input.buttonHits[1], 1) << "releases are told by held states, never by hits";
}

// The cursor's update records held. `other` then sees the release and records it in the shared
// table, so the cursor's own call finds no change and returns 0.
TEST_F(CursorTest, ButtonTableIsSharedByAllCursors) {
  TMouseCursor other;
  input.buttonsDown[1] = 1;
  cursor.Update();
  input.buttonsDown[1] = 0;
  EXPECT_EQ(other.MouseUp(1), 1);
  EXPECT_EQ(cursor.MouseUp(1), 0);
}

// An index outside the table returns 0 without even querying the input.
TEST_F(CursorTest, ButtonsOutsideTheTableAreNeverUp) {
  input.buttonsDown[7] = 1;
  EXPECT_EQ(cursor.MouseUp(7), 0);
  input.buttonsDown[7] = 0;
  EXPECT_EQ(cursor.MouseUp(7), 0);
  EXPECT_EQ(cursor.MouseUp(-1), 0);
  EXPECT_TRUE(input.queries.empty());
}

// The cell is the pixel divided by 48 with the fraction cut off toward zero. Both 47 and -47 land
// in cell 0, and -48 is the first pixel of cell -1. At (200,599) the cell is (4,12), and Update
// itself returns 0.
TEST_F(CursorTest, PointerCells) {
  struct Case {
    int pixel, cell;
  };
  const Case cases[] = {{0, 0},   {47, 0},  {48, 1},  {95, 1},   {383, 7},   {384, 8},
                        {799, 16}, {-1, 0}, {-47, 0}, {-48, -1}, {-95, -1}, {-96, -2}};
  for (const Case& c : cases) {
    input.x = c.pixel;
    input.y = c.pixel;
    cursor.Update();
    EXPECT_EQ(cursor.X, c.pixel);
    EXPECT_EQ(cursor.Y, c.pixel);
    EXPECT_EQ(cursor.TileX, c.cell) << c.pixel;
    EXPECT_EQ(cursor.TileY, c.cell) << c.pixel;
  }
  input.x = 200;
  input.y = 599;
  cursor.Update();
  EXPECT_EQ(cursor.TileX, 4);
  EXPECT_EQ(cursor.TileY, 12);
  EXPECT_EQ(cursor.Update(), 0);
}
