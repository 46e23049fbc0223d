// Infection on the board: planting, spreading clockwise from a drawn direction, and the marks that hold it back.
#include <gtest/gtest.h>

#include "model/board.h"
#include "tests/model/board_fixture.h"

using board_fixture::BoardTest;
using board_fixture::Cells;
using board_fixture::Draw;
using board_fixture::Piece;
using Strings = std::vector<std::string>;
using Requests = std::vector<std::pair<int, int>>;

TEST_F(BoardTest, SixteenthPlacementPlantsThenSpreads) {
  Load({"2o4 5o"});
  grid._placed = 15;
  // Planting: a miss on an empty cell, then the new piece's first half. Spread: right.
  random.Push({8, 8, 4, 6, 1});
  grid.PlaceDomino(3, 5, Piece(2, 6, Rotation::LeftHalf));
  EXPECT_EQ(random.requests, (Requests{{1, 8}, {1, 8}, {1, 8}, {1, 8}, {0, 3}}));
  EXPECT_TRUE(random.script.empty());
  EXPECT_EQ(Draw(grid), Draw({"2o4 5o4", "", "", "", "", ". . . 2>4 6<1"}));
  // Both new infections sit out the pass that follows them.
  EXPECT_EQ(Cells(grid._marked), Cells({"01000000", "00000000", "00000000", "00000000",
                                        "00000000", "00010000", "00000000", "00000000"}));
  EXPECT_EQ(audio.plays, (Strings{"virus.wav", "virus.wav"}));
  EXPECT_EQ(player->Score(), 5);
  EXPECT_EQ(grid._wait, 30);
}

TEST_F(BoardTest, PlantingGivesUpAfterTwentyTries) {
  for (const Strings& rows : {Strings{}, Strings{"3o4 . 5^4", ". . 1v4", "", ". . . . . . . 6o4"}}) {
    Load(rows);
    std::string before = Draw(grid);
    random.requests.clear();
    grid.InfectRandomTile();
    EXPECT_EQ(random.requests, Draws(40, 1, 8));
    EXPECT_EQ(Draw(grid), before);
    EXPECT_TRUE(audio.plays.empty());
  }
}

TEST_F(BoardTest, PlantingStopsAtTheFirstInfectableTile) {
  // A stone and a bonus half can be infected; the infected tile at (0, 0) cannot.
  Load({"3o4 . . . . . . .", "", ". . . . . 4v5", ". . . . . 1^0", ". . # . . . . ."});
  random.Push({1, 1, 3, 5, 6, 3});
  grid.InfectRandomTile();
  EXPECT_EQ(random.requests, Draws(4, 1, 8));
  EXPECT_EQ(grid._colors[2][4], 4);
  EXPECT_EQ(grid._colors[5][2], 5);
  EXPECT_EQ(audio.plays, Strings{"virus.wav"});
}

TEST_F(BoardTest, SpreadTriesNeighboursClockwiseFromTheDrawnDirection) {
  // Up is empty, right is infected already (and sat out by its mark), down and left can catch it.
  const Strings board{"", "", "", ". . 6o 2o4 5o4", ". . . 1o"};
  struct Case {
    int d0, x, y;
  } cases[] = {{0, 3, 4}, {1, 3, 4}, {2, 3, 4}, {3, 2, 3}};
  for (const auto& c : cases) {
    Load(board);
    grid._marked.Fill(TGrid::MARK_UNMARKED);
    grid._marked[4][3] = TGrid::MARK_CHECKED;
    random.requests.clear();
    audio.plays.clear();
    random.Push({c.d0});
    grid.SpreadInfection();
    EXPECT_EQ(random.requests, Draws(1, 0, 3)) << c.d0;
    EXPECT_EQ(grid._colors[c.x][c.y], 4) << c.d0;
    int infected = 0;
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) infected += grid._values[x][y] && grid._colors[x][y] == 4;
    EXPECT_EQ(infected, 3) << c.d0;
    EXPECT_EQ(audio.plays, Strings{"virus.wav"});
  }
}

