// The board's cells and its turn cycle: placement test, placing, the wait, chain steps, legal moves.
#include "model/board.h"

#include <gtest/gtest.h>

#include "tests/model/board_fixture.h"

using board_fixture::BoardTest;
using board_fixture::Cells;
using board_fixture::Draw;
using board_fixture::Piece;
using board_fixture::Queue;

TEST(Board, NewBoardIsEmptyReadyAndOpen) {
  TGrid grid;
  EXPECT_EQ(grid._width, 8);
  EXPECT_EQ(grid._height, 8);
  const std::string zeros = Cells({"00000000", "00000000", "00000000", "00000000", "00000000",
                                   "00000000", "00000000", "00000000"});
  for (const TCellGrid* cells :
       {&grid._values, &grid._angles, &grid._colors, &grid._marked, &grid._isNew})
    EXPECT_EQ(Cells(*cells), zeros);
  EXPECT_TRUE(grid._checkAt.IsEmpty());
  EXPECT_TRUE(grid._nextCheckAt.IsEmpty());
  EXPECT_EQ(grid._wait, 0);
  EXPECT_EQ(grid._combo, 0);
  EXPECT_EQ(grid._placed, 0);
  EXPECT_EQ(grid.IsEmpty(), 1);
  EXPECT_EQ(grid.IsReady(), 1);
  EXPECT_EQ(grid.DoLegalMovesExist(), 1);
  ASSERT_NE(grid._gridAnims, nullptr);
  EXPECT_EQ(grid._player, nullptr);
}

