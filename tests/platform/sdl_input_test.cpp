// Events pushed into SDL's queue, as the game's polled queries see them.
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include "platform/sdl/key_map.h"

namespace {

using platform::sdl::SdlInput;

// Each test starts with SDL's event subsystem up, its queue empty and a fresh SdlInput; the
// helpers push synthetic events into SDL's queue, where the input's next pass picks them up.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Empties the queue so that events left from an earlier test, or raised by SDL while starting,
    // are not counted by this one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Pairs with the SDL_InitSubSystem call in SetUp, so each test leaves the events subsystem as it
  // found it.
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  // Builds the event without pushing it, so a test can also hand it straight to Take; the state is
  // derived from the type, so KEYDOWN gives PRESSED and anything else RELEASED.
  static SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
  }
  // A failed push is reported, but the ASSERT only ends this helper, not the calling test.
  static void Key(Uint32 type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e = KeyEvent(type, code, sym, repeat);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // One complete press: it adds one hit and leaves the key up.
  static void Tap(SDL_Scancode code, SDL_Keycode sym) {
    Key(SDL_KEYDOWN, code, sym);
    Key(SDL_KEYUP, code, sym);
  }
  static void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    // Fills only the fields SdlInput's button handling reads; the test further down shows these x
    // and y also move the pointer, not just motion events.
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // A present: the next query takes in what was pushed since the last pass.
  static void Pass() { platform::sdl::NextInputPass(); }

  SdlInput input;
};

// VirtualKey turns an SDL keysym into a Windows-style key code. Left and right modifiers get
// separate codes, and keypad Enter shares Return's 13. An unknown key gives 0.
TEST(KeyMapTest, KeysGetTheirWindowsCodes) {
  struct Case {
    SDL_Scancode code;
    SDL_Keycode sym;
    int want;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {SDL_SCANCODE_A, SDLK_a, 65},
      {SDL_SCANCODE_X, SDLK_x, 88},
      {SDL_SCANCODE_Z, SDLK_z, 90},
      {SDL_SCANCODE_0, SDLK_0, 48},
      {SDL_SCANCODE_9, SDLK_9, 57},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 160},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 161},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 162},
      {SDL_SCANCODE_RALT, SDLK_RALT, 165},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {SDL_SCANCODE_F1, SDLK_F1, 112},
      {SDL_SCANCODE_F12, SDLK_F12, 123},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 101},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
      {SDL_SCANCODE_COMMA, SDLK_COMMA, 188},
      // The layout decides letters, as on Windows: AZERTY's key in QWERTY's Q place is A.
      {SDL_SCANCODE_Q, SDLK_a, 65},
      // A key printing something else falls back on its place: AZERTY's 1 prints '&'.
      {SDL_SCANCODE_1, SDLK_AMPERSAND, 49},
      // Cyrillic: the key in Z's place prints a letter without a Latin code.
      {SDL_SCANCODE_Z, 0x44F, 90},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
  };
  // The scancode's name in the message identifies a failing row. Z appears twice, once with its
  // Latin sym and once with a Cyrillic one, and both must give 90.
  for (const Case& c : cases) {
    SDL_Keysym key{};
    key.scancode = c.code;
    key.sym = c.sym;
    EXPECT_EQ(platform::sdl::VirtualKey(key), c.want) << SDL_GetScancodeName(c.code);
  }
}

// Trace: the tap is one hit, and the second down is a second hit. The two repeats add nothing, so
// the count is 2 while the key is still held and KeyDown is 1.
TEST_F(InputTest, HitsCountPressesSinceTheLastQueryAndRepeatsAddNone) {
  Tap(SDL_SCANCODE_X, SDLK_x);
  Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x);
  Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, true);
  Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, true);
  EXPECT_EQ(input.KeyDown(88), 1);
  EXPECT_EQ(input.KeyHits(88), 2);
  EXPECT_EQ(input.KeyHits(88), 0) << "the query clears the count";
  // A release adds no hit, so after the pass X is up with 0 hits.
  Key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x);
  Pass();
  EXPECT_EQ(input.KeyDown(88), 0);
  EXPECT_EQ(input.KeyHits(88), 0);

  // Another key's query leaves this key's hits counted.
  Tap(SDL_SCANCODE_Z, SDLK_z);
  Tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
  Pass();
  EXPECT_EQ(input.KeyHits(32), 1);
  EXPECT_EQ(input.KeyHits(90), 1);
}

TEST_F(InputTest, APassSeesWhatArrivedBeforeItsFirstQueryAndLaterEventsInTheNext) {
  Tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  Motion(10, 20);
  // This first query of the pass takes in the Escape tap and the motion to (10, 20). Escape went
  // down and up again, so it reads 0.
  EXPECT_EQ(input.KeyDown(27), 0);
  // Pushed after the pass's first query, these two stay queued until the next pass.
  Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  Motion(30, 40);
  // The rest of the pass answers from the state its first query took in, hits cleared per query.
  EXPECT_EQ(input.KeyDown(27), 0);
  EXPECT_EQ(input.MouseX(), 10);
  EXPECT_EQ(input.KeyHits(27), 1);
  EXPECT_EQ(input.KeyHits(27), 0);
  // A null buffer with SDL_PEEKEVENT counts events without removing them: the later key-down and
  // motion are the 2 still queued.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 2)
      << "left in SDL's queue for the next pass";

  // The new pass takes in the queued events, giving the pointer y of 40, Escape held, and one hit
  // for its second press.
  Pass();
  EXPECT_EQ(input.MouseY(), 40);
  EXPECT_EQ(input.KeyDown(27), 1);
  EXPECT_EQ(input.KeyHits(27), 1) << "the second press, counted once";
  // No events arrived: no new hits, and Escape stays down because no release came.
  Pass();
  EXPECT_EQ(input.KeyHits(27), 0);
  EXPECT_EQ(input.KeyDown(27), 1);
}

