// Walks the RIFF chunks of a WAV file without trusting any size field.
#include "platform/sdl/wav_check.h"

#include <cstring>

namespace platform::sdl {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kPcm = 0x0001;
constexpr uint16_t kFloat = 0x0003;
constexpr uint16_t kALaw = 0x0006;
constexpr uint16_t kMuLaw = 0x0007;
constexpr uint16_t kExtensible = 0xFFFE;

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

bool SaneFormat(const Format& f) {
  if (f.channels < 1 || f.channels > 8) return false;
  if (f.rate < 1000 || f.rate > 384000) return false;
  switch (f.tag) {
    case kPcm:
    case kExtensible:
      return f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    case kFloat:
      return f.bits == 32 || f.bits == 64;
    case kALaw:
    case kMuLaw:
      return f.bits == 8;
    default:
      return false;
  }
}

}  // namespace

bool IsSaneWav(const uint8_t* data, size_t size) {
  if (!data || size < 12 || size > kMaxWavBytes) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;

  bool haveFormat = false;
  Format format;
  size_t at = 12;
  while (size - at >= 8) {
    const uint8_t* chunk = data + at;
    const size_t length = Le32(chunk + 4);
    const size_t room = size - at - 8;
    if (length > room) return false;  // a chunk that claims more than the file holds
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return false;
      format.tag = Le16(body);
      format.channels = Le16(body + 2);
      format.rate = Le32(body + 4);
      format.bits = Le16(body + 14);
      if (!SaneFormat(format)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || length == 0) return false;
      const double frameBytes = static_cast<double>(format.channels) * (format.bits / 8);
      const double seconds = static_cast<double>(length) / frameBytes / format.rate;
      return seconds <= kMaxWavSeconds;
    }
    // Chunks are padded to an even length; the pad of the last one may be missing.
    at += 8 + length + (length & 1);
    if (at > size) return false;
  }
  return false;
}

}  // namespace platform::sdl
