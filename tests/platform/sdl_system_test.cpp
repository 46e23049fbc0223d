// The notice box on a real display, its stderr fallback, and the window's title.
#include "platform/sdl/sdl_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_graphics.h"

namespace {

using platform::sdl::SdlGraphics;
using platform::sdl::SdlSystem;

TEST(NoticeTest, ReturnsWhenDismissed) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is needed to press OK";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    SdlGraphics graphics(platform::sdl::RendererChoice::Software);
    SdlSystem system(&graphics);
    platform::SetSystem(&system);
    system.SetAppTitle("Pipvane notice");
    ASSERT_EQ(graphics.OpenWindow(800, 600, 0, 60, 0), 1);
    graphics.Cls();
    graphics.Flip();

    // Return on the focused window until the box has gone: it takes the focus when it opens.
    std::atomic<bool> done{false};
    std::thread presser([&] {
      for (int i = 0; i < 100 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!done) std::system("xdotool key Return >/dev/null 2>&1");
      }
    });
    testing::internal::CaptureStderr();
    system.Notify("You failed it");
    done = true;
    presser.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "") << "the box was shown, not the fallback";
    platform::SetSystem(nullptr);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(NoticeTest, GoesToStderrWhenNoBoxCanBeShown) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  setenv("DISPLAY", ":no-such-display", 1);
  SdlSystem system;
  system.SetAppTitle("Pipvane");
  testing::internal::CaptureStderr();
  system.Notify("You failed it");
  const std::string err = testing::internal::GetCapturedStderr();
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(err, "Pipvane: You failed it\n");
}

TEST(NoticeTest, TheTitleFollowsAnOpenWindow) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    SdlGraphics graphics(platform::sdl::RendererChoice::Software);
    SdlSystem system(&graphics);
    platform::SetSystem(&system);
    system.SetAppTitle("Before");
    ASSERT_EQ(graphics.OpenWindow(800, 600, 0, 60, 0), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(graphics.Window()), "Before");
    system.SetAppTitle("After");
    EXPECT_STREQ(SDL_GetWindowTitle(graphics.Window()), "After");
    EXPECT_EQ(system.AppTitle(), "After");
    platform::SetSystem(nullptr);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
