// libFuzzer target: any bytes given to the sound loader make a playable sound or nothing. A sound
// is one the check passed, converted to some whole frames at the device's format: a sound that
// converted to nothing is what SDL_mixer 2.8 freed twice.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/wav_check.h"

namespace {
uint32_t frameBytes = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // SDL's dummy driver mixes in real time into nothing: the full path without a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!platform::sdl::OpenMixer()) std::abort();
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(nullptr, &format, &channels) == 0) std::abort();
  frameBytes = static_cast<uint32_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::sdl::SdlAudio audio(true);
  auto sound = audio.LoadSoundFromMemory(data, size);
  if (!sound) return 0;
  if (!platform::sdl::IsSaneWav(data, size)) std::abort();
  const uint32_t converted = platform::sdl::SdlAudio::ConvertedBytes(sound);
  if (converted == 0 || converted % frameBytes != 0) std::abort();
  // Played and dropped at once: freeing a sound halts the channels that play it.
  audio.PlaySound(sound);
  return 0;
}
