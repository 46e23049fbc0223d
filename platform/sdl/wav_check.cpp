// Walks the RIFF chunks of a WAV file without trusting any size field, and has every field of
// the header agree with the others and with the data.
#include "platform/sdl/wav_check.h"

#include <cstring>

namespace platform::sdl {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kExtensible = 0xFFFE;
// The fixed part of WAVEFORMATEX (16 bytes and the extension size), and WAVEFORMATEXTENSIBLE.
constexpr size_t kFormatBytes = 16;
constexpr size_t kFormatExBytes = 18;
constexpr size_t kExtensibleBytes = 40;
constexpr uint16_t kExtensionBytes = 22;
// A subformat GUID is the format code followed by these twelve bytes.
constexpr uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Format {
  uint16_t encoding = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// The format chunk's body as a format the game plays, or false.
bool ReadFormat(const uint8_t* body, size_t length, Format& f) {
  if (length < kFormatBytes) return false;
  uint16_t tag = Le16(body);
  f.channels = Le16(body + 2);
  f.rate = Le32(body + 4);
  f.byteRate = Le32(body + 8);
  f.blockAlign = Le16(body + 12);
  f.bits = Le16(body + 14);
  // Past the fixed part, a size for the extension, which must fit the chunk.
  if (length != kFormatBytes) {
    if (length < kFormatExBytes || kFormatExBytes + Le16(body + 16) > length) return false;
  }
  if (tag == kExtensible) {
    if (length < kExtensibleBytes || Le16(body + 16) < kExtensionBytes) return false;
    const uint16_t validBits = Le16(body + 18);
    if (validBits == 0 || validBits > f.bits) return false;
    const uint8_t* guid = body + 24;
    if (Le16(guid + 2) != 0 || std::memcmp(guid + 4, kGuidTail, sizeof kGuidTail) != 0) return false;
    tag = Le16(guid);
    if (tag != kWavPcm && tag != kWavFloat) return false;
  }
  f.encoding = tag;

  if (f.channels < 1 || f.channels > kMaxWavChannels) return false;
  if (f.rate < kMinWavRate || f.rate > kMaxWavRate) return false;
  switch (f.encoding) {
    case kWavPcm:
      if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return false;
      break;
    case kWavFloat:
      if (f.bits != 32) return false;
      break;
    case kWavALaw:
    case kWavMuLaw:
      if (f.bits != 8) return false;
      break;
    default:
      return false;
  }
  // Frames of whole samples, at the rate the header claims.
  if (f.blockAlign != f.channels * (f.bits / 8)) return false;
  return f.byteRate == f.rate * f.blockAlign;
}

}  // namespace

std::optional<WavSound> CheckWav(const uint8_t* data, size_t size) {
  if (!data || size < 12 || size > kMaxWavBytes) return std::nullopt;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return std::nullopt;
  // The RIFF chunk may claim the pad byte that a file of odd length left off, but no more.
  const size_t riffEnd = size_t{8} + Le32(data + 4);
  if (riffEnd < 12 || riffEnd > size + (size & 1)) return std::nullopt;
  const size_t end = riffEnd < size ? riffEnd : size;

  bool haveFormat = false, haveFact = false;
  Format format;
  uint32_t factFrames = 0;
  size_t at = 12;
  while (end - at >= 8) {
    const uint8_t* chunk = data + at;
    const size_t length = Le32(chunk + 4);
    if (length > end - at - 8) return std::nullopt;  // a chunk that claims more than the file holds
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // A second format could be read by the decoder where this check read the first.
      if (haveFormat || !ReadFormat(body, length, format)) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0) {
      if (haveFact || length < 4) return std::nullopt;
      haveFact = true;
      factFrames = Le32(body);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || length == 0 || length % format.blockAlign != 0) return std::nullopt;
      const size_t frames = length / format.blockAlign;
      if (haveFact && factFrames != frames) return std::nullopt;
      if (frames * 1000 < size_t{format.rate} * kMinWavMilliseconds) return std::nullopt;
      if (static_cast<double>(frames) > kMaxWavSeconds * format.rate) return std::nullopt;
      WavSound sound;
      sound.encoding = format.encoding;
      sound.channels = format.channels;
      sound.rate = format.rate;
      sound.bits = format.bits;
      sound.frames = static_cast<uint32_t>(frames);
      return sound;
    }
    // Chunks are padded to an even length; the pad of the last one may be missing.
    at += 8 + length + (length & 1);
    if (at > end) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform::sdl
