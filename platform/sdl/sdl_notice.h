// The game-over notice as a window of our own: an icon, the text and one OK button, kept above
// every other window and modal to the game window.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::sdl {

// Takes the events read while the notice is up that belong to the game.
using EventSink = std::function<void(const SDL_Event&)>;

// What the notice does with the events it reads. Only a press that starts while the notice is up
// counts: OK pressed and released over it, or Return, keypad Enter or Escape pressed and released.
// A button or key already held when the notice came keeps the game's view of it: its release goes
// to the game. Presses never do, so the click or key that dismisses the notice places or turns
// nothing. A quit request, or a close request on the game window, goes to the game and dismisses.
class NoticeControl {
 public:
  // Whether a key is down on the keyboard itself. SDL's own view is not enough: when the focus
  // moves to the notice it reports the keys still held as released and pressed again, and may
  // then drop their real release. The window system's own events (SDL_SYSWMEVENT) bring that
  // release; after each the keyboard is asked again.
  using KeyProbe = std::function<bool(SDL_Keycode)>;

  struct Outcome {
    bool forward = false;  // hand the (possibly rewritten) event to the game
    bool dismiss = false;
    bool redraw = false;
  };

  NoticeControl(Uint32 noticeId, Uint32 gameId, SDL_Rect button, KeyProbe held);

  // Where the notice's client area lies in the game window's pixels, for the releases over it.
  void SetOffset(int x, int y) {
    _offsetX = x;
    _offsetY = y;
  }
  Outcome Take(SDL_Event& event);
  // The button is drawn pressed while a press of it is held.
  bool Pressed() const { return _armedKey != SDL_SCANCODE_UNKNOWN || (_mouseArmed && _hover); }

 private:
  Outcome TakeWindowEvent(const SDL_Event& event);
  bool OverButton(int x, int y) const;
  // Drops the keys held before that the keyboard has let go.
  void ForgetReleased();

  KeyProbe _held;
  // The dismissing keys down when the notice came, until the keyboard lets them go.
  std::vector<SDL_Keycode> _heldBefore;
  Uint32 _noticeId;
  Uint32 _gameId;
  SDL_Rect _button;
  int _offsetX = 0;
  int _offsetY = 0;
  SDL_Scancode _armedKey = SDL_SCANCODE_UNKNOWN;
  bool _mouseArmed = false;
  bool _hover = false;
};

// Shows `text` captioned `title`, centred over `game` (or on the screen when there is none), and
// returns when it is dismissed. Events of the game read meanwhile go to `sink`, those already
// queued first of all. Returns false at once, showing nothing, when the window cannot be made
// (also when SDL's video is not started).
bool ShowNotice(const std::string& title, const std::string& text, SDL_Window* game, const EventSink& sink);

}  // namespace platform::sdl
