// The player: construction, pause and refill on a credit, the life drain, running sums.
#include "model/player.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/support/fakes.h"

namespace {

// The held-button table is cleared before and after each test, so no button stays held from one
// test into the next.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildPipPairs();
    ButtonState.reset();
  }
  void TearDown() override { ButtonState.reset(); }
  void Advance(TPlayer& p, int updates) {
    for (int i = 0; i < updates; ++i) p.Update();
  }

  fakes::ScriptedInput input;
  fakes::ScriptedRandom random;
  // It is built after input and random, so it is torn down before them; no audio is installed.
  fakes::Installed installed{&input, nullptr, &random};
};

}  // namespace

TEST_F(PlayerTest, StartsFullWithCursorAndSupply) {
  TPlayer p;
  EXPECT_EQ(p.active, nullptr);
  EXPECT_EQ(p.angle, 0);
  EXPECT_EQ(p.life, 50000);
  EXPECT_EQ(p._lifeLoss, 15);
  EXPECT_EQ(p._lifePause, 120);
  EXPECT_EQ(p._isValidPlay, 0);
  EXPECT_EQ(p.Score(), 0);
  EXPECT_EQ(p.Dominos(), 0);
  EXPECT_NE(std::dynamic_pointer_cast<TMouseCursor>(p.Cursor), nullptr);
  auto well = std::dynamic_pointer_cast<RandomPieceWell>(p.Well);
  ASSERT_NE(well, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NE(well->PreviewPiece(i), nullptr) << i;
  EXPECT_TRUE(input.queries.empty()) << "making the cursor reads no input";
}

TEST_F(PlayerTest, UpdateRunsTheCursorFirst) {
  TPlayer p;
  input.x = 100;
  input.y = 60;
  EXPECT_EQ(p.Update(), 0);
  ASSERT_FALSE(input.queries.empty());
  EXPECT_EQ(input.queries.front(), "MouseX");
  // Update turned the pointer at 100, 60 into tile 2, 1.
  EXPECT_EQ(p.Cursor->TileX, 2);
  EXPECT_EQ(p.Cursor->TileY, 1);
}

namespace {

// One credit of points to a player whose field held `before`, and what the field holds after.
struct Credit {
  int before, points, after;
};

// A pointer to member lets one loop check either life or the pause; each case starts from a fresh
// player with only that field set.
void ExpectCredits(const std::vector<Credit>& cases, int TPlayer::*field, const char* name) {
  for (const Credit& c : cases) {
    TPlayer p;
    p.*field = c.before;
    p.IncreaseScore(c.points);
    EXPECT_EQ(p.*field, c.after) << name << " " << c.before << ", " << c.points << " points";
  }
}

}  // namespace

// Worked cases: a pause of 120 with no points becomes 90, and with 5 points becomes 91. A pause of
// 0 or below gives the same 31. The result never goes past 180, even for INT_MAX points.
TEST_F(PlayerTest, PauseAfterACredit) {
  ExpectCredits({{1, 5, 31},    {0, 5, 31},   {-100, 5, 31}, {1, 40, 33},   {1, 240, 37},
                 {1, 1440, 48}, {30, 40, 48}, {120, 5, 91},  {180, 5, 121}, {180, 14400, 180},
                 {63, 5, 62},   {62, 5, 62},  {3, 0, 31},    {120, 0, 90},  {1, INT_MAX, 180}},
                &TPlayer::_lifePause, "pause");
}

// Up to 35 points refill nothing, and each point above 35 adds 10: 40 points turn 1000 into 1050.
// From 0, 5035 points reach the 50000 cap exactly and 5034 stop at 49990.
TEST_F(PlayerTest, RefillAfterACredit) {
  ExpectCredits({{1000, 35, 1000}, {1000, 36, 1010}, {1000, 40, 1050}, {1000, 240, 3050},
                 {49990, 240, 50000}, {0, 5035, 50000}, {0, 5034, 49990}, {0, 0, 0},
                 {0, INT_MAX, 50000}},
                &TPlayer::life, "life");
}

TEST_F(PlayerTest, ScoreAndClearedCountAreRunningSums) {
  TPlayer p;
  p.IncreaseScore(5);
  p.IncreaseScore(240);
  p.IncreaseScore(0);
  EXPECT_EQ(p.Score(), 245);
  p.CreditDominos(3);
  p.CreditDominos(0);
  p.CreditDominos(7);
  EXPECT_EQ(p.Dominos(), 10);

  // Both sums hold at INT_MAX instead of wrapping: INT_MAX - 10 plus INT_MAX stays INT_MAX.
  p._score = INT_MAX - 10;
  p.IncreaseScore(INT_MAX);
  EXPECT_EQ(p.Score(), INT_MAX);
  p.CreditDominos(INT_MAX);
  p.CreditDominos(INT_MAX);
  EXPECT_EQ(p.Dominos(), INT_MAX);
}

// The starting pause of 120 spares 119 updates, and the 120th drains 15. Updates 120 to 3452 are
// 3333 drains of 15, or 49995, which leaves 5.
TEST_F(PlayerTest, LifeTimelineFromConstruction) {
  TPlayer p;
  Advance(p, 119);
  EXPECT_EQ(p.life, 50000);
  p.Update();  // the 120th
  EXPECT_EQ(p.life, 49985);
  Advance(p, 3452 - 120);
  EXPECT_EQ(p.life, 5);
  p.Update();  // the 3453rd
  EXPECT_EQ(p.life, 0);
  Advance(p, 100);
  EXPECT_EQ(p.life, 0);
  EXPECT_EQ(p._lifePause, 0) << "the pause holds at 0 once run out";
}

TEST_F(PlayerTest, CreditSparesTheNextUpdates) {
  TPlayer p;
  p._lifePause = 0;
  p.life = 1000;
  p.IncreaseScore(5);
  // A pause of 31 spares the next 30 updates and the 31st drains, just as the starting 120 spares
  // 119.
  ASSERT_EQ(p._lifePause, 31);
  Advance(p, 30);
  EXPECT_EQ(p.life, 1000);
  p.Update();
  EXPECT_EQ(p.life, 985);
}

// Life of 10 less a drain of 15 ends at 0, not -5, and stays there.
TEST_F(PlayerTest, DrainStopsAtZero) {
  TPlayer p;
  p._lifePause = 0;
  p.life = 10;
  p.Update();
  EXPECT_EQ(p.life, 0);
  Advance(p, 5);
  EXPECT_EQ(p.life, 0);
}
