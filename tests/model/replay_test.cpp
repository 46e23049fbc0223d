// A scripted game replayed from one seed: two runs agree draw for draw and frame for frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/model/scripted_game.h"

namespace {

// 100000 frames are enough to reach the scripted walk-away, which comes once every 700 pieces and
// waits 3600 frames.
constexpr uint32_t kSeed = 20240611;
constexpr int kFrames = 100000;

// One run holds a state digest per frame, the bounds and value of every draw, every cue played,
// the counts, and the first broken board rule with its frame.
struct Recording {
  std::vector<uint64_t> states;
  std::vector<std::pair<int, int>> requests;
  std::vector<int> values;
  std::vector<std::string> plays;
  scripted_game::Stats stats;
  std::string broken;
};

// Each run is a fresh game from the seed. The loop stops at the first frame that breaks a board
// rule, and the logs are copied out once the loop ends.
Recording Play(uint32_t seed, int frames) {
  Recording run;
  scripted_game::Game game(seed);
  run.states.reserve(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    game.Frame();
    run.states.push_back(game.State());
    std::string broken = game.BrokenInvariant();
    if (!broken.empty()) {
      run.broken = "frame " + std::to_string(f) + ": " + broken;
      break;
    }
  }
  run.requests = game.random.requests;
  run.values = game.random.values;
  run.plays = game.audio.plays;
  run.stats = game.stats;
  return run;
}

// Returns the index of the first unequal pair. If one vector is a prefix of the other it returns
// the shorter length, so {1, 2} against {1, 2, 3} gives 2. It returns -1 when the vectors are
// equal.
template <class T>
long FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (!(a[i] == b[i])) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

}  // namespace

TEST(Replay, SameSeedSameScriptSameGame) {
  Recording first = Play(kSeed, kFrames);
  ASSERT_EQ(first.broken, "");
  Recording second = Play(kSeed, kFrames);
  ASSERT_EQ(second.broken, "");

  EXPECT_EQ(FirstDifference(first.states, second.states), -1) << "first frame that differs";
  EXPECT_EQ(FirstDifference(first.requests, second.requests), -1) << "first draw that differs";
  EXPECT_EQ(FirstDifference(first.values, second.values), -1) << "first draw that differs";
  EXPECT_EQ(FirstDifference(first.plays, second.plays), -1) << "first cue that differs";
  // Each draw logs its bounds and its value together, so the two lists stay the same length.
  EXPECT_EQ(first.requests.size(), first.values.size());

  // The script plays well enough for every rule to come up.
  const scripted_game::Stats& s = first.stats;
  EXPECT_GT(s.placements, 1000);
  EXPECT_GT(s.scoringSteps, 100);
  EXPECT_GT(s.chainSteps, 0) << "no slid tile ever matched";
  EXPECT_GE(s.maxCombo, 3);
  EXPECT_GT(s.bonusCues, 0);
  EXPECT_GT(s.infections, 0);
  EXPECT_GT(s.spreads, 0);
  EXPECT_GT(s.refusals, 0);
  EXPECT_GT(s.turns, 0);
  EXPECT_GT(s.gameOvers, 0);
  std::printf("placements %d, scoring steps %d, chain steps %d, max combo %d, bonus cues %d, "
              "infections %d (spread %d), refusals %d, turns %d, game overs %d (life %d), "
              "stuck %d\n",
              s.placements, s.scoringSteps, s.chainSteps, s.maxCombo, s.bonusCues, s.infections,
              s.spreads, s.refusals, s.turns, s.gameOvers, s.lifeRanOut, s.stuckFrames);
}

// Within 3000 frames, the next seed must change the state at some frame.
TEST(Replay, AnotherSeedPlaysAnotherGame) {
  Recording a = Play(kSeed, 3000);
  Recording b = Play(kSeed + 1, 3000);
  EXPECT_NE(FirstDifference(a.states, b.states), -1);
}
