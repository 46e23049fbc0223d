// Which events dismiss the notice, and which of them go on to the game.
#include "platform/sdl/sdl_notice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::sdl::NoticeControl;

// Window IDs: every helper event is addressed to the notice window (2) unless given the game's
// (1).
constexpr Uint32 kNotice = 2;
constexpr Uint32 kGame = 1;
// The rectangle is x, y, width and height, so OK spans x 52 to 131 and y 64 to 91. (90, 75) lies
// inside it; (10, 10) lies outside it.
constexpr SDL_Rect kButton{52, 64, 80, 28};
constexpr int kOnX = 90, kOnY = 75;   // over OK
constexpr int kOffX = 10, kOffY = 10;  // over the notice, beside OK

SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = kNotice;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = code;
  return e;
}
SDL_Event Button(Uint32 type, int x, int y, Uint32 window = kNotice, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Motion(int x, int y, Uint32 window = kNotice) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Window(Uint32 window, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = what;
  return e;
}
SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// These are shared by several cases and copied before each Take, since Take may rewrite its event.
const SDL_Event kReturnDown = Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
const SDL_Event kReturnUp = Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN);

// The dismiss and forward vectors are indexed like the events vector: the expected outcome after
// each event in turn.
struct Case {
  const char* what;
  std::vector<SDL_Event> events;
  // For each event: dismissed after it, handed to the game.
  std::vector<bool> dismiss;
  std::vector<bool> forward;
};

// Each case gets a fresh control. A press that began while the notice was up dismisses it on its
// release, for Return, keypad Enter and Escape, or for a left click both pressed and released over
// OK. Presses seen by the notice are not forwarded, while releases are. Quit and game-window close
// dismiss and also reach the game. The notice's own close dismisses it without reaching the game.
TEST(NoticeControlTest, OnlyAPressMadeWhileItIsUpDismissesIt) {
  const std::vector<Case> cases = {
      {"Return pressed and released", {kReturnDown, kReturnUp}, {false, true}, {false, true}},
      {"keypad Enter",
       {Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), Key(SDL_KEYUP, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)},
       {false, true},
       {false, true}},
      {"Escape",
       {Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)},
       {false, true},
       {false, true}},
      {"Escape held before: its repeats and its release",
       {Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true), Key(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)},
       {false, false},
       {false, true}},
      {"another key", {Key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X), Key(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X)},
       {false, false},
       {false, true}},
      {"OK clicked", {Button(SDL_MOUSEBUTTONDOWN, kOnX, kOnY), Button(SDL_MOUSEBUTTONUP, kOnX, kOnY)},
       {false, true},
       {false, true}},
      {"a button held before, released over OK", {Button(SDL_MOUSEBUTTONUP, kOnX, kOnY)}, {false}, {true}},
      {"pressed on OK, released beside it",
       {Button(SDL_MOUSEBUTTONDOWN, kOnX, kOnY), Motion(kOffX, kOffY), Button(SDL_MOUSEBUTTONUP, kOffX, kOffY)},
       {false, false, false},
       {false, false, true}},
      {"pressed beside OK, released over it",
       {Button(SDL_MOUSEBUTTONDOWN, kOffX, kOffY), Button(SDL_MOUSEBUTTONUP, kOnX, kOnY)},
       {false, false},
       {false, true}},
      {"the right button on OK",
       {Button(SDL_MOUSEBUTTONDOWN, kOnX, kOnY, kNotice, SDL_BUTTON_RIGHT),
        Button(SDL_MOUSEBUTTONUP, kOnX, kOnY, kNotice, SDL_BUTTON_RIGHT)},
       {false, false},
       {false, true}},
      {"a click on the game window", {Button(SDL_MOUSEBUTTONDOWN, 300, 300, kGame), Button(SDL_MOUSEBUTTONUP, 300, 300, kGame)},
       {false, false},
       {false, true}},
      {"the pointer over the game window", {Motion(300, 300, kGame)}, {false}, {true}},
      {"a quit request (SIGTERM, SIGINT)", {Quit()}, {true}, {true}},
      {"the game window asked to close", {Window(kGame, SDL_WINDOWEVENT_CLOSE)}, {true}, {true}},
      {"the notice closed from its title bar", {Window(kNotice, SDL_WINDOWEVENT_CLOSE)}, {true}, {false}},
      {"the notice exposed", {Window(kNotice, SDL_WINDOWEVENT_EXPOSED)}, {false}, {false}},
  };
  for (const Case& c : cases) {
    NoticeControl control(kNotice, kGame, kButton, nullptr);
    for (size_t i = 0; i < c.events.size(); ++i) {
      // A copy, because the cases are const and Take may alter the event it is given.
      SDL_Event e = c.events[i];
      const NoticeControl::Outcome out = control.Take(e);
      EXPECT_EQ(out.dismiss, c.dismiss[i]) << c.what << ", event " << i;
      EXPECT_EQ(out.forward, c.forward[i]) << c.what << ", event " << i;
    }
  }
}

