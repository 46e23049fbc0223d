// The notice on a real display, its two fallbacks, and the window's title.
#include "platform/sdl/sdl_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <optional>
#include <utility>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/startup.h"

// After gtest: X11's headers define None, Bool and Status as macros.
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status

namespace {

using platform::sdl::SdlGraphics;
using platform::sdl::SdlSystem;

// The X windows titled `title`, other than `except`, from the whole window tree (xdotool's
// search passes over SDL's box, which has no class). Other tests make and destroy windows on the
// same server all the time, and one destroyed mid-walk ends xwininfo with an error and part of
// the tree: that walk says nothing, so it is made again.
std::vector<unsigned long> WindowsTitled(const std::string& title, unsigned long except) {
  const std::string quoted = "\"" + title + "\"";
  for (int attempt = 0; attempt < 100; ++attempt) {
    FILE* out = popen("xwininfo -root -tree 2>/dev/null", "r");
    if (!out) continue;
    std::vector<unsigned long> ids;
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
      if (!std::strstr(line, quoted.c_str())) continue;
      const unsigned long id = std::strtoul(line, nullptr, 16);
      if (id != 0 && id != except) ids.push_back(id);
    }
    if (pclose(out) == 0) return ids;
  }
  ADD_FAILURE() << "xwininfo never walked the whole window tree";
  return {};
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// Polls for the first window titled `title` other than `except`, up to a generous deadline.
unsigned long AwaitWindowTitled(const std::string& title, unsigned long except) {
  for (int i = 0; i < 300; ++i) {
    const std::vector<unsigned long> ids = WindowsTitled(title, except);
    if (!ids.empty()) return ids.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// Polls until the window is mapped, up to a generous deadline. The notice is listed from the
// moment it is made, but takes what is queued until it shows for the game's.
bool AwaitViewable(unsigned long id) {
  for (int i = 0; i < 300; ++i) {
    if (Output("xwininfo -id " + std::to_string(id)).find("IsViewable") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// What SDL makes of SIGTERM or SIGINT; it also frees a test from a notice nobody could press.
void PushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

bool HaveXTools() { return std::system("command -v xdotool >/dev/null && command -v xprop >/dev/null") == 0; }

// A game window of its own title, so the test finds its own notice and nobody else's.
class OwnNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXTools()) GTEST_SKIP() << "xdotool and xprop are needed to find and press the notice";
    // As the game's start-up does: SDL may still send to the notice's window once it is gone.
    platform::sdl::IgnoreGoneWindows();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    graphics = std::make_unique<SdlGraphics>(platform::sdl::RendererChoice::Software);
    system = std::make_unique<SdlSystem>(graphics.get(), &input);
    system->SetAppTitle(title);
    platform::SetSystem(system.get());
    ASSERT_EQ(graphics->OpenWindow(800, 600, 0, 60, 0), 1);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(graphics->Window(), &info));
    gameWindow = info.info.x11.window;
    graphics->Cls();
    graphics->Flip();
  }
  void TearDown() override {
    platform::SetSystem(nullptr);
    system.reset();
    graphics.reset();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  const std::string title = "Pipvane notice " + std::to_string(getpid());
  platform::sdl::SdlInput input;
  std::unique_ptr<SdlGraphics> graphics;
  std::unique_ptr<SdlSystem> system;
  unsigned long gameWindow = 0;
};

TEST_F(OwnNoticeTest, IsAboveEveryWindowModalToTheGameAndReturnsOnReturn) {
  std::string state, transient;
  unsigned long notice = 0;
  std::atomic<bool> pressed{true};
  std::atomic<bool> returned{false};
  std::thread presser([&] {
    notice = AwaitWindowTitled(title, gameWindow);
    if (!notice) {
      PushQuit();
      return;
    }
    const std::string id = std::to_string(notice);
    state = Output("xprop -id " + id + " _NET_WM_STATE");
    transient = Output("xprop -id " + id + " WM_TRANSIENT_FOR");
    // Sent to the notice itself, so that no other window holding the focus can take them. xdotool's
    // own chatter (about where the focus is) is kept out of the stderr this test checks. Pressed
    // until the notice returns: only its return tells that Return dismissed it.
    for (int i = 0; i < 50 && !returned; ++i) {
      std::system(("{ xdotool keydown --window " + id + " Return; sleep 0.05; xdotool keyup --window " + id +
                   " Return; } >/dev/null 2>&1").c_str());
      for (int wait = 0; wait < 20 && !returned; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Never leave the test hanging on a notice nobody could press.
    if (!returned) {
      pressed = false;
      PushQuit();
    }
  });
  testing::internal::CaptureStderr();
  system->Notify("You failed it");
  returned = true;
  const std::string err = testing::internal::GetCapturedStderr();
  presser.join();
  ASSERT_NE(notice, 0u) << "no notice window came";
  EXPECT_TRUE(pressed) << "Return did not dismiss the notice";
  EXPECT_EQ(err, "") << "the notice window was shown, not a fallback";
  EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_STATE_MODAL"), std::string::npos) << state;
  char game[32];
  std::snprintf(game, sizeof game, "0x%lx", gameWindow);
  EXPECT_NE(transient.find(game), std::string::npos) << transient;
  EXPECT_TRUE(WindowsTitled(title, gameWindow).empty()) << "the notice window is destroyed once dismissed";
  EXPECT_EQ(input.CloseRequested(), 0) << "dismissing asks nobody to close";
}

TEST_F(OwnNoticeTest, AQuitRequestDismissesItAndReachesTheInput) {
  unsigned long notice = 0;
  std::thread quitter([&] {
    notice = AwaitWindowTitled(title, gameWindow);
    if (notice) AwaitViewable(notice);
    PushQuit();
  });
  system->Notify("You failed it");
  quitter.join();
  EXPECT_NE(notice, 0u) << "no notice window came";
  EXPECT_EQ(input.CloseRequested(), 1);
}

// SDL's box, with no window to go with, draws its own on X11, and where no X display opens it
// starts the desktop's dialog program (zenity). These cases choose what the host has: PATH holds
// the few tools the tests run and, where a case asks for it, a zenity that shows its dialog and
// is answered OK; a Wayland desktop is a socket of the test's own. The user's zenity, or its
// absence, never decides a case.
class SdlBoxTest : public ::testing::Test {
 protected:
  enum class Zenity { Missing, Answers };

  void SetUp() override {
    if (!HaveXTools() || std::system("command -v xwininfo >/dev/null") != 0) {
      GTEST_SKIP() << "xdotool, xprop and xwininfo are needed to press OK";
    }
    // SDL's video is not started: no notice window can be made, but SDL's box opens a display itself.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    for (const char* name : {"PATH", "DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = std::getenv(name);
      _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/pipvane-host.XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << folder;
    _bin = folder;
    for (const char* tool : {"sh", "sleep", "grep", "xdotool", "xprop", "xwininfo"}) {
      const std::string found = Output(std::string("command -v ") + tool);
      ASSERT_FALSE(found.empty()) << tool;
      ASSERT_EQ(symlink(found.substr(0, found.find('\n')).c_str(), (_bin + "/" + tool).c_str()), 0) << tool;
    }
  }
  void TearDown() override {
    if (_bin.empty()) return;
    for (const auto& [name, value] : _saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (_wayland >= 0) close(_wayland);
    std::system(("rm -rf '" + _bin + "'").c_str());
  }

  // Called before any thread of the test starts: the environment is not for sharing.
  void Host(Zenity zenity) {
    const std::string program = _bin + "/zenity";
    std::remove((_bin + "/dialog").c_str());
    if (zenity == Zenity::Answers) {
      // What SDL reads of a real zenity: its version, then the dialog's end with OK.
      std::ofstream script(program);
      script << "#!/bin/sh\n"
             << "[ \"$1\" = --version ] && { echo 4.0.1; exit 0; }\n"
             << "printf '%s\\n' \"$@\" >'" << _bin << "/dialog'\n";
      script.close();
      ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    } else {
      std::remove(program.c_str());
    }
    setenv("PATH", _bin.c_str(), 1);
  }

  // No X display opens; with `wayland`, a Wayland desktop's socket is there instead.
  void OnlyWayland(bool wayland) {
    setenv("DISPLAY", ":no-such-display", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (!wayland) return;
    const std::string path = _bin + "/wayland-0";
    if (_wayland < 0) {
      _wayland = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(bind(_wayland, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
      ASSERT_EQ(listen(_wayland, 1), 0);
    }
    setenv("WAYLAND_DISPLAY", path.c_str(), 1);
  }

  const std::string& Folder() const { return _bin; }

  // The arguments the dialog was started with, one a line; empty when it never was.
  std::string Dialog() const {
    std::ifstream in(_bin + "/dialog");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
  std::string _bin;
  int _wayland = -1;
};

TEST_F(SdlBoxTest, IsSdlsOwnOnX11) {
  Host(Zenity::Missing);
  SdlSystem system;
  const std::string title = "Pipvane box " + std::to_string(getpid());
  system.SetAppTitle(title);
  // SDL draws its box in a child it forks, so the test keeps to one thread: a child forked while
  // another thread held a lock (the sanitizer's, malloc's) waits on it for ever. OK is pressed
  // from a shell loop of its own instead, until the test leaves it a stop file or its folder goes.
  const std::string stop = Folder() + "/stop";
  const std::string presser = "while [ ! -e '" + stop + "' ] && [ -d '" + Folder() + "' ]; do sleep 0.2; xwininfo -root -tree 2>/dev/null | grep -F '\"" +
                              title + "\"' | while read -r id rest; do xdotool key --window \"$id\" Return; done; done";
  ASSERT_EQ(std::system(("(" + presser + ") >/dev/null 2>&1 &").c_str()), 0);
  testing::internal::CaptureStderr();
  system.Notify("You failed it");
  const std::string err = testing::internal::GetCapturedStderr();
  std::ofstream(stop).close();
  EXPECT_EQ(err, "") << "SDL's box was shown, not the stderr line";
}

// Without X, the desktop's dialog where a Wayland desktop and zenity are both there, and the
// stderr line otherwise. SDL takes any zenity that ran for a box shown, even one that reached no
// display: with no display at all it is never started, so it cannot swallow the text.
TEST_F(SdlBoxTest, WithoutXIsTheDesktopsDialogOrGoesToStderr) {
  struct Case { Zenity zenity; bool wayland; bool dialog; const char* what; };
  for (const Case& c : {Case{Zenity::Answers, true, true, "zenity on a Wayland desktop"},
                        Case{Zenity::Missing, true, false, "a Wayland desktop without zenity"},
                        Case{Zenity::Answers, false, false, "zenity and no display"},
                        Case{Zenity::Missing, false, false, "neither"}}) {
    Host(c.zenity);
    OnlyWayland(c.wayland);
    SdlSystem system;
    system.SetAppTitle("Pipvane");
    testing::internal::CaptureStderr();
    system.Notify("You failed it");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string dialog = Dialog();
    if (c.dialog) {
      EXPECT_EQ(err, "") << c.what << ": the dialog was shown, not the stderr line";
      EXPECT_NE(dialog.find("--title\nPipvane\n"), std::string::npos) << c.what << ": " << dialog;
      EXPECT_NE(dialog.find("--text\nYou failed it\n"), std::string::npos) << c.what << ": " << dialog;
      EXPECT_NE(dialog.find("dialog-information\n"), std::string::npos) << c.what << ": " << dialog;
    } else {
      EXPECT_EQ(err, "Pipvane: You failed it\n") << c.what;
      EXPECT_EQ(dialog, "") << c.what << ": a dialog was started with nothing to show it on";
    }
  }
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
