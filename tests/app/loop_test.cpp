// The frame loop's end test: Escape held after presenting, or the window's close request.
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "tests/app/frame_driver.h"
#include "tests/support/fakes.h"

namespace {

class FrameLoopTest : public ::testing::Test, protected DrivenGame {
 protected:

  FrameLoopTest() {
    ButtonState.reset();
    graphics.passLimit = 50;
  }
};

TEST_F(FrameLoopTest, EscapeEndsTheGameOnlyWhenHeldAtTheEndTest) {
  graphics.onPass = [this](int pass) {
    if (pass == 3) input.PressKey(platform::KEY_ESCAPE);  // pressed and released within a pass
    if (pass == 5) input.keysDown[platform::KEY_ESCAPE] = 1;
  };
  EXPECT_EQ(RunGameWithSeed(7), 0);
  EXPECT_EQ(graphics.passes, 5);
  EXPECT_EQ(graphics.digests.size(), 5u);  // the last pass was presented
}

TEST_F(FrameLoopTest, CloseRequestEndsTheGameAfterItsPassIsPresented) {
  graphics.onPass = [this](int pass) {
    if (pass == 4) input.closeRequested = 1;
  };
  EXPECT_EQ(RunGameWithSeed(7), 0);
  EXPECT_EQ(graphics.passes, 4);
  EXPECT_EQ(graphics.digests.size(), 4u);
}

// Nobody could see or quit a game without its window; the one line says why the platform refused it.
TEST(FrameLoopWithoutWindow, EndsAtOnceWithStatus1AndTheReason) {
  struct NoWindow : FrameDriver {
    int OpenWindow(int, int, int, int, int) override { return 0; }
    std::string WindowError() const override { return "Couldn't find matching render driver"; }
  };
  fakes::ScriptedInput input;
  fakes::RecordingAudio audio;
  NoWindow graphics;
  graphics.passLimit = 5;
  fakes::Installed installed{&input, &audio, nullptr, nullptr, &graphics};
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunGameWithSeed(7), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Pipvane: the window could not be opened: Couldn't find matching render driver\n");
  EXPECT_EQ(graphics.passes, 0);
}

}  // namespace
