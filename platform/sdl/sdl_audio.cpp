// Checked WAV loading, channel allocation that never cuts a sound short.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
  if (!_mixerOpen) return nullptr;
  const std::optional<WavSound> wav = CheckWav(data, size).sound;
  if (!wav) return nullptr;
  // The count of opens, 0 when closed. A closed mixer has no rate to convert to: the rate is
  // left at 0, which the rule below refuses too, as would SDL_mixer's load. This line stays so
  // that no rate is taken from a closed mixer, whatever becomes of those.
  int deviceRate = 0;
  if (Mix_QuerySpec(&deviceRate, nullptr, nullptr) == 0) return nullptr;
  // SDL_mixer 2.8 shrinks the buffer it converted a sound into to the converted length with
  // SDL_realloc, and takes a null result for a failure that left the buffer as it was. A sound
  // that converts to nothing is reallocated to 0 bytes, which frees the buffer and gives null:
  // the chunk keeps the freed buffer, and freeing the chunk frees it again (a heap corruption
  // that crashes the game as it quits). SDL 2.32 converts n frames to at least one whenever
  // n x device rate >= file rate; asked for twice that, rounding can't make it none. The check's
  // millisecond minimum passes this for any device of 2 kHz or more, so only a slower device
  // (which the game would take, having allowed SDL to change the rate) is refused here.
  if (uint64_t{wav->frames} * static_cast<uint64_t>(deviceRate) < 2 * uint64_t{wav->rate}) return nullptr;
  // The decoder reads the file as the check did, whatever the environment's SDL_WAVE_* hints
  // say: a data chunk shorter than its size field is refused rather than read as far as it goes,
  // the RIFF size is the one checked, and a fact chunk can't cut the data the check counted.
  SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "verystrict", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "force", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_WAVE_FACT_CHUNK, "ignore", SDL_HINT_OVERRIDE);
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!source) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
  if (!chunk) return nullptr;
  return std::make_shared<SdlSound>(chunk);
}

uint32_t SdlAudio::ConvertedBytes(const SoundRef& sound) {
  const auto* loaded = dynamic_cast<const SdlSound*>(sound.get());
  return loaded ? loaded->chunk->alen : 0;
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
