// Application title, the modal notice over the game window, and the millisecond clock.
#pragma once

#include <string>

#include "platform/system.h"

namespace platform::sdl {

class SdlGraphics;

class SdlSystem final : public ISystem {
 public:
  // The notice is shown over the window of `graphics` once it is open.
  explicit SdlSystem(const SdlGraphics* graphics = nullptr) : _graphics(graphics) {}

  // Also retitles a window that is already open.
  void SetAppTitle(const std::string& title) override;
  const std::string& AppTitle() const override { return _title; }
  // An information box with one OK button, captioned with the title; returns when dismissed.
  // When no box can be shown the text goes to stderr and the call returns at once.
  void Notify(const std::string& text) override;
  // Milliseconds on the monotonic clock: time since boot, so each run reads differently.
  uint32_t Millisecs() override;

 private:
  const SdlGraphics* _graphics;
  std::string _title;
};

}  // namespace platform::sdl
