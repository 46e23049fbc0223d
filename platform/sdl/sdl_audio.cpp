// Checked WAV loading, channel allocation that never cuts a sound short.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "platform/regular_file.h"
#include "platform/sdl/wav_check.h"

namespace platform::sdl {
namespace {

constexpr int kFirstChannels = 16;
// Far beyond anything the game plays at once; only a runaway caller reaches it.
constexpr int kMostChannels = 1024;

class SdlSound final : public Sound {
 public:
  explicit SdlSound(Mix_Chunk* chunk) : chunk(chunk) {}
  ~SdlSound() override { Mix_FreeChunk(chunk); }
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;
  Mix_Chunk* const chunk;
};

}  // namespace

bool OpenMixer() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Where it may (as root), SDL gives its mixing thread nice -20. The kernel splits a session's
  // share of the CPUs by the weight of its threads on each, so on a busy machine the main
  // thread's part shrinks to a sliver: it was seen starved for over a minute before its window.
  // Asked for as real-time instead, the thread gets that from RealtimeKit where the desktop runs
  // it, outside the shares, and stays at the game's own priority elsewhere.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  // 512 frames: about 10 ms at 48 kHz, so a cue sounds within a frame of its play.
  if (Mix_OpenAudioDevice(48000, AUDIO_S16SYS, 2, 512, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    // The audio subsystem stays up until SDL_Quit: shutting it down here would wait a tenth of
    // a second for ALSA's device watch to notice, and start-up is in a hurry.
    return false;
  }
  Mix_AllocateChannels(kFirstChannels);
  return true;
}

void CloseMixer() {
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SoundRef SdlAudio::LoadSound(const std::string& path, int /*flags*/) {
  if (!_mixerOpen) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, kMaxWavBytes, bytes)) return nullptr;
  return LoadSoundFromMemory(bytes.data(), bytes.size());
}

SoundRef SdlAudio::LoadSoundFromMemory(const uint8_t* data, size_t size) {
  if (!_mixerOpen || !IsSaneWav(data, size)) return nullptr;
  // A data chunk shorter than its size field is refused rather than read as far as it goes.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!source) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
  if (!chunk) return nullptr;
  return std::make_shared<SdlSound>(chunk);
}

int SdlAudio::PlaySound(const SoundRef& sound) {
  const auto* loaded = dynamic_cast<const SdlSound*>(sound.get());
  if (!_mixerOpen || !loaded) return -1;
  int channel = Mix_PlayChannel(-1, loaded->chunk, 0);
  // Every channel busy: add more rather than drop this cue or cut another.
  while (channel < 0) {
    const int channels = Mix_AllocateChannels(-1);
    if (channels >= kMostChannels) break;
    Mix_AllocateChannels(std::min(kMostChannels, std::max(kFirstChannels, channels * 2)));
    channel = Mix_PlayChannel(-1, loaded->chunk, 0);
  }
  return channel;
}

}  // namespace platform::sdl
