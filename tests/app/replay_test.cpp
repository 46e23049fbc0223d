// A fixed seed and a recorded input script replay a whole game to the same frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/game.h"
#include "tests/app/frame_driver.h"
#include "tests/support/fakes.h"

namespace {

struct FrameInput {
  int x = 0, y = 0;
  int left = 0;
  int rightHits = 0;
  int shift = 0;
  int zHits = 0;
};

// Moves over the board and beside it, turning now and then, placing every 45 frames: long
// enough for matches, chains, infections and refused releases.
std::vector<FrameInput> RecordedScript() {
  std::vector<FrameInput> script;
  uint32_t state = 2024;
  auto next = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
  };
  for (int move = 0; move < 70; ++move) {
    FrameInput at;
    at.x = next(9) * 48 + next(48);  // column 8 is beside the board
    at.y = next(8) * 48 + next(48);
    for (int f = 0; f < 3; ++f) script.push_back(at);
    for (int t = next(3); t > 0; --t) {
      FrameInput turn = at;
      turn.rightHits = 1;
      turn.shift = next(2);
      turn.zHits = move % 7 == 0 ? 1 : 0;
      script.push_back(turn);
    }
    FrameInput down = at;
    down.left = 1;
    for (int f = 0; f < 3; ++f) script.push_back(down);
    for (int f = 0; f < 38; ++f) script.push_back(at);
  }
  return script;
}

class ReplayTest : public ::testing::Test {
 protected:
  struct Run {
    std::vector<uint64_t> digests;
    int score = 0;
    int placed = 0;
    int infected = 0;
  };

  Run Play(uint32_t seed, const std::vector<FrameInput>& script) {
    DrivenGame game;
    fakes::ScriptedInput& input = game.input;
    ButtonState.reset();
    game.graphics.onPass = [&](int pass) {
      if (pass > static_cast<int>(script.size())) {
        input.keysDown[platform::KEY_ESCAPE] = 1;
        return;
      }
      const FrameInput& f = script[static_cast<size_t>(pass - 1)];
      input.x = f.x;
      input.y = f.y;
      input.buttonsDown[platform::MOUSE_LEFT] = f.left;
      input.buttonHits[platform::MOUSE_RIGHT] += f.rightHits;
      input.keysDown[platform::KEY_LSHIFT] = f.shift;
      input.keyHits[platform::KEY_Z] += f.zHits;
    };
    EXPECT_EQ(RunGameWithSeed(seed), 0);
    Run run;
    run.digests = game.graphics.digests;
    run.score = Player->Score();
    run.placed = Grid->_placed;
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y)
        if (Grid->_values[x][y] != 0 && Grid->_colors[x][y] == 4) ++run.infected;
    return run;
  }
};

TEST_F(ReplayTest, SameSeedAndScriptGiveTheSameFrames) {
  const std::vector<FrameInput> script = RecordedScript();
  Run first = Play(99, script);
  Run second = Play(99, script);
  ASSERT_EQ(first.digests.size(), script.size() + 1);
  EXPECT_EQ(first.digests, second.digests);
  EXPECT_EQ(first.score, second.score);
  // The script plays a real game: pieces placed and points beyond the placements' own.
  EXPECT_GE(first.placed, 20);
  EXPECT_GT(first.score, 5 * first.placed);

  Run other = Play(100, script);
  EXPECT_NE(first.digests, other.digests);
}

}  // namespace
