// A structural check of WAV bytes before they reach the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sdl {

// Files above this size are not read at all; the game's cues are a fraction of it.
constexpr size_t kMaxWavBytes = 16u << 20;
// Longer sounds are refused: the decoder converts to the device's rate, and a file claiming a
// tiny rate would otherwise grow a thousandfold.
constexpr double kMaxWavSeconds = 30.0;

// True for a RIFF/WAVE file of at most kMaxWavBytes whose chunks all lie inside it, with a
// format chunk before its data chunk that names plain samples (integer PCM, float, A-law or
// mu-law, possibly wrapped as extensible) at a sane rate, channel count and sample size.
bool IsSaneWav(const uint8_t* data, size_t size);

}  // namespace platform::sdl
