// Application title, the modal notice over the game window, and the millisecond clock.
#pragma once

#include <string>

#include "platform/system.h"

namespace platform::sdl {

class SdlGraphics;
class SdlInput;

class SdlSystem final : public ISystem {
 public:
  // The notice is shown over the window of `graphics` once it is open; the game's events read
  // while it is up (releases, a quit request) go on to `input`.
  explicit SdlSystem(const SdlGraphics* graphics = nullptr, SdlInput* input = nullptr)
      : _graphics(graphics), _input(input) {}

  // Also retitles a window that is already open.
  void SetAppTitle(const std::string& title) override;
  const std::string& AppTitle() const override { return _title; }
  // An information box with one OK button, captioned with the title, above every other window;
  // returns when dismissed, or on a quit request, which the input then reports as a close request.
  // Without a window of its own it falls back on SDL's box; when no box can be shown the text
  // goes to stderr and the call returns at once.
  void Notify(const std::string& text) override;
  // Milliseconds on the monotonic clock: time since boot, so each run reads differently.
  uint32_t Millisecs() override;

 private:
  const SdlGraphics* _graphics;
  SdlInput* _input;
  std::string _title;
};

}  // namespace platform::sdl
