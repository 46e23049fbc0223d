// Dominoes, the pip-pair table and the dealer's draws and odds.
#include "model/domino.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "tests/support/fakes.h"

namespace {

using Requests = std::vector<std::pair<int, int>>;

// The (low, high) ranges of the dealer's draws. The outcome cases show their roles: pair slot,
// double re-draw, bonus and stone.
const std::pair<int, int> kPair{0, 20}, kRedraw{0, 4}, kBonus{0, 11}, kStone{0, 10};

class DealerTest : public ::testing::Test {
 protected:
  // The dealer reads the pip-pair table, so it is built before each test.
  void SetUp() override { BuildPipPairs(); }
  fakes::ScriptedRandom random;
  fakes::Installed installed{nullptr, nullptr, &random};
};

}  // namespace

TEST(TDomino, FreshPieceIsUprightAndBlank) {
  TDomino d;
  EXPECT_EQ(d.numbers, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(d.colors, (std::array<int, 2>{0, 1}));
  EXPECT_EQ(d.length, 2);
  EXPECT_EQ(d.angle, Rotation::BottomHalf);
}

// Rotate adds the turn modulo 4 into 0 to 3 and returns 0. Even extreme turns stay in range:
// INT_MAX from 3 gives (3+3)%4 = 2, and INT_MIN from 2 stays at 2.
TEST(TDomino, RotateTable) {
  struct Case {
    int from, turn, to;
  };
  const Case cases[] = {
      {0, 1, 1},  {1, 1, 2},  {2, 1, 3},  {3, 1, 0},  {0, -1, 3}, {1, -1, 0},
      {3, 2, 1},  {2, 0, 2},  {1, -4, 1}, {2, 7, 1},  {0, -4, 0},
      // A burst of five or more counter-clockwise presses still lands on 0 to 3.
      {0, -5, 3}, {1, -5, 0}, {0, -6, 2}, {3, -9, 2}, {2, INT_MIN, 2}, {3, INT_MAX, 2},
  };
  for (const Case& c : cases) {
    TDomino d;
    d.angle = c.from;
    EXPECT_EQ(d.Rotate(c.turn), 0);
    EXPECT_EQ(d.angle, c.to) << c.from << " turned by " << c.turn;
  }
}

TEST(TDomino, RotateFromEveryAngleStaysInRange) {
  for (int from = 0; from < 4; ++from) {
    for (int turn = -40; turn <= 40; ++turn) {
      TDomino d;
      d.angle = from;
      d.Rotate(turn);
      // The double modulo is the reference for every turn. For turns from -4 upward, adding 4 once
      // already gives the same angle.
      EXPECT_EQ(d.angle, ((from + turn) % 4 + 4) % 4) << from << " " << turn;
      if (turn >= -4) {
        EXPECT_EQ(d.angle, (from + 4 + turn) % 4);
      }
    }
  }
  TDomino d;
  for (int i = 0; i < 4; ++i) d.Rotate(1);
  EXPECT_EQ(d.angle, 0);
}

// The table holds the 21 pairs i<=j over 1 to 6, ordered by i and then j. The slots after them
// stay null, and building again does not append.
TEST(PipPairs, TableAfterBuild) {
  BuildPipPairs();
  ASSERT_EQ(PipPairCount, 21);
  std::vector<std::pair<int, int>> expected;
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) expected.emplace_back(i, j);
  for (int slot = 0; slot < 21; ++slot) {
    ASSERT_NE(PipPairs[slot], nullptr) << slot;
    EXPECT_EQ(std::make_pair(PipPairs[slot]->x, PipPairs[slot]->y), expected[slot]) << slot;
  }
  for (int slot = 21; slot < PipPairSlots; ++slot) EXPECT_EQ(PipPairs[slot], nullptr) << slot;
  // The doubles stand where the deal's re-draw check expects them.
  for (int slot : {0, 6, 11, 15, 18, 20}) EXPECT_EQ(PipPairs[slot]->x, PipPairs[slot]->y);

  BuildPipPairs();  // building again gives the same table, not a longer one
  EXPECT_EQ(PipPairCount, 21);
}