TEST_F(BoardTest, TilesInfectedDuringAPassDoNotSpreadInIt) {
  // Two infected neighbours: the first infects above it (behind the scan), the second below
  // it (ahead of the scan); neither new tile draws.
  Load({"", "", ". . . 5o", ". . . 2o4", ". . . 2o4", ". . . 1o", ". . . 6o"});
  grid._marked.Fill(TGrid::MARK_UNMARKED);
  random.Push({2, 2});
  grid.SpreadInfection();
  EXPECT_EQ(random.requests, Draws(2, 0, 3));
  EXPECT_EQ(Draw(grid), Draw({"", "", ". . . 5o4", ". . . 2o4", ". . . 2o4", ". . . 1o4", ". . . 6o"}));
  EXPECT_EQ(audio.plays, (Strings{"virus.wav", "virus.wav"}));

  // The next pass, with no search in between: only the old two are unmarked, and both are boxed in.
  random.requests.clear();
  grid.SpreadInfection();
  EXPECT_EQ(random.requests, Draws(2, 0, 3));
  EXPECT_EQ(grid._colors[3][6], 2);
}

TEST_F(BoardTest, BoxedInCornerDrawsOnceAndInfectsNothing) {
  Load({"2o4 . . . . . . .", ". # . . . . . ."});
  for (int d0 = 0; d0 < 4; ++d0) {
    random.requests.clear();
    random.Push({d0});
    grid.SpreadInfection();
    EXPECT_EQ(random.requests, Draws(1, 0, 3));
  }
  EXPECT_TRUE(audio.plays.empty());
  EXPECT_EQ(grid._colors[1][1], 3);
}

TEST_F(BoardTest, SpreadWithoutInfectedTilesDrawsNothing) {
  Load({"1>0 2<1", "", "", ". . . 3v3", ". . . 4^0"});
  std::string before = Draw(grid);
  grid._placed = 3;
  grid.PlaceDomino(6, 6, Piece(5, 6, Rotation::TopHalf));
  EXPECT_TRUE(random.requests.empty());
  EXPECT_TRUE(audio.plays.empty());
}

TEST_F(BoardTest, InfectRefusesWhatItCannotInfect) {
  Load({"3o4 . . . . . . .", ". . 2>0 6<1"});
  const std::string before = Draw(grid);
  const std::string marks = Cells(grid._marked);
  struct Case {
    int x, y;
  } cases[] = {{-1, 0}, {0, -1}, {8, 3}, {12, 9}, {0, 0}, {1, 0}, {5, 5}};
  for (const auto& c : cases) EXPECT_EQ(grid.Infect(c.x, c.y), 0) << c.x << ", " << c.y;
  EXPECT_EQ(Draw(grid), before);
  EXPECT_EQ(Cells(grid._marked), marks);
  EXPECT_TRUE(audio.plays.empty());
  EXPECT_EQ(grid.Infect(3, 1), 1);
  EXPECT_EQ(Draw(grid), Draw({"3o4 . . . . . . .", ". . 2>0 6<4"}));
  EXPECT_EQ(grid._marked[3][1], TGrid::MARK_CHECKED);
  EXPECT_EQ(audio.plays, Strings{"virus.wav"});
}

TEST_F(BoardTest, InfectedStoneMatchesAndCountsNothing) {
  Load({"", "", "", ". . 5>0 2<3 2o"});
  grid._checkAt.AddLast(TIntPair::Create(4, 3));
  grid.CheckMatches();
  ASSERT_EQ(grid._values[3][3], 2) << "a stone does not match";
  ASSERT_EQ(grid.Infect(3, 3), 1);
  grid._checkAt.AddLast(TIntPair::Create(4, 3));
  grid.CheckMatches();
  EXPECT_EQ(Draw(grid), Draw({"", "", "", ". . . 5o2"}));
  EXPECT_EQ(player->Dominos(), 1);
  EXPECT_EQ(player->Score(), 20);
}

TEST_F(BoardTest, GroupWithTwoInfectedTilesCountsTheOtherOne) {
  Load({"", "", "", ". . 3o4 3o4 3o"});
  grid._checkAt.AddLast(TIntPair::Create(4, 3));
  grid.CheckMatches();
  EXPECT_EQ(grid.IsEmpty(), 1);
  EXPECT_EQ(grid._gridAnims->_clears.Count(), 3);
  EXPECT_EQ(player->Dominos(), 1);
  EXPECT_EQ(player->Score(), 20);
  EXPECT_EQ(audio.plays, (Strings{"match1.wav"}));
}
