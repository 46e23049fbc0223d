// One hour of game time through the whole shell, with every frame's board and drawing checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game.h"
#include "tests/robustness/long_play.h"

namespace {

constexpr long long OneHourOfFrames = 60LL * 60 * 60;

TEST(LongPlay, AnHourOfPlayKeepsTheBoardSoundAndMemoryBounded) {
  long_play::Game game(20240601);
  ASSERT_EQ(game.Play(OneHourOfFrames), "");
  // Let the last chain and its animations run out.
  ASSERT_EQ(game.Idle(600), "");
  const long_play::Stats& s = game.stats();

  std::string cues;
  for (const auto& [cue, count] : s.cues) cues += " " + cue + "=" + std::to_string(count);
  std::printf(
      "frames %lld, games %d, placements %d, refusals %d, turn frames %d (most hits %d), notices %d "
      "(%d with the board full), Z infections %d, most combo %d, most records %d/%d/%d, most queued %d, "
      "heap after warm-up %zu, most %zu, at end %zu\ncues:%s\n",
      s.frames, s.games, s.placements, s.refusals, s.turnFrames, s.mostHitsInAFrame, s.notices,
      s.noticesFromFullBoard, s.zInfections, s.mostCombo, s.mostClears, s.mostSliders, s.mostScores,
      s.mostQueued, s.heapAfterWarmUp, s.mostHeap, s.heapAtEnd, cues.c_str());

  // The player did everything it set out to do, many times over.
  EXPECT_GT(s.placements, 2000);
  EXPECT_GT(s.refusals, 200);
  EXPECT_GT(s.turnFrames, 500);
  EXPECT_GE(s.mostHitsInAFrame, 300);
  EXPECT_GT(s.zInfections, 20);
  EXPECT_GT(s.notices - s.noticesFromFullBoard, 0) << "life never ran out";
  EXPECT_GT(s.noticesFromFullBoard, 0) << "the board never filled";
  EXPECT_GE(s.mostCombo, 2);
  for (const char* cue : {"place.wav", "blip1.wav", "match1.wav", "match2.wav", "noway.wav", "virus.wav"})
    EXPECT_GT(s.cues.count(cue) ? s.cues.at(cue) : 0, 0) << cue;

  // Nothing piles up: the heap ends near where it stood after the first minute.
  EXPECT_LT(s.mostHeap, s.heapAfterWarmUp + 256 * 1024);
  EXPECT_LT(s.heapAtEnd, s.heapAfterWarmUp + 64 * 1024);
  EXPECT_TRUE(Grid->_gridAnims->_clears.IsEmpty());
  EXPECT_TRUE(Grid->_gridAnims->_sliders.IsEmpty());
  EXPECT_TRUE(Grid->_gridAnims->_scores.IsEmpty());
  EXPECT_TRUE(Grid->_checkAt.IsEmpty());
  EXPECT_TRUE(Grid->_nextCheckAt.IsEmpty());
}

}  // namespace
