// One chain step of the board: groups, removal, sliding partners, the cue, the combo and the points.
#include <gtest/gtest.h>

#include "model/board.h"
#include "tests/model/board_fixture.h"

using board_fixture::BoardTest;
using board_fixture::Cells;
using board_fixture::Draw;
using board_fixture::Labels;
using board_fixture::Piece;
using board_fixture::Queue;
using board_fixture::Records;
using Strings = std::vector<std::string>;

namespace {
// Eight rows of zeros: a grid with no marks and no new flags.
const Strings kNoMarks{"00000000", "00000000", "00000000", "00000000",
                       "00000000", "00000000", "00000000", "00000000"};
}

// The worked chain: a 4-6 upright beside a newly placed 4-6 hanging down.
TEST_F(BoardTest, TwoStepChain) {
  // PlaceDomino only puts the piece down and queues its two cells, the placed cell first; matching
  // waits for the next frame. The placement itself is worth 5 points.
  PlaceTwoStepChain();
  EXPECT_EQ(Draw(grid), Draw({". . . . . . . .",  //
                              ". . . . . . . .",  //
                              ". . 6v1 . . . . .",
                              ". . 4^0 4v0 . . . .",
                              ". . . 6^1 . . . ."}));
  EXPECT_EQ(Queue(grid._checkAt), "(3, 3) (3, 4)");

  // The fills alone, before anything is removed.
  grid._marked.Fill(TGrid::MARK_UNMARKED);
  int count = 0;
  // The fill from the 4 at (3, 3) reaches the 4 at (2, 3), giving 2 and marking both cells 2; the
  // lone 6 gives 1 and gets mark 1.
  EXPECT_EQ(grid.CheckMatch(3, 3, 4, count), 2);
  int lone = 0;
  EXPECT_EQ(grid.CheckMatch(3, 4, 6, lone), 1);
  EXPECT_EQ(Cells(grid._marked), Cells({"00000000", "00000000", "00000000", "00220000",
                                        "00010000", "00000000", "00000000", "00000000"}));

  // Step 1 on the next frame.
  Frame();
  // On the next frame both 4s go; each 6 loses its partner, slides into the cell its partner
  // emptied and becomes a single tile of colour 2.
  EXPECT_EQ(Draw(grid), Draw({". . . . . . . .",  //
                              ". . . . . . . .",  //
                              ". . . . . . . .",  //
                              ". . 6o2 6o2 . . . ."}));
  // The lone 6 slid away and left its mark behind on the cell it emptied.
  EXPECT_EQ(Cells(grid._marked), Cells({"00000000", "00000000", "00000000", "00000000",
                                        "00010000", "00000000", "00000000", "00000000"}));
  // _isNew flags the cells that received a sliding tile, and _nextCheckAt queues those same cells.
  EXPECT_EQ(Cells(grid._isNew), Cells({"00000000", "00000000", "00000000", "00110000",
                                       "00000000", "00000000", "00000000", "00000000"}));
  EXPECT_EQ(grid._angles[2][2], Rotation::SingleTile);
  EXPECT_EQ(grid._angles[3][4], Rotation::SingleTile);
  EXPECT_TRUE(grid._checkAt.IsEmpty());
  EXPECT_EQ(Queue(grid._nextCheckAt), "(2, 3) (3, 3)");
  EXPECT_EQ(Records(grid._gridAnims->_clears),
            (Strings{"color 0 pip 4 at 2,3", "color 0 pip 4 at 3,3"}));
  // Each slide record starts on the cell the tile left and moves 1/15 of a cell per update toward
  // the cell it entered: down from (2, 2), up from (3, 4).
  EXPECT_EQ(Records(grid._gridAnims->_sliders),
            (Strings{"color 2 pip 6 at 2,2 moving 0,0.0666667",
                     "color 2 pip 6 at 3,4 moving 0,-0.0666667"}));
  // The step's label sits on the last cell removed.
  EXPECT_EQ(Labels(*grid._gridAnims), Strings{"combo 1 score 40 at 3,3"});
  EXPECT_EQ(audio.plays, Strings{"match1.wav"});
  EXPECT_EQ(grid._combo, 1);
  // Two tiles at combo 1 give 40 points, and each removed tile counts as one domino for the
  // player; the 5 is the placement's.
  EXPECT_EQ(player->Score(), 5 + 40);
  EXPECT_EQ(player->Dominos(), 2);
  EXPECT_EQ(grid._spacesFilled, 2);

  // The wait runs out; the slid cells become the next step's cells.
  for (int i = 0; i < 29; ++i) Frame();
  // After 29 more frames, the queued cells have moved to _checkAt, the new flags are cleared, and
  // fades and slides are gone, while the longer-lived label stays.
  EXPECT_EQ(Queue(grid._checkAt), "(2, 3) (3, 3)");
  EXPECT_TRUE(grid._nextCheckAt.IsEmpty());
  EXPECT_EQ(Cells(grid._isNew), Cells(kNoMarks));
  EXPECT_TRUE(grid._gridAnims->_clears.IsEmpty());
  EXPECT_TRUE(grid._gridAnims->_sliders.IsEmpty());
  EXPECT_EQ(grid._gridAnims->_scores.Count(), 1);

  // Step 2, thirty frames after step 1.
  Frame();
  // The two slid 6s now match each other and the board empties; with nothing left to slide,
  // nothing is queued.
  EXPECT_EQ(Draw(grid), Draw(Strings{}));
  EXPECT_EQ(Cells(grid._marked), Cells(kNoMarks));
  EXPECT_TRUE(grid._nextCheckAt.IsEmpty());
  EXPECT_EQ(Records(grid._gridAnims->_clears),
            (Strings{"color 2 pip 6 at 2,3", "color 2 pip 6 at 3,3"}));
  EXPECT_TRUE(grid._gridAnims->_sliders.IsEmpty());
  // Combo 2 turns the same two tiles into 240 points and picks the second cue.
  EXPECT_EQ(Labels(*grid._gridAnims).back(), "combo 2 score 240 at 3,3");
  EXPECT_EQ(audio.plays, (Strings{"match1.wav", "match2.wav"}));
  EXPECT_EQ(grid._combo, 2);
  EXPECT_EQ(player->Score(), 5 + 40 + 240);
  EXPECT_EQ(player->Dominos(), 4);

  // With nothing queued, the combo is back at 0 by the time the wait reaches 1, and one frame
  // later the board reports ready.
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_EQ(grid._combo, 0);
  EXPECT_EQ(grid._wait, 1);
  Frame();
  EXPECT_EQ(grid.IsReady(), 1);
  EXPECT_EQ(grid.IsEmpty(), 1);
}

