// One-shot sounds over SDL_mixer, each play on a channel of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio.h"

namespace platform::sdl {

// Opens the default audio device with a mixing buffer of about 10 ms. False when there is no
// device to open; the game then runs silent.
bool OpenMixer();
void CloseMixer();

class SdlAudio final : public IAudio {
 public:
  // Without an open mixer every load gives nothing and every play is silent.
  explicit SdlAudio(bool mixerOpen) : _mixerOpen(mixerOpen) {}

  // Loads while no window exists. Gives nothing for a missing, oversized or damaged file.
  SoundRef LoadSound(const std::string& path, int flags) override;
  // -1 when nothing plays.
  int PlaySound(const SoundRef& sound) override;

  // The bytes of a WAV file, checked before the mixer sees them.
  SoundRef LoadSoundFromMemory(const uint8_t* data, size_t size);

  // How many bytes a loaded sound came to at the device's format; 0 for anything else.
  static uint32_t ConvertedBytes(const SoundRef& sound);

 private:
  bool _mixerOpen;
};

}  // namespace platform::sdl
