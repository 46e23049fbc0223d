// libFuzzer target: any bytes given to the sound loader make a playable sound or nothing.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/wav_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // SDL's dummy driver mixes in real time into nothing: the full path without a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!platform::sdl::OpenMixer()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::sdl::SdlAudio audio(true);
  auto sound = audio.LoadSoundFromMemory(data, size);
  if (!sound) return 0;
  if (!platform::sdl::IsSaneWav(data, size)) std::abort();
  // Played and dropped at once: freeing a sound halts the channels that play it.
  audio.PlaySound(sound);
  return 0;
}