// One step from a drawn board and a queue, against the board and the outcome after it.
TEST_F(BoardTest, MatchSteps) {
  // Each case runs a single CheckMatches on a drawn board with a given queue and combo, then
  // compares the board, marks, cues, points, dominos, combo, next queue and last label.
  struct Case {
    const char* name;
    Strings before;
    std::vector<std::pair<int, int>> queue;
    int comboBefore;
    Strings after;
    Strings marks;  // after the step; empty when every mark is 0
    Strings cues;
    int points, dominos, comboAfter;
    std::string next, label;
  } cases[] = {
      {"a placement that joins no group leaves both halves checked",
       {"", "", "", ". . 5o 2>0 3<1"}, {{3, 3}, {4, 3}}, 0,
       {"", "", "", ". . 5o 2>0 3<1"},
       {"00000000", "00000000", "00000000", "00011000"}, {}, 0, 0, 0, "", ""},
      {"a queued stone gets no mark",
       {"", "", "", ". . 5o 2>0 3<3"}, {{3, 3}, {4, 3}}, 0,
       {"", "", "", ". . 5o 2>0 3<3"},
       {"00000000", "00000000", "00000000", "00010000"}, {}, 0, 0, 0, "", ""},
      {"a plain double is a group by itself",
       {"", "", ". . . 4v1", ". . . 4^0"}, {{3, 3}, {3, 2}}, 0,
       {}, {}, {"match1.wav"}, 40, 2, 1, "", "combo 1 score 40 at 3,3"},
      {"a double with a stone half does not match itself",
       {"", "", ". . . 4v3", ". . . 4^0"}, {{3, 3}, {3, 2}}, 0,
       {"", "", ". . . 4v3", ". . . 4^0"},
       {"00000000", "00000000", "00000000", "00010000"}, {}, 0, 0, 0, "", ""},
      {"a half between two equal tiles makes three, its partner slides in",
       {"", "", ". . . 1v1", ". . 4o 4^0 4o"}, {{3, 3}, {3, 2}}, 0,
       {"", "", "", ". . . 1o2"},
       {"00000000", "00000000", "00010000"}, {"match1.wav"}, 80, 3, 1, "(3, 3)",
       "combo 1 score 80 at 4,3"},
      {"a group holding both placed cells is counted once",
       {"", "", ". . . 4v1", ". . . 4^0 4o"}, {{3, 3}, {3, 2}}, 0,
       {}, {}, {"match1.wav"}, 80, 3, 1, "", "combo 1 score 80 at 4,3"},
      {"an infected tile goes and its partner slides, but it counts nothing",
       {"", "", ". . 3v1 . 5v1", ". . 4^4 4v0 4^0", ". . . 6^1"}, {{3, 3}, {3, 4}}, 0,
       {"", "", "", ". . 3o2 6o2 5o2"},
       {"00000000", "00000000", "00000000", "00000000", "00010000"}, {"match1.wav"}, 40, 2,
       1, "(2, 3) (3, 3) (4, 3)", "combo 1 score 40 at 4,3"},
      {"a step that removes only infected tiles scores nothing but slides on",
       {"", "", ". . 1v1", ". . 4^4 4o4"}, {{3, 3}}, 1,
       {"", "", "", ". . 1o2"}, {}, {}, 0, 0, 1, "(2, 3)", ""},
      {"a bonus tile in a chain's first step raises the combo before the cue",
       {"", "", ". . . 1v1", ". . 4o5 4^0"}, {{3, 3}}, 0,
       {"", "", "", ". . . 1o2"}, {}, {"match2.wav"}, 240, 2, 2, "(3, 3)",
       "combo 2 score 240 at 3,3"},
      {"a bonus tile in a later step",
       {"", "", ". . . 1v1", ". . 4o5 4^0"}, {{3, 3}}, 1,
       {"", "", "", ". . . 1o2"}, {}, {"match2.wav"}, 360, 2, 3, "(3, 3)",
       "combo 3 score 360 at 3,3"},
      {"the label goes to the last cell of the removal scan",
       {"", "", ". . . . . 5o", ". . . . . 5o", "", "", ". . 3o", ". . 3o"},
       {{2, 6}, {5, 2}}, 0,
       {}, {}, {"match1.wav"}, 120, 4, 1, "", "combo 1 score 120 at 5,3"},
      {"both halves of one domino removed: neither slides",
       {"", "", ". . . 4o 5o", ". . . 4>0 5<1"}, {{3, 3}, {4, 3}}, 0,
       {}, {}, {"match1.wav"}, 120, 4, 1, "", "combo 1 score 120 at 4,3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGrid board;
    // Every case gets a fresh board but shares the fixture's player, so points and dominos are
    // checked as differences.
    board._player = player;
    board_fixture::Load(board, c.before);
    board._combo = c.comboBefore;
    for (auto [x, y] : c.queue) board._checkAt.AddLast(TIntPair::Create(x, y));
    int scoreBefore = player->Score(), dominosBefore = player->Dominos();
    audio.plays.clear();

    board.CheckMatches();

    EXPECT_EQ(Draw(board), Draw(c.after));
    Strings marks = c.marks;
    // Rows left out of marks are padded with zeros.
    marks.resize(8, "00000000");
    EXPECT_EQ(Cells(board._marked), Cells(marks));
    EXPECT_EQ(audio.plays, c.cues);
    EXPECT_EQ(player->Score() - scoreBefore, c.points);
    EXPECT_EQ(player->Dominos() - dominosBefore, c.dominos);
    EXPECT_EQ(board._combo, c.comboAfter);
    EXPECT_EQ(Queue(board._nextCheckAt), c.next);
    Strings labels = Labels(*board._gridAnims);
    EXPECT_EQ(labels.empty() ? "" : labels.back(), c.label);
    // A single step adds at most one label.
    EXPECT_LE(labels.size(), 1u);
    EXPECT_TRUE(board._checkAt.IsEmpty());
    EXPECT_EQ(board_invariants::Broken(board), "");
    // One fade record per removed tile, infected ones included.
    int removed = board_fixture::Occupied(board);
    TGrid start;
    board_fixture::Load(start, c.before);
    // The fade count must equal the tiles loaded minus the tiles still on the board.
    EXPECT_EQ(board._gridAnims->_clears.Count(), board_fixture::Occupied(start) - removed);
    // Each slide queues its destination once, so slides and queued cells agree in number.
    EXPECT_EQ(board._gridAnims->_sliders.Count(), board._nextCheckAt.Count());
  }
}

TEST_F(BoardTest, SlidingKeepsOnlyInfectedAndBonusColours) {
  // Indexed by the sliding half's colour: 4 and 5 keep their colour, and every other colour
  // becomes 2, the single-tile default.
  const int becomes[] = {2, 2, 2, 2, 4, 5};
  for (int color = 0; color <= 5; ++color) {
    TGrid board;
    board._player = player;
    board_fixture::Load(board, {"", "", ". . . 6v" + std::to_string(color), ". . . 4^0 4o"});
    board._checkAt.AddLast(TIntPair::Create(3, 3));
    board.CheckMatches();
    // The 4 under the 6 matches the 4 beside it, so the 6 slides from (3, 2) to (3, 3) and is
    // flagged new.
    EXPECT_EQ(board._values[3][3], 6) << color;
    EXPECT_EQ(board._colors[3][3], becomes[color]) << color;
    EXPECT_EQ(board._angles[3][3], Rotation::SingleTile) << color;
    EXPECT_EQ(board._isNew[3][3], 1) << color;
    EXPECT_EQ(Records(board._gridAnims->_sliders),
              Strings{"color " + std::to_string(becomes[color]) + " pip 6 at 3,2 moving 0,0.0666667"});
  }
}

TEST_F(BoardTest, SlidBonusRaisesTheComboAgainWhenRemoved) {
  Load({"", "", ". . . 6v5", ". . 6o 4^0 4o"});
  grid._checkAt.AddLast(TIntPair::Create(3, 3));
  grid.CheckMatches();
  EXPECT_EQ(grid._colors[3][3], 5);
  EXPECT_EQ(grid._combo, 1);
  // AdvanceCombo stands in for the waiting frames here, moving the queued slid cell into _checkAt.
  grid.AdvanceCombo();
  ASSERT_EQ(Queue(grid._checkAt), "(3, 3)");
  audio.plays.clear();
  int before = player->Score();
  grid.CheckMatches();
  // The bonus raise comes before the cue is chosen and before the step's own raise.
  EXPECT_EQ(audio.plays, Strings{"match2.wav"});
  // Combo 1 becomes 2 for the bonus and 3 for the step, and two tiles at combo 3 give 360.
  EXPECT_EQ(grid._combo, 3);
  EXPECT_EQ(player->Score() - before, 360);
}

TEST_F(BoardTest, SearchClearsMarksLeftByInfection) {
  Load({"", "", "", ". . . 2o2 2o4"});
  // A leftover MARK_CHECKED on the infected 2 would keep the fill from reaching it; the search
  // clears it, so both 2s go and only the uninfected one counts.
  grid._marked[4][3] = TGrid::MARK_CHECKED;
  grid._checkAt.AddLast(TIntPair::Create(3, 3));
  grid.CheckMatches();
  EXPECT_EQ(grid.IsEmpty(), 1);
  EXPECT_EQ(player->Dominos(), 1);
}

TEST_F(BoardTest, RemovalHelpersAtTheirLimits) {
  Load({"1o . . . . . . .", "", "", ". . . 3v1", ". . . 2^0"});
  // Nothing to remove: no record, and the counts and last position stay.
  grid._lastRemovedX = 6;
  grid._lastRemovedY = 5;
  // RemoveAt on an empty cell leaves no fade and changes neither the tile count nor the last
  // removed position.
  grid.RemoveAt(5, 5);
  EXPECT_TRUE(grid._gridAnims->_clears.IsEmpty());
  EXPECT_EQ(grid._spacesFilled, 3);
  EXPECT_EQ(grid._lastRemovedX, 6);
  EXPECT_EQ(grid._lastRemovedY, 5);

  int nx = 9, ny = 9;
  // A single tile has no partner: the call returns 0 and writes -1, -1.
  EXPECT_EQ(grid.GetNeighborPosition(0, 0, nx, ny), 0);
  EXPECT_EQ(nx, -1);
  EXPECT_EQ(ny, -1);
  // The lower half of the upright 3-2 finds its partner at (3, 3).
  EXPECT_EQ(grid.GetNeighborPosition(3, 4, nx, ny), 1);
  EXPECT_EQ(nx, 3);
  EXPECT_EQ(ny, 3);
  grid._angles[0][0] = Rotation::RightHalf;  // points off the board
  // Off the board, the result is again 0 with -1, -1.
  EXPECT_EQ(grid.GetNeighborPosition(0, 0, nx, ny), 0);
  EXPECT_EQ(nx, -1);
  EXPECT_EQ(ny, -1);
  grid._angles[0][0] = Rotation::LeftHalf;  // points at an empty cell
  // LeftHalf names a left half, whose partner cell is (1, 0) to its right; that cell is empty, so
  // the call returns 0 but still writes its coordinates.
  EXPECT_EQ(grid.GetNeighborPosition(0, 0, nx, ny), 0);
  EXPECT_EQ(nx, 1);
  EXPECT_EQ(ny, 0);

  int count = 5;
  // Off the board, CheckMatch returns the count it was given and leaves it unchanged.
  EXPECT_EQ(grid.CheckMatch(-1, 3, 3, count), 5);
  EXPECT_EQ(grid.CheckMatch(3, 8, 3, count), 5);
  EXPECT_EQ(count, 5);
}
