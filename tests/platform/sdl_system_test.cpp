// The notice box on a real display, its stderr fallback, and the window's title.
#include "platform/sdl/sdl_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_graphics.h"

// After gtest: X11's headers define None, Bool and Status as macros.
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status

namespace {

using platform::sdl::SdlGraphics;
using platform::sdl::SdlSystem;

// The X windows titled `title`, other than `except`, from the whole window tree (xdotool's
// search passes over the box, which has no class).
std::vector<unsigned long> WindowsTitled(const std::string& title, unsigned long except) {
  std::vector<unsigned long> ids;
  if (FILE* out = popen("xwininfo -root -tree 2>/dev/null", "r")) {
    char line[1024];
    const std::string quoted = "\"" + title + "\"";
    while (std::fgets(line, sizeof line, out)) {
      if (!std::strstr(line, quoted.c_str())) continue;
      const unsigned long id = std::strtoul(line, nullptr, 16);
      if (id != 0 && id != except) ids.push_back(id);
    }
    pclose(out);
  }
  return ids;
}

TEST(NoticeTest, ReturnsWhenDismissed) {
  if (std::system("command -v xdotool >/dev/null && command -v xwininfo >/dev/null") != 0) {
    GTEST_SKIP() << "xdotool and xwininfo are needed to press OK";
  }
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    SdlGraphics graphics(platform::sdl::RendererChoice::Software);
    SdlSystem system(&graphics);
    platform::SetSystem(&system);
    // A title of its own, so the test presses OK on its own box and nobody else's.
    const std::string title = "Pipvane notice " + std::to_string(getpid());
    system.SetAppTitle(title);
    ASSERT_EQ(graphics.OpenWindow(800, 600, 0, 60, 0), 1);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(graphics.Window(), &info));
    const unsigned long gameWindow = info.info.x11.window;
    graphics.Cls();
    graphics.Flip();

    std::atomic<bool> done{false};
    std::thread presser([&] {
      for (int i = 0; i < 100 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (unsigned long box : WindowsTitled(title, gameWindow)) {
          if (!done) std::system(("xdotool key --window " + std::to_string(box) + " Return >/dev/null 2>&1").c_str());
        }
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