// A pair slot is drawn first, and only a double gets a re-draw, where 0 keeps it and any other
// value draws a new pair. For example, slot 6 is the double (2,2); re-draw 3 discards it and slot
// 2 gives (1,3). A bonus draw of 1 gives colour 5 and a stone draw of 1 gives colour 3, the stone
// winning when both are 1; 11 and 10 stay plain.
TEST_F(DealerTest, DrawOrderAndOutcomes) {
  struct Case {
    const char* name;
    std::vector<int> script;
    Requests requests;
    std::array<int, 2> numbers;
    int secondColor;
  };
  const std::vector<Case> cases = {
      {"non-double", {1, 0, 0}, {kPair, kBonus, kStone}, {1, 2}, 1},
      {"double accepted", {0, 0, 0, 0}, {kPair, kRedraw, kBonus, kStone}, {1, 1}, 1},
      {"double discarded once",
       {6, 3, 2, 0, 0},
       {kPair, kRedraw, kPair, kBonus, kStone},
       {1, 3},
       1},
      {"doubles discarded twice, then one accepted",
       {20, 4, 11, 1, 18, 0, 5, 0},
       {kPair, kRedraw, kPair, kRedraw, kPair, kRedraw, kBonus, kStone},
       {5, 5},
       1},
      {"bonus", {19, 1, 0}, {kPair, kBonus, kStone}, {5, 6}, 5},
      {"stone", {19, 0, 1}, {kPair, kBonus, kStone}, {5, 6}, 3},
      {"bonus then stone gives stone", {19, 1, 1}, {kPair, kBonus, kStone}, {5, 6}, 3},
      {"other bonus and stone draws are plain", {19, 11, 10}, {kPair, kBonus, kStone}, {5, 6}, 1},
  };
  TDominoFactory dealer;
  for (const Case& c : cases) {
    random.requests.clear();
    random.script.assign(c.script.begin(), c.script.end());
    TDominoRef d = dealer.CreateDomino();
    EXPECT_EQ(random.requests, c.requests) << c.name;
    EXPECT_TRUE(random.script.empty()) << c.name;
    EXPECT_EQ(d->numbers, c.numbers) << c.name;
    EXPECT_EQ(d->colors[0], 0) << c.name;
    EXPECT_EQ(d->colors[1], c.secondColor) << c.name;
    EXPECT_EQ(d->angle, 0) << c.name;
    EXPECT_EQ(d->length, 2) << c.name;
  }
}

namespace {

// The real generator, counting the pair draws on the way.
class CountingPcg : public platform::IRandom {
 public:
  // A fixed seed makes the whole run repeat exactly.
  platform::Pcg32 pcg{20240601};
  long pairDraws = 0;
  void Seed(uint32_t seed) override { pcg.Seed(seed); }
  int Rand(int low, int high) override {
    if (low == 0 && high == 20) ++pairDraws;
    return pcg.Rand(low, high);
  }
};

// Six standard deviations: the run is seeded, so this only guards against a wrong rule.
void ExpectShare(long count, long n, double p, const std::string& what) {
  // Sigma is the standard error of a share p over n trials.
  double sigma = std::sqrt(p * (1 - p) / static_cast<double>(n));
  EXPECT_NEAR(static_cast<double>(count) / static_cast<double>(n), p, 6 * sigma) << what;
}

}  // namespace

TEST(Dealer, OddsOverManyDeals) {
  BuildPipPairs();
  CountingPcg random;
  // The counting generator is installed only for this loop and removed after it.
  platform::SetRandom(&random);
  TDominoFactory dealer;
  const long n = 200000;
  long first[7] = {}, second[7] = {}, pair[7][7] = {};
  long stone = 0, bonus = 0, plain = 0, doubles = 0;
  for (long i = 0; i < n; ++i) {
    TDominoRef d = dealer.CreateDomino();
    int a = d->numbers[0], b = d->numbers[1];
    ASSERT_TRUE(1 <= a && a <= b && b <= 6) << a << " " << b;
    ASSERT_EQ(d->colors[0], 0);
    ASSERT_EQ(d->angle, 0);
    first[a]++;
    second[b]++;
    pair[a][b]++;
    if (a == b) doubles++;
    switch (d->colors[1]) {
      case 1: plain++; break;
      case 3: stone++; break;
      case 5: bonus++; break;
      default: FAIL() << "second colour " << d->colors[1];
    }
  }
  platform::SetRandom(nullptr);

  // A pass accepts weight 15 + 6/5 = 81/5 of the 21 slots. That makes each non-double 5/81 and
  // each double 1/81, so half v comes first with (31-5v)/81. The stone is 1/11, the bonus 1/12 *
  // 10/11 = 5/66, and plain is what remains, 5/6.
  for (int v = 1; v <= 6; ++v) {
    ExpectShare(first[v], n, (31.0 - 5 * v) / 81, "first half " + std::to_string(v));
    ExpectShare(second[v], n, (5.0 * v - 4) / 81, "second half " + std::to_string(v));
    for (int w = v; w <= 6; ++w)
      ExpectShare(pair[v][w], n, v == w ? 1.0 / 81 : 5.0 / 81,
                  "pair " + std::to_string(v) + "," + std::to_string(w));
  }
  ExpectShare(doubles, n, 6.0 / 81, "any double");
  ExpectShare(stone, n, 1.0 / 11, "stone");
  ExpectShare(bonus, n, 5.0 / 66, "bonus");
  ExpectShare(plain, n, 5.0 / 6, "plain");
  // 35/27 pair draws per domino; the count of passes is geometric with p = 27/35.
  double perDomino = static_cast<double>(random.pairDraws) / static_cast<double>(n);
  // For a geometric count with p = 27/35, the variance is (1-p)/p².
  double sigma = std::sqrt((8.0 / 35) / ((27.0 / 35) * (27.0 / 35)) / static_cast<double>(n));
  EXPECT_NEAR(perDomino, 35.0 / 27, 6 * sigma);
}