// Take feeds an event straight into the current pass, bypassing SDL's queue, so queries already
// answered in this pass still see it.
TEST_F(InputTest, AnEventTakenInTheMiddleOfAPassIsSeenByTheNextQuery) {
  EXPECT_EQ(input.CloseRequested(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // As the notice hands over what it read while it was up.
  input.Take(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_z));
  input.Take(quit);
  EXPECT_EQ(input.KeyHits(90), 1);
  EXPECT_EQ(input.CloseRequested(), 1);
  Pass();
  // After the next pass both read 0: the events taken directly are not counted a second time.
  EXPECT_EQ(input.CloseRequested(), 0);
  EXPECT_EQ(input.KeyHits(90), 0);
}

// Left Shift is 160 and right Shift is 161, while the plain code 16 reads down as long as either
// is held. Hits carry over passes until queried: both sided codes still show the one hit from
// their first press.
TEST_F(InputTest, TheTwoShiftKeysAreToldApart) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  EXPECT_EQ(input.KeyDown(160), 1);
  EXPECT_EQ(input.KeyDown(161), 0);
  EXPECT_EQ(input.KeyDown(16), 1) << "the plain Shift code follows either";
  Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
  Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  Pass();
  EXPECT_EQ(input.KeyDown(160), 0);
  EXPECT_EQ(input.KeyDown(161), 1);
  EXPECT_EQ(input.KeyDown(16), 1);
  Key(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
  Pass();
  EXPECT_EQ(input.KeyDown(16), 0);
  EXPECT_EQ(input.KeyHits(160), 1);
  EXPECT_EQ(input.KeyHits(161), 1);
}

// The key went down as 65 but its release carries q (81). The release still clears 65, so neither
// code stays down.
TEST_F(InputTest, AKeyIsReleasedUnderTheCodeItWentDownAs) {
  // The layout switched while the key was held.
  Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a);
  Key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q);
  EXPECT_EQ(input.KeyDown(65), 0);
  EXPECT_EQ(input.KeyDown(81), 0);
}

// Button numbers are the game's, not SDL's. SDL's right button is queried as 2 and its middle as
// 3. Right goes down, up and down again, so it is held with 2 hits.
TEST_F(InputTest, ButtonsByNumberAndThePointerAsSdlReportsIt) {
  Motion(123, 45);
  EXPECT_EQ(input.MouseX(), 123);
  EXPECT_EQ(input.MouseY(), 45);
  EXPECT_EQ(input.MouseX(), 123) << "the last known position stays";

  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 210);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 210);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 210);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 200, 210);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 210);
  Pass();
  EXPECT_EQ(input.MouseDown(2), 1);
  EXPECT_EQ(input.MouseHits(2), 2);
  EXPECT_EQ(input.MouseHits(2), 0);
  EXPECT_EQ(input.MouseHits(3), 1);
  EXPECT_EQ(input.MouseDown(1), 1);
  EXPECT_EQ(input.MouseX(), 200);
  EXPECT_EQ(input.MouseY(), 210);

  // Dragged out of the window with the button held: the position as given.
  Motion(-30, 700);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -30, 700);
  Pass();
  EXPECT_EQ(input.MouseDown(1), 0);
  EXPECT_EQ(input.MouseHits(1), 1);
  EXPECT_EQ(input.MouseX(), -30);
  EXPECT_EQ(input.MouseY(), 700);
  // Button numbers outside the mapped ones answer 0.
  EXPECT_EQ(input.MouseDown(0), 0);
  EXPECT_EQ(input.MouseHits(99), 0);
}

// A close request, from SDL_QUIT or a window-close event, stays set across other queries until
// CloseRequested itself reads it.
TEST_F(InputTest, TheCloseRequestIsReadAndClearedByItsQuery) {
  EXPECT_EQ(input.CloseRequested(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Pass();
  EXPECT_EQ(input.KeyDown(27), 0) << "another query takes the event in but leaves the request";
  EXPECT_EQ(input.CloseRequested(), 1);
  EXPECT_EQ(input.CloseRequested(), 0);

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  Pass();
  EXPECT_EQ(input.CloseRequested(), 1);
  EXPECT_EQ(input.CloseRequested(), 0);
}

// 1000 key events plus the motion: one query takes them all, leaving SDL's queue at 0.
TEST_F(InputTest, TheFirstQueryOfAPassDrainsTheWholeQueue) {
  for (int i = 0; i < 500; ++i) Tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
  Motion(7, 8);
  Pass();
  EXPECT_EQ(input.KeyHits(32), 500);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
  EXPECT_EQ(input.MouseX(), 7);
}

}  // namespace