// The callback reports whether Return is physically down. A press arriving while it reports true,
// then released, only ends the old hold; the next press after a real release dismisses the notice.
TEST(NoticeControlTest, AKeyHeldWhenItCameCountsOnlyOncePressedAgain) {
  bool down = true;  // the keyboard's own state of Return
  // Captured by reference, so changing down between calls changes what the control sees.
  NoticeControl control(kNotice, kGame, kButton, [&](SDL_Keycode key) { return key == SDLK_RETURN && down; });
  // The focus moving to the notice: SDL reports the held key released and pressed again.
  SDL_Event e = kReturnUp;
  EXPECT_FALSE(control.Take(e).dismiss);
  e = kReturnDown;
  control.Take(e);
  EXPECT_FALSE(control.Pressed()) << "the key was down before the notice came";
  down = false;
  e = kReturnUp;
  EXPECT_FALSE(control.Take(e).dismiss) << "the player lets go of the old press";
  down = true;
  e = kReturnDown;
  control.Take(e);
  down = false;
  e = kReturnUp;
  EXPECT_TRUE(control.Take(e).dismiss) << "a press of its own";
}

TEST(NoticeControlTest, AReleaseSdlDroppedStillEndsTheHold) {
  // With the keyboard's auto-repeat off, nothing presses the held key again after the focus moved:
  // SDL counts it up and drops its real release, which comes only as a window-system event.
  bool down = true;
  NoticeControl control(kNotice, kGame, kButton, [&](SDL_Keycode key) { return key == SDLK_RETURN && down; });
  SDL_Event e = kReturnUp;
  // This release is addressed to the game window, as when focus leaves it.
  e.key.windowID = kGame;
  EXPECT_FALSE(control.Take(e).dismiss) << "the focus leaving the game window";
  down = false;
  // A window-system event arrives while Return reads as up, which ends the hold even though SDL
  // sent no release.
  SDL_Event released{};
  released.type = SDL_SYSWMEVENT;
  e = released;
  const NoticeControl::Outcome out = control.Take(e);
  EXPECT_FALSE(out.dismiss);
  EXPECT_FALSE(out.forward) << "the game has no use for the window system's events";
  down = true;
  e = kReturnDown;
  control.Take(e);
  EXPECT_TRUE(control.Pressed()) << "a fresh press";
  down = false;
  e = kReturnUp;
  EXPECT_TRUE(control.Take(e).dismiss);
}

// redraw is set whenever the button's pressed look changes; the look follows the pointer over OK
// while the left button is held.
TEST(NoticeControlTest, TheButtonLooksPressedWhileHeldOverIt) {
  NoticeControl control(kNotice, kGame, kButton, nullptr);
  SDL_Event e = Button(SDL_MOUSEBUTTONDOWN, kOnX, kOnY);
  EXPECT_TRUE(control.Take(e).redraw);
  EXPECT_TRUE(control.Pressed());
  e = Motion(kOffX, kOffY);
  EXPECT_TRUE(control.Take(e).redraw);
  EXPECT_FALSE(control.Pressed()) << "dragged off, it springs back";
  e = Motion(kOnX, kOnY);
  control.Take(e);
  EXPECT_TRUE(control.Pressed()) << "and back on, it is pressed again";

  // A key press that would dismiss the notice also shows the button pressed.
  NoticeControl keys(kNotice, kGame, kButton, nullptr);
  e = kReturnDown;
  keys.Take(e);
  EXPECT_TRUE(keys.Pressed());
}

// SetOffset places the notice at (308, 246) within the game window. The forwarded release is
// readdressed to the game with x = 308 + 10 = 318 and y = 246 + 10 = 256.
TEST(NoticeControlTest, AReleaseOverTheNoticeReachesTheGameInItsWindowsPixels) {
  NoticeControl control(kNotice, kGame, kButton, nullptr);
  control.SetOffset(308, 246);
  SDL_Event e = Button(SDL_MOUSEBUTTONUP, kOffX, kOffY);
  ASSERT_TRUE(control.Take(e).forward);
  EXPECT_EQ(e.button.windowID, kGame);
  EXPECT_EQ(e.button.x, 308 + kOffX);
  EXPECT_EQ(e.button.y, 246 + kOffY);
}

}  // namespace
