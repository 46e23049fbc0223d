// The per-frame update: turning, placing or refusing the piece in hand, dealing, the notice, the Z key.
#include <string>
#include <vector>

#include "tests/app/shell_fixture.h"

namespace {

// Pip-pair slots of the first four dealt pieces: (1, 2), (1, 3), (1, 4), (1, 5).
const std::initializer_list<int> kPlainPieces = {1, 2, 3, 4};

struct SameFrameCase {
  const char* name;
  int column, row;
  bool shift;                 // Shift held turns counter-clockwise
  int validBeforeTurn;        // what the panel is told: the piece at angle 0
  int angleAfter;
  Sounds sounds;
  bool placed;
  int partnerColumn, partnerRow;
};

// The piece starts at angle 0, its partner above it.
const SameFrameCase kSameFrameCases[] = {
    {"off the top, turned right onto the board", 0, 0, false, 0, 1, {"blip1.wav", "place.wav"}, true, 1, 0},
    {"off the top, turned left onto the board", 3, 0, true, 0, 3, {"blip1.wav", "place.wav"}, true, 2, 0},
    {"fits, turned right off the board", 7, 3, false, 1, 1, {"blip1.wav", "noway.wav"}, false, 0, 0},
    {"fits, turned left off the board", 0, 3, true, 1, 3, {"blip1.wav", "noway.wav"}, false, 0, 0},
};

TEST_F(ShellTest, TurnAndReleaseInOneFrameTurnFirstThenTestAgain) {
  for (const SameFrameCase& c : kSameFrameCases) {
    SCOPED_TRACE(c.name);
    ButtonState.reset();
    StartWith(kPlainPieces);
    TDominoRef piece = Player->active;
    PointAt(c.column, c.row);
    PressLeft();
    TakePlays();

    input.keysDown[platform::KEY_LSHIFT] = c.shift ? 1 : 0;
    input.PressButton(platform::MOUSE_RIGHT);
    UpdateFrame();  // the release frame
    input.keysDown[platform::KEY_LSHIFT] = 0;

    EXPECT_EQ(Player->_isValidPlay, c.validBeforeTurn);
    EXPECT_EQ(TakePlays(), c.sounds);
    EXPECT_EQ(piece->angle, c.angleAfter);
    EXPECT_EQ(Player->Cursor->Rotate, 0);
    if (c.placed) {
      EXPECT_EQ(Player->active, nullptr);
      EXPECT_EQ(Player->angle, c.angleAfter);
      EXPECT_EQ(Grid->_values[c.column][c.row], 1);
      EXPECT_EQ(Grid->_values[c.partnerColumn][c.partnerRow], 2);
    } else {
      EXPECT_EQ(Player->active, piece);
      EXPECT_EQ(Player->angle, 0);
      EXPECT_EQ(Grid->_spacesFilled, 0);
    }
  }
}

TEST_F(ShellTest, RefusedReleaseKeepsThePieceAndPlaysOnce) {
  StartWith(kPlainPieces);
  TDominoRef piece = Player->active;
  for (int column : {0, 9}) {  // partner off the top; pointer over the panel
    SCOPED_TRACE(column);
    PlaceAt(column, 0);
    EXPECT_EQ(TakePlays(), Sounds{"noway.wav"});
    EXPECT_EQ(Player->active, piece);
    EXPECT_EQ(piece->angle, 0);
    UpdateFrame();
    EXPECT_TRUE(TakePlays().empty());
  }
  EXPECT_EQ(Grid->_spacesFilled, 0);
}

TEST_F(ShellTest, ValidityShownIsThatOfTheAngleTheFrameBeganWith) {
  StartWith(kPlainPieces);
  PointAt(0, 0);
  UpdateFrame();
  EXPECT_EQ(Player->_isValidPlay, 0);  // partner above the board
  input.PressButton(platform::MOUSE_RIGHT);
  UpdateFrame();  // turns to angle 1, partner to the right
  EXPECT_EQ(Player->active->angle, 1);
  EXPECT_EQ(Player->_isValidPlay, 0);
  UpdateFrame();
  EXPECT_EQ(Player->_isValidPlay, 1);
}

TEST_F(ShellTest, NextPieceComesOnThe31stFrameAtThePlacedAngle) {
  StartWith(kPlainPieces);
  PointAt(2, 2);
  TurnClockwise();
  TDominoRef next = Player->Well->PreviewPiece(0);
  ASSERT_EQ(next->angle, 0);

  PlaceAt(2, 2);  // frame N
  ASSERT_EQ(Player->active, nullptr);
  ASSERT_EQ(Player->angle, 1);
  for (int frame = 1; frame <= 30; ++frame) {
    UpdateFrame();
    ASSERT_EQ(Player->active, nullptr) << "frame N + " << frame;
  }
  UpdateFrame();  // N + 31
  EXPECT_EQ(Player->active, next);
  EXPECT_EQ(next->angle, 1);
  // The placement matched nothing: both halves are still there, and no notice.
  EXPECT_EQ(Grid->_values[2][2], 1);
  EXPECT_EQ(Grid->_values[3][2], 2);
  EXPECT_TRUE(system.notices.empty());
  EXPECT_EQ(TakePlays(), (Sounds{"blip1.wav", "place.wav"}));
}

TEST_F(ShellTest, TurnAskedWithEmptyHandWaitsForTheFrameAfterTheDeal) {
  StartWith(kPlainPieces);
  PointAt(2, 2);
  TurnClockwise();
  PlaceAt(2, 2);  // frame N, at angle 1
  TakePlays();

  Frames(4);
  TurnClockwise();  // N + 5: pending
  Frames(4);
  TurnClockwise();  // N + 10: read and lost, one turn is already pending
  ASSERT_EQ(Player->Cursor->Rotate, 1);
  Frames(20);  // to N + 30
  ASSERT_EQ(Player->active, nullptr);

  UpdateFrame();  // N + 31 deals at the carried angle and leaves the turn pending
  ASSERT_NE(Player->active, nullptr);
  EXPECT_EQ(Player->active->angle, 1);
  EXPECT_EQ(Player->Cursor->Rotate, 1);
  EXPECT_TRUE(TakePlays().empty());

  UpdateFrame();
  EXPECT_EQ(Player->active->angle, 2);
  EXPECT_EQ(Player->Cursor->Rotate, 0);
  EXPECT_EQ(TakePlays(), Sounds{"blip1.wav"});
}

TEST_F(ShellTest, DroppedLifeShowsTheNoticeOnlyWhenThePieceIsDealt) {
  StartWith(kPlainPieces);
  Player->life = 0;
  Frames(10);  // life 0 with a piece in hand: nothing yet
  EXPECT_TRUE(system.notices.empty());

  PlaceAt(2, 2);
  Frames(30);
  EXPECT_TRUE(system.notices.empty());
  UpdateFrame();  // the deal
  EXPECT_EQ(system.notices, std::vector<std::string>{"You failed it"});
  EXPECT_EQ(Player->life, 50000);
  ASSERT_NE(Player->active, nullptr);
  EXPECT_EQ(Grid->_values[2][2], 1);
  EXPECT_EQ(Grid->_values[2][1], 2);

  Frames(120);
  EXPECT_EQ(system.notices.size(), 1u);
}

TEST_F(ShellTest, NoRoomLeftShowsTheNoticeOnceAndPlayGoesOn) {
  StartWith(kPlainPieces);
  // Equal pips never touch; the last pair of neighbouring empty cells takes the first piece.
  LayBoard({
      "..345612",
      "34561234",
      "56123456",
      "123.5612",
      "3456.234",
      "56123456",
      "12345612",
      "34561234",
  });
  ASSERT_EQ(Grid->DoLegalMovesExist(), 1);
  Player->life = 1234;
  PointAt(0, 0);
  TurnClockwise();
  PlaceAt(0, 0);
  ASSERT_EQ(Player->active, nullptr);
  Frames(31);

  EXPECT_EQ(system.notices, std::vector<std::string>{"You failed it"});
  EXPECT_EQ(Player->life, 50000);  // set back although life was not 0
  ASSERT_NE(Player->active, nullptr);
  EXPECT_EQ(Grid->DoLegalMovesExist(), 0);
  EXPECT_EQ(Grid->_spacesFilled, 62);

  // The piece can still be turned; every release is refused and no second notice comes.
  TakePlays();
  TurnClockwise();
  PlaceAt(3, 3);
  PlaceAt(4, 4);
  Frames(60);
  EXPECT_EQ(TakePlays(), (Sounds{"blip1.wav", "noway.wav", "noway.wav"}));
  EXPECT_EQ(system.notices.size(), 1u);
}

struct ZCase {
  const char* name;
  int column, row;
  bool infects;
};

// Over the tiles laid in ZKeyInfectsOnlyHitsTheCursorLeftUnread.
const ZCase kZCases[] = {
    {"a tile", 0, 0, true},
    {"an empty cell", 2, 0, false},
    {"an infected tile", 1, 0, false},
    {"off the board", 9, 2, false},
};

TEST_F(ShellTest, ZKeyInfectsOnlyHitsTheCursorLeftUnread) {
  for (bool pieceInHand : {true, false}) {
    for (const ZCase& c : kZCases) {
      SCOPED_TRACE(std::string(c.name) + (pieceInHand ? ", piece in hand" : ", hand empty"));
      ButtonState.reset();
      StartWith(kPlainPieces);
      if (!pieceInHand) {
        PlaceAt(5, 5);  // the board waits 30 frames before the next deal
        UpdateFrame();  // and checks the placed cells before the board is laid below
        ASSERT_EQ(Player->active, nullptr);
      }
      LayBoard({"36......", "........", "........", "........", "........", "........", "........",
                "........"});
      Grid->_colors[1][0] = 4;
      TakePlays();

      // Z alone is read by the cursor as a counter-clockwise turn and infects nothing.
      PointAt(c.column, c.row);
      input.PressKey(platform::KEY_Z);
      UpdateFrame();
      EXPECT_EQ(Grid->_colors[0][0], 2);
      TakePlays();

      // With Shift and a clockwise turn the cursor leaves Z's hits to the frame's own query.
      input.keysDown[platform::KEY_RSHIFT] = 1;
      input.PressButton(platform::MOUSE_RIGHT);
      input.PressKey(platform::KEY_Z);
      UpdateFrame();
      input.keysDown[platform::KEY_RSHIFT] = 0;

      Sounds expected;
      if (pieceInHand) expected.push_back("blip1.wav");
      if (c.infects) expected.push_back("virus.wav");
      EXPECT_EQ(TakePlays(), expected);
      EXPECT_EQ(Grid->_colors[0][0], c.infects ? 4 : 2);
      EXPECT_EQ(Grid->_colors[1][0], 4);
      EXPECT_EQ(Grid->_values[2][0], 0);
      EXPECT_EQ(input.keyHits[platform::KEY_Z], 0);
    }
  }
}

}  // namespace
