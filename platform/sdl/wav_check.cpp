// Walks the RIFF chunks of a WAV file without trusting any size field, and has every field of
// the header agree with the others and with the data. Sizes are added and multiplied in 64 bits,
// where no sum or product of 32-bit fields can wrap, so no bound rests on another checked first.
#include "platform/sdl/wav_check.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kExtensible = 0xFFFE;
// The RIFF header: "RIFF", its size, "WAVE". A chunk's header: its id and its size.
constexpr uint64_t kRiffHeaderBytes = 12;
constexpr uint64_t kChunkHeaderBytes = 8;
// The fixed part of WAVEFORMATEX (16 bytes and the extension size), and WAVEFORMATEXTENSIBLE.
constexpr uint64_t kFormatBytes = 16;
constexpr uint64_t kFormatExBytes = 18;
constexpr uint64_t kExtensibleBytes = 40;
constexpr uint64_t kExtensionBytes = 22;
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

// The format chunk's body as a format the game plays, or why it is not one.
WavRefusal ReadFormat(const uint8_t* body, uint64_t length, Format& f) {
  // The fixed fields are read from inside the chunk, not from whatever follows it.
  if (length < kFormatBytes) return WavRefusal::kFormatLength;
  uint16_t tag = Le16(body);
  f.channels = Le16(body + 2);
  f.rate = Le32(body + 4);
  f.byteRate = Le32(body + 8);
  f.blockAlign = Le16(body + 12);
  f.bits = Le16(body + 14);
  // Past the fixed part, a chunk holds an extension size and the extension it counts (a chunk
  // too short for the size is taken to count none, and then has no room even for that).
  const uint64_t extension = length >= kFormatExBytes ? Le16(body + 16) : 0;
  if (length > kFormatBytes && kFormatExBytes + extension > length) return WavRefusal::kFormatExtension;
  if (tag == kExtensible) {
    // The extensible fields take 22 bytes of extension. An extension that size has a chunk of
    // 40 bytes by the rule above; the length is looked at again so that the reads below stay
    // inside the chunk whatever becomes of that rule.
    if (extension < kExtensionBytes || length < kExtensibleBytes) return WavRefusal::kExtensibleLength;
    const uint16_t validBits = Le16(body + 18);
    if (validBits == 0 || validBits > f.bits) return WavRefusal::kValidBits;
    const uint8_t* guid = body + 24;
    if (Le16(guid + 2) != 0 || std::memcmp(guid + 4, kGuidTail, sizeof kGuidTail) != 0) return WavRefusal::kSubformat;
    tag = Le16(guid);
    if (tag != kWavPcm && tag != kWavFloat) return WavRefusal::kSubformat;
  }
  f.encoding = tag;

  if (f.channels < 1 || f.channels > kMaxWavChannels) return WavRefusal::kChannels;
  if (f.rate < kMinWavRate || f.rate > kMaxWavRate) return WavRefusal::kRate;
  switch (f.encoding) {
    case kWavPcm:
      if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return WavRefusal::kBits;
      break;
    case kWavFloat:
      if (f.bits != 32) return WavRefusal::kBits;
      break;
    case kWavALaw:
    case kWavMuLaw:
      if (f.bits != 8) return WavRefusal::kBits;
      break;
    default:
      return WavRefusal::kEncoding;
  }
  // Frames of whole samples, at the rate the header claims.
  if (uint64_t{f.blockAlign} != uint64_t{f.channels} * (f.bits / 8u)) return WavRefusal::kBlockAlign;
  if (uint64_t{f.byteRate} != uint64_t{f.rate} * f.blockAlign) return WavRefusal::kByteRate;
  return WavRefusal::kNone;
}

WavCheck Refuse(WavRefusal why) { return {std::nullopt, why}; }

}  // namespace

WavCheck CheckWav(const uint8_t* data, size_t size) {
  // The RIFF header is read from inside the bytes.
  if (!data || size < kRiffHeaderBytes) return Refuse(WavRefusal::kNoHeader);
  if (size > kMaxWavBytes) return Refuse(WavRefusal::kTooLarge);
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return Refuse(WavRefusal::kNotWave);
  const uint64_t fileEnd = size;
  // The RIFF chunk may claim the pad byte that a file of odd length left off, but no more.
  const uint64_t riffEnd = kChunkHeaderBytes + Le32(data + 4);
  if (riffEnd > fileEnd + (fileEnd & 1)) return Refuse(WavRefusal::kRiffSize);
  // The walk stays inside the RIFF chunk and inside the bytes.
  const uint64_t end = std::min(riffEnd, fileEnd);

  bool haveFormat = false, haveFact = false;
  Format format;
  uint32_t factFrames = 0;
  for (uint64_t at = kRiffHeaderBytes; at + kChunkHeaderBytes <= end;) {
    const uint8_t* chunk = data + at;
    const uint64_t length = Le32(chunk + 4);
    // Each chunk's body is read from inside the walk's bounds.
    if (at + kChunkHeaderBytes + length > end) return Refuse(WavRefusal::kChunkSize);
    const uint8_t* body = chunk + kChunkHeaderBytes;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // A second format could be read by the decoder where this check read the first.
      if (haveFormat) return Refuse(WavRefusal::kSecondFormat);
      const WavRefusal why = ReadFormat(body, length, format);
      if (why != WavRefusal::kNone) return Refuse(why);
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0) {
      // As with the format, one count that the decoder and this check both read.
      if (haveFact) return Refuse(WavRefusal::kSecondFact);
      // The count is read from inside the chunk.
      if (length < 4) return Refuse(WavRefusal::kFactLength);
      haveFact = true;
      factFrames = Le32(body);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Frames are counted by the format's block align, which the format chunk must give first;
      // past that, the block align is at least 1 (a channel of at least a byte).
      if (!haveFormat) return Refuse(WavRefusal::kDataBeforeFormat);
      if (length % format.blockAlign != 0) return Refuse(WavRefusal::kPartialFrame);
      const uint64_t frames = length / format.blockAlign;
      if (haveFact && factFrames != frames) return Refuse(WavRefusal::kFactFrames);
      if (frames * 1000 < uint64_t{format.rate} * kMinWavMilliseconds) return Refuse(WavRefusal::kTooShort);
      if (frames > uint64_t{format.rate} * kMaxWavSeconds) return Refuse(WavRefusal::kTooLong);
      WavSound sound;
      sound.encoding = format.encoding;
      sound.channels = format.channels;
      sound.rate = format.rate;
      sound.bits = format.bits;
      sound.frames = static_cast<uint32_t>(frames);
      return {sound, WavRefusal::kNone};
    }
    // Chunks are padded to an even length. A pad left off the RIFF chunk's last chunk takes the
    // walk past its end, where the loop stops.
    at += kChunkHeaderBytes + length + (length & 1);
  }
  return Refuse(WavRefusal::kNoData);
}

}  // namespace platform::sdl
