// Present pacing against a scripted clock: each Wait follows a frame just shown.
#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::sdl::FramePacer;

// A clock that only moves when the pacer sleeps or the test does work.
struct FakeClock {
  int64_t now = 5'000'000'000;
  std::vector<int64_t> sleeps;  // the absolute times slept to
  FramePacer Pacer(int hertz) {
    return FramePacer(
        hertz, [this] { return now; },
        [this](int64_t due) {
          sleeps.push_back(due);
          if (due > now) now = due;
        });
  }
};

TEST(FramePacerTest, SixtyFramesTakeExactlyOneSecondWithTheFractionCarried) {
  FakeClock clock;
  FramePacer pacer = clock.Pacer(60);
  const int64_t start = clock.now;  // the first frame is shown
  pacer.Wait();
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.sleeps[0], start + 16'666'666) << "the first frame already has the next one wait";
  for (int i = 0; i < 120; ++i) {
    clock.now += 3'000'000;  // a frame's work, then it is shown
    pacer.Wait();
  }
  ASSERT_EQ(clock.sleeps.size(), 121u);
  EXPECT_EQ(clock.sleeps[59], start + 1'000'000'000);
  EXPECT_EQ(clock.sleeps[119], start + 2'000'000'000);
  for (size_t i = 1; i < clock.sleeps.size(); ++i) {
    const int64_t step = clock.sleeps[i] - clock.sleeps[i - 1];
    EXPECT_TRUE(step == 16'666'666 || step == 16'666'667) << step;
  }
}

TEST(FramePacerTest, ALateFrameRestartsTheScheduleFromItselfWithoutCatchUp) {
  FakeClock clock;
  FramePacer pacer = clock.Pacer(60);
  pacer.Wait();
  clock.now += 1'000;
  pacer.Wait();
  ASSERT_EQ(clock.sleeps.size(), 2u);

  clock.now += 500'000'000;  // a stall, as behind a notice, and then the late frame is shown
  const int64_t late = clock.now;
  pacer.Wait();
  ASSERT_EQ(clock.sleeps.size(), 3u);
  EXPECT_EQ(clock.sleeps[2], late + 16'666'666) << "one whole frame after the late one, not a burst";

  clock.now += 1'000;
  pacer.Wait();
  ASSERT_EQ(clock.sleeps.size(), 4u);
  EXPECT_EQ(clock.sleeps[3], late + 33'333'333) << "the fraction carried from the new start";
}

TEST(FramePacerTest, AFrameShownExactlyWhenTheNextIsDueIsNotLate) {
  FakeClock clock;
  FramePacer pacer = clock.Pacer(50);
  const int64_t start = clock.now;
  pacer.Wait();
  clock.now += 20'000'000;  // a whole frame's work: shown just as the next is due
  pacer.Wait();
  ASSERT_EQ(clock.sleeps.size(), 2u);
  EXPECT_EQ(clock.sleeps[1], start + 40'000'000);
}

TEST(FramePacerTest, ANonsenseRateKeepsSixty) {
  FakeClock clock;
  FramePacer pacer = clock.Pacer(0);
  const int64_t start = clock.now;
  pacer.Wait();
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.sleeps[0], start + 16'666'666);
}

}  // namespace