TEST(Board, RangeTest) {
  TGrid grid;
  struct Case {
    int x, y, in;
  } cases[] = {{0, 0, 1}, {7, 7, 1}, {7, 0, 1}, {0, 7, 1},  {-1, 0, 0},
               {0, -1, 0}, {8, 0, 0}, {0, 8, 0}, {12, 3, 0}, {-1, -1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(grid.AreCoordinatesInRange(c.x, c.y), c.in) << c.x << ", " << c.y;
}

// Each edge is tried with the cell on it and one cell inside, which shows where the partner goes.
// LeftHalf puts it at x+1, so (7,4) is refused and (6,4) accepted. RightHalf uses x-1, BottomHalf
// y-1 and TopHalf y+1. In (8,0) RightHalf the partner (7,0) is on the board, yet the piece is
// still refused.
TEST_F(BoardTest, RefusesAPartnerOffTheEdge) {
  struct Case {
    int x, y, angle, valid;
  } cases[] = {
      {7, 4, Rotation::LeftHalf, 0},   {6, 4, Rotation::LeftHalf, 1},
      {3, 0, Rotation::BottomHalf, 0}, {3, 1, Rotation::BottomHalf, 1},
      {0, 4, Rotation::RightHalf, 0},  {1, 4, Rotation::RightHalf, 1},
      {3, 7, Rotation::TopHalf, 0},    {3, 6, Rotation::TopHalf, 1},
      // The cursor over the panel or above and left of the board.
      {8, 0, Rotation::RightHalf, 0},  {12, 5, Rotation::BottomHalf, 0},
      {-1, 3, Rotation::LeftHalf, 0},  {3, 8, Rotation::BottomHalf, 0},
      {7, 7, Rotation::RightHalf, 1},  {0, 0, Rotation::TopHalf, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(grid.IsValidPlacement(c.x, c.y, Piece(2, 5, c.angle)), c.valid)
        << "(" << c.x << ", " << c.y << ") angle " << c.angle;
}

// Every refused case puts the anchor or the partner on a loaded cell. Both accepted cases,
// (2,1)-(2,2) and (6,4)-(7,4), miss them all.
TEST_F(BoardTest, RefusesEitherCellOccupiedWhateverTheTiles) {
  // A stone, an infected tile, a single tile and a bonus half block alike.
  Load({". . . . . . . .",  //
        ". # . 3o4 . 5o . .",
        ". . . . . . . .",  //
        ". . . . . 2v5 . .",
        ". . . . . 2^0 . ."});
  struct Case {
    int x, y, angle, valid;
  } cases[] = {
      {1, 1, Rotation::LeftHalf, 0},  {0, 1, Rotation::LeftHalf, 0},
      {3, 2, Rotation::BottomHalf, 0}, {3, 0, Rotation::TopHalf, 0},
      {4, 1, Rotation::RightHalf, 0}, {5, 2, Rotation::TopHalf, 0},
      {5, 5, Rotation::BottomHalf, 0}, {6, 3, Rotation::RightHalf, 0},
      {5, 0, Rotation::TopHalf, 0},   {2, 1, Rotation::TopHalf, 1},
      {6, 4, Rotation::LeftHalf, 1},
  };
  // Each case is repeated with a plain piece and with pieces whose second colour is 3 and 5. Those
  // are the stone and bonus colours the dealer hands out, so occupancy alone decides.
  for (const auto& c : cases)
    for (const TDomino& piece : {Piece(1, 1, c.angle), Piece(3, 6, c.angle, 0, 3),
                                 Piece(5, 6, c.angle, 0, 5)})
      EXPECT_EQ(grid.IsValidPlacement(c.x, c.y, piece), c.valid)
          << "(" << c.x << ", " << c.y << ") angle " << c.angle;
}

// One placement on a fresh board queues the anchor and then its partner for checking. It fills two
// cells, counts one placement, starts the 30-frame wait and makes the board not ready.
TEST_F(BoardTest, PlacingWritesBothHalvesPointingAtEachOther) {
  struct Case {
    int angle;
    std::vector<std::string> board;
  } cases[] = {
      {Rotation::BottomHalf, {". . . 6v1", ". . . 4^0"}},
      {Rotation::LeftHalf, {"", ". . . 4>0 6<1"}},
      {Rotation::TopHalf, {"", ". . . 4v0", ". . . 6^1"}},
      {Rotation::RightHalf, {"", ". . 6>1 4<0"}},
  };
  for (const auto& c : cases) {
    TGrid board;
    // All four boards share the fixture's player, so the score below adds up over the four
    // placements.
    board._player = player;
    ASSERT_EQ(board.IsValidPlacement(3, 1, Piece(4, 6, c.angle)), 1);
    board.PlaceDomino(3, 1, Piece(4, 6, c.angle));
    EXPECT_EQ(Draw(board), Draw(c.board)) << "angle " << c.angle;
    // The partner cell comes from the Rotation offsets; for LeftHalf at (3,1) it is (4,1).
    int x1 = 3 + Rotation::XOffset(c.angle), y1 = 1 + Rotation::YOffset(c.angle);
    EXPECT_EQ(Queue(board._checkAt), "(3, 1) " + TIntPair::Create(x1, y1)->ToString());
    EXPECT_EQ(board._spacesFilled, 2);
    EXPECT_EQ(board._placed, 1);
    EXPECT_EQ(board._wait, 30);
    EXPECT_EQ(board.IsReady(), 0);
  }
  // Four placements of a 4-6 piece score 20, so each placement adds 5 whatever its pips. Being
  // first placements, none of them draws a random number.
  EXPECT_EQ(player->Score(), 4 * 5);
  EXPECT_TRUE(random.requests.empty());
}

// The count before the placement picks the extra work. Placements 4, 8, 12 and 20 each make one
// spread draw. Placements 16 and 32 make two planting draws and then the spread draw. Placements 1
// to 3 and 15 draw nothing.
TEST_F(BoardTest, EveryFourthPlacementSpreadsAndEverySixteenthPlantsFirst) {
  // A lone infected tile in the corner spreads with one draw and reaches nothing; each
  // placement goes into the far corner, where the planting is scripted to land.
  using Requests = std::vector<std::pair<int, int>>;
  // Each pair is the (low, high) range asked of the random source, in the order asked.
  const Requests none, spread{{0, 3}}, plant{{1, 8}, {1, 8}, {0, 3}};
  struct Case {
    int placedBefore;
    Requests draws;
  } cases[] = {{0, none},    {1, none},   {2, none},   {3, spread}, {7, spread},
               {11, spread}, {14, none},  {15, plant}, {19, spread}, {31, plant}};
  for (const auto& c : cases) {
    Load({"3o4"});
    // Every case starts from the same loaded board with cleared marks, so only _placed differs
    // between cases.
    grid._marked.Fill(TGrid::MARK_UNMARKED);
    grid._placed = c.placedBefore;
    random.requests.clear();
    audio.plays.clear();
    if (c.draws.size() == 3) random.Push({7, 8});
    grid.PlaceDomino(6, 7, Piece(2, 5, Rotation::RightHalf));
    EXPECT_EQ(random.requests, c.draws) << "placement " << c.placedBefore + 1;
    bool planted = c.draws.size() == 3;
    // When planting, the covered cell _colors[6][7] ends with colour 4 and virus.wav plays once.
    // Otherwise the colour stays 0 and nothing plays.
    EXPECT_EQ(grid._colors[6][7], planted ? 4 : 0);
    EXPECT_EQ(audio.plays, planted ? std::vector<std::string>{"virus.wav"}
                                   : std::vector<std::string>{});
    EXPECT_EQ(grid._wait, 30);
    EXPECT_TRUE(random.script.empty());
  }
}

TEST_F(BoardTest, PlacementWithoutMatchIsReadyOnTheThirtyFirstFrame) {
  Load({"1>0 2<1"});
  // The idle frame before placing stands for the frame the shell places in.
  Frame();  // frame N: the idle step, then the shell places
  ASSERT_EQ(grid.IsReady(), 1);
  grid.PlaceDomino(4, 4, Piece(3, 5, Rotation::LeftHalf));
  EXPECT_EQ(grid._wait, 30);
  std::vector<int> waits, ready, checked;
  // `checked` samples the queue before each frame, so it records frames that start with cells to
  // check.
  for (int frame = 1; frame <= 33; ++frame) {
    if (!grid._checkAt.IsEmpty()) checked.push_back(frame);
    Frame();
    waits.push_back(grid._wait);
    ready.push_back(grid.IsReady());
  }
  // Frame 1 runs the check and leaves the wait at 30. Frames 2 to 30 count it down to 1, and frame
  // 31 reaches 0 and the board is ready. No match means no combo and no sound.
  std::vector<int> expectedWaits{30};
  for (int w = 29; w >= 1; --w) expectedWaits.push_back(w);
  // Held at 0 once the chain is over, however long the board idles.
  for (int w : {0, 0, 0}) expectedWaits.push_back(w);
  EXPECT_EQ(waits, expectedWaits);
  std::vector<int> expectedReady(30, 0);
  expectedReady.insert(expectedReady.end(), 3, 1);
  EXPECT_EQ(ready, expectedReady);
  EXPECT_EQ(checked, std::vector<int>{1});
  EXPECT_EQ(grid._combo, 0);
  EXPECT_TRUE(audio.plays.empty());
}

// Frame 1 checks and scores the first match. The wait counts down until frame 30, which starts
// idle at 2 and advances the chain. Frame 31 checks the slid cells and scores the second match.
// Frame 60 advances again with nothing slid, which ends the chain, so the board is ready from
// frame 61.
TEST_F(BoardTest, TwoStepChainRunsItsStepsThirtyFramesApart) {
  PlaceTwoStepChain();
  std::vector<int> checked, cues, advanced, readyFrom;
  for (int frame = 1; frame <= 65; ++frame) {
    size_t playsBefore = audio.plays.size();
    if (!grid._checkAt.IsEmpty()) checked.push_back(frame);
    bool wasReady = grid.IsReady();
    bool idle = grid._checkAt.IsEmpty();
    int waitBefore = grid._wait;
    Frame();
    if (audio.plays.size() > playsBefore) cues.push_back(frame);
    // A frame that starts idle with the wait at 2 is the one that calls into the next step.
    if (idle && waitBefore == 2) advanced.push_back(frame);
    if (!wasReady && grid.IsReady()) readyFrom.push_back(frame);
  }
  EXPECT_EQ(checked, (std::vector<int>{1, 31}));
  EXPECT_EQ(cues, (std::vector<int>{1, 31}));
  EXPECT_EQ(advanced, (std::vector<int>{30, 60}));
  EXPECT_EQ(readyFrom, std::vector<int>{61});
  EXPECT_EQ(audio.plays, (std::vector<std::string>{"match1.wav", "match2.wav"}));
  EXPECT_EQ(grid._combo, 0);
  EXPECT_EQ(grid.IsEmpty(), 1);
  // The placement scores 5, then the two steps score 40 and 240.
  EXPECT_EQ(player->Score(), 5 + 40 + 240);
  EXPECT_EQ(player->Dominos(), 4);
}

// AdvanceCombo moves the queued cells into _checkAt in the order queued and keeps the combo count.
// It restarts the 30-frame wait and clears the new-cell flags. Poofs and sliders are dropped,
// while the score label stays.
TEST_F(BoardTest, AdvanceComboStartsTheNextStepWithTheSlidCellsInOrder) {
  grid._combo = 3;
  grid._nextCheckAt.AddLast(TIntPair::Create(5, 1));
  grid._nextCheckAt.AddLast(TIntPair::Create(2, 6));
  grid._isNew[5][1] = 1;
  grid._isNew[2][6] = 1;
  grid._gridAnims->AddPoof(0, 4, 5.0f, 1.0f);
  grid._gridAnims->AddSlider(2, 6, 2.0f, 5.0f, Rotation::TopHalf);
  grid._gridAnims->AddScore(3, 360, 5.0f, 1.0f);
  grid.AdvanceCombo();
  EXPECT_EQ(Queue(grid._checkAt), "(5, 1) (2, 6)");
  EXPECT_TRUE(grid._nextCheckAt.IsEmpty());
  EXPECT_EQ(grid._combo, 3);
  EXPECT_EQ(grid._wait, 30);
  EXPECT_EQ(Cells(grid._isNew), Cells(TCellGrid(8, 8)));
  EXPECT_TRUE(grid._gridAnims->_clears.IsEmpty());
  EXPECT_TRUE(grid._gridAnims->_sliders.IsEmpty());
  EXPECT_EQ(board_fixture::Labels(*grid._gridAnims),
            std::vector<std::string>{"combo 3 score 360 at 5,1"});
}

// With nothing queued the chain ends: the combo drops to 0 and the wait is left as it was.
TEST_F(BoardTest, AdvanceComboWithNothingSlidEndsTheChain) {
  grid._combo = 2;
  grid._wait = 1;
  grid.AdvanceCombo();
  EXPECT_EQ(grid._combo, 0);
  EXPECT_EQ(grid._wait, 1);
  EXPECT_TRUE(grid._checkAt.IsEmpty());
  EXPECT_TRUE(grid._nextCheckAt.IsEmpty());
}

// A move needs two empty cells side by side or one above the other. A single hole or holes that
// touch only at corners give none. The last column, last row and corner cases check that the scan
// reaches every edge.
TEST(Board, LegalMoves) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int legal;
  } cases[] = {
      {"full board",
       {"# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
        "# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #"},
       0},
      {"only diagonal holes",
       {". # . # . # . #", "# . # . # . # .", ". # . # . # . #", "# . # . # . # .",
        ". # . # . # . #", "# . # . # . # .", ". # . # . # . #", "# . # . # . # ."},
       0},
      {"upright pair in the last column",
       {"# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
        "# # # # # # # #", "# # # # # # # #", "# # # # # # # .", "# # # # # # # ."},
       1},
      {"lying pair in the last row",
       {"# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
        "# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # . ."},
       1},
      {"pair in the top corner",
       {". . # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
        "# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #"},
       1},
      {"one hole", {"# # # # # # # #", "# # # # # # # #", "# # # . # # # #",
                    "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                    "# # # # # # # #", "# # # # # # # #"},
       0},
  };
  for (const auto& c : cases) {
    TGrid grid;
    board_fixture::Load(grid, c.rows);
    EXPECT_EQ(grid.DoLegalMovesExist(), c.legal) << c.name;
  }
}

// The two placed 2s touch and go in the first Update, leaving the two 3s as 2 filled cells. Thirty
// updates later the slid 3s form the second match and the count returns to 0.
TEST_F(BoardTest, SpacesFilledFollowsPlacementsAndRemovals) {
  EXPECT_EQ(grid.IsEmpty(), 1);
  grid.PlaceDomino(1, 1, Piece(2, 3, Rotation::BottomHalf));
  grid.PlaceDomino(2, 1, Piece(2, 3, Rotation::LeftHalf));
  EXPECT_EQ(grid._spacesFilled, 4);
  EXPECT_EQ(grid.IsEmpty(), 0);
  grid.Update();  // the 2s go; one 3 slides down, the other left, and they meet
  EXPECT_EQ(Draw(grid), Draw({". . . . . . . .", ". 3o2 3o2 . . . . ."}));
  EXPECT_EQ(grid._spacesFilled, 2);
  for (int i = 0; i < 29; ++i) grid.Update();
  grid.Update();  // the slid 3s go
  EXPECT_EQ(grid._spacesFilled, 0);
  EXPECT_EQ(grid.IsEmpty(), 1);
}
