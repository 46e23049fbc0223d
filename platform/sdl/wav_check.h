// A structural check of WAV bytes before they reach the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::sdl {

// Files above this size are not read at all; the game's cues are a fraction of it.
constexpr size_t kMaxWavBytes = 16u << 20;
// Longer sounds are refused: the decoder converts to the device's rate, and a file claiming a
// low rate would otherwise grow many times over.
constexpr uint32_t kMaxWavSeconds = 30;
// What a cue needs, and no more: mono or stereo, telephone quality up to twice the rate the
// mixer asks of the device.
constexpr int kMaxWavChannels = 2;
constexpr uint32_t kMinWavRate = 8000;
constexpr uint32_t kMaxWavRate = 96000;
// At least a millisecond of sound. Shorter, a file converted to the device's rate can come out
// empty, and SDL_mixer 2.8 then frees the converted buffer twice (see sdl_audio.cpp).
constexpr uint32_t kMinWavMilliseconds = 1;

// The WAVE_FORMAT codes taken; an extensible file is given as the code of its subformat.
constexpr uint16_t kWavPcm = 0x0001;
constexpr uint16_t kWavFloat = 0x0003;
constexpr uint16_t kWavALaw = 0x0006;
constexpr uint16_t kWavMuLaw = 0x0007;

// What a file that passes holds, as its format and data chunks agree on it.
struct WavSound {
  uint16_t encoding = 0;  // kWavPcm, kWavFloat, kWavALaw or kWavMuLaw
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;  // per sample, as stored
  uint32_t frames = 0;
};

// Why a file was refused: the first rule it breaks, in the order of the file.
enum class WavRefusal {
  kNone,               // not refused
  kNoHeader,           // no bytes, or fewer than the 12 of the RIFF header
  kTooLarge,           // more than kMaxWavBytes
  kNotWave,            // not a RIFF file, or a RIFF file of another kind
  kRiffSize,           // the RIFF size claims more than the file and a missing pad byte
  kChunkSize,          // a chunk claims more than the RIFF chunk holds
  kSecondFormat,       // a format chunk after the first
  kFormatLength,       // a format chunk shorter than its 16 fixed bytes
  kFormatExtension,    // past those, no room for the extension size or the extension it counts
  kExtensibleLength,   // extensible, with an extension shorter than its 22 bytes
  kValidBits,          // extensible, with no valid bits or more than the container holds
  kSubformat,          // extensible, not the standard PCM or float subformat
  kEncoding,           // a code other than PCM, float, A-law and mu-law
  kChannels,           // no channels, or more than kMaxWavChannels
  kRate,               // outside kMinWavRate to kMaxWavRate
  kBits,               // a sample size its encoding does not have
  kBlockAlign,         // not channels x bytes per sample
  kByteRate,           // not rate x block align
  kSecondFact,         // a fact chunk after the first
  kFactLength,         // a fact chunk too short for its frame count
  kDataBeforeFormat,   // a data chunk before any format
  kPartialFrame,       // data that does not end on a frame
  kFactFrames,         // a fact chunk that counts other frames than the data holds
  kTooShort,           // less than kMinWavMilliseconds
  kTooLong,            // more than kMaxWavSeconds
  kNoData,             // no data chunk inside the RIFF chunk
};

// The sound of a RIFF/WAVE file, or why it is refused; every field must agree with the others
// and with the bytes:
//  - at most kMaxWavBytes; the RIFF size covers the data chunk and no more than the file (a
//    missing final pad byte is forgiven), every chunk up to the data lies inside it;
//  - one format chunk, before the data chunk, of a length its extension size fits; integer PCM of
//    8, 16, 24 or 32 bits, 32-bit float, or 8-bit A-law or mu-law, possibly wrapped as extensible
//    (with the standard PCM or float subformat and valid bits no more than the container's);
//  - 1 to kMaxWavChannels channels at kMinWavRate to kMaxWavRate;
//  - block align = channels x bytes per sample, byte rate = rate x block align;
//  - a data chunk of a whole number of frames, from kMinWavMilliseconds to kMaxWavSeconds long;
//  - a fact chunk before the data, if any, one, counting those frames.
struct WavCheck {
  std::optional<WavSound> sound;
  WavRefusal refusal = WavRefusal::kNone;  // kNone exactly when there is a sound
};
WavCheck CheckWav(const uint8_t* data, size_t size);

inline bool IsSaneWav(const uint8_t* data, size_t size) { return CheckWav(data, size).sound.has_value(); }

}  // namespace platform::sdl
