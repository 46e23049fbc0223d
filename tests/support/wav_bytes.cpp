// The tests' WAV writer and chunk walker.
#include "tests/support/wav_bytes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testwav {
namespace {

// Checking at > size first keeps size - at from wrapping. For example, with 10 bytes, at 9 and a
// 2-byte field, 1 < 2 and the call throws.
void Within(const Bytes& b, size_t at, size_t bytes) {
  if (at > b.size() || b.size() - at < bytes) throw std::out_of_range("a field past the end of the file");
}

// An extensible file stores samples in its subformat's encoding; every other file uses its tag.
uint16_t Encoding(const Form& s) { return s.tag == kExtensible ? s.subformat : s.tag; }

// One sample of the tone in the file's encoding.
void AddSample(Bytes& b, const Form& s, double v) {
  // The cast truncates toward zero. Float samples are rescaled by 1/32768, so the default
  // amplitude of 3000 peaks near 0.0916. They are always 4 bytes, because the early return skips
  // the width switch whatever s.bits says.
  const auto i16 = static_cast<int16_t>(s.amplitude * v);
  switch (Encoding(s)) {
    case kFloat: {
      const float f = static_cast<float>(s.amplitude * v / 32768.0);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      Add32(b, u);
      return;
    }
    case kALaw:
    case kMuLaw:  // any byte is a sample; these are not the tone, only sound
      // A-law and mu-law write one byte per sample, with the high bit always set, whatever the bit
      // width.
      b.push_back(static_cast<uint8_t>(0x80 | ((i16 >> 9) & 0x7F)));
      return;
    default:
      break;
  }
  // For 8 bits, the top byte of the 16-bit value is offset by 128, so 3000 >> 8 = 11 gives 139.
  // For 24 and 32 bits, the 16-bit value takes the high bytes and the low bytes stay zero. Any
  // other width, 16 included, writes 2 bytes.
  switch (s.bits) {
    case 8: b.push_back(static_cast<uint8_t>(128 + (i16 >> 8))); return;
    case 24: b.push_back(0); Add16(b, static_cast<uint16_t>(i16)); return;
    case 32: Add16(b, 0); Add16(b, static_cast<uint16_t>(i16)); return;
    default: Add16(b, static_cast<uint16_t>(i16)); return;
  }
}

}  // namespace

void Add16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Add32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void AddId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

uint16_t Get16(const Bytes& b, size_t at) {
  Within(b, at, 2);
  // The bytes promote to int before the shift, so the high byte cannot be lost.
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t Get32(const Bytes& b, size_t at) {
  Within(b, at, 4);
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Set16(Bytes& b, size_t at, uint16_t v) {
  Within(b, at, 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
  Within(b, at, 4);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// By default the length is 40 for extensible files and 16 otherwise. The block align defaults to
// channels × bytes per sample, e.g. 2 × 2 = 4, and the byte rate to 22050 × 4 = 88200. Fields are
// written in full and then cut or zero-padded to the length, so a short formatLength truncates
// them.
Bytes FormatChunk(const Form& s, uint16_t channels, uint32_t rate) {
  const uint16_t length = s.formatLength.value_or(s.tag == kExtensible ? 40 : 16);
  const auto align = s.blockAlign.value_or(static_cast<uint16_t>(channels * (s.bits / 8)));
  Bytes body;
  Add16(body, s.tag);
  Add16(body, channels);
  Add32(body, rate);
  Add32(body, s.byteRate.value_or(rate * align));
  Add16(body, align);
  Add16(body, s.bits);
  // The extension-size field appears from 18 bytes on. It defaults to 22 only when the extension
  // itself is written.
  if (length >= 18) Add16(body, s.extensionSize.value_or(length >= 40 ? 22 : 0));
  if (length >= 40) {
    Add16(body, s.validBits.value_or(s.bits));
    // The standard extensible layout follows: valid bits, the channel mask, then the 16-byte
    // subformat GUID, beginning with the subformat code.
    Add32(body, channels == 1 ? 0x4 : 0x3);
    Add16(body, s.subformat);
    body.insert(body.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  }
  body.resize(length, 0);
  return Chunk("fmt ", body);
}

// Each frame repeats one value across every channel. strayBytes zeros go inside the data, so its
// length need not be a whole number of frames.
Bytes Samples(const Form& s) {
  Bytes data;
  for (int i = 0; i < s.frames; ++i) {
    const double v = std::sin(2 * M_PI * 440 * i / s.rate);
    for (int c = 0; c < s.channels; ++c) AddSample(data, s, v);
  }
  data.insert(data.end(), s.strayBytes, 0);
  return data;
}

// The size field counts only the body. An odd body gets one zero pad byte, so a 3-byte LIST chunk
// takes 8 + 3 + 1 = 12 bytes.
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b;
  AddId(b, id);
  Add32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

// The size is written as 0 first and patched once every chunk is in place.
Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes b;
  AddId(b, "RIFF");
  Add32(b, 0);
  AddId(b, "WAVE");
  for (const Bytes& chunk : chunks) b.insert(b.end(), chunk.begin(), chunk.end());
  SetRiffSize(b);
  return b;
}

// Chunks come in this order: format, second format, LIST, fact, data. The lies are applied after
// the honest file is built. dropPad removes the final byte only for an odd data chunk and leaves
// the RIFF size still counting it. Trailing bytes are added after that removal.
Bytes Wav(const Form& s) {
  std::vector<Bytes> chunks = {FormatChunk(s, s.channels, s.rate)};
  if (s.secondFormatChannels)
    chunks.push_back(FormatChunk(s, s.secondFormatChannels, s.secondFormatRate ? s.secondFormatRate : s.rate));
  if (s.extraChunk) chunks.push_back(Chunk("LIST", {'a', 'b', 'c'}));
  if (s.factFrames) {
    Bytes count;
    Add32(count, *s.factFrames);
    chunks.push_back(Chunk("fact", count));
  }
  const Bytes samples = Samples(s);
  Bytes data = Chunk("data", samples);
  if (s.dataSizeLie) Set32(data, 4, s.dataSizeLie);
  chunks.push_back(data);
  Bytes b = Riff(chunks);
  if (s.riffSize) Set32(b, 4, *s.riffSize);
  if (s.dropPad && (samples.size() & 1)) b.pop_back();
  b.insert(b.end(), s.trailingBytes, 0);
  return b;
}

// The walk starts past the 12-byte RIFF header and stops when a chunk header no longer fits.
// Because at + 8 <= size, the fits subtraction cannot wrap. A chunk that claims too much is still
// returned, with fits false, and ends the walk.
std::vector<ChunkAt> Chunks(const Bytes& wav) {
  std::vector<ChunkAt> chunks;
  for (size_t at = 12; at + 8 <= wav.size();) {
    ChunkAt c{std::string(wav.begin() + static_cast<long>(at), wav.begin() + static_cast<long>(at + 4)), at,
              Get32(wav, at + 4), false};
    c.fits = c.length <= wav.size() - at - 8;
    chunks.push_back(c);
    if (!c.fits) break;
    at += 8 + size_t{c.length} + (c.length & 1);
  }
  return chunks;
}

size_t FindChunk(const Bytes& wav, const char* id) {
  for (const ChunkAt& c : Chunks(wav))
    if (c.id == id) return c.at;
  throw std::runtime_error(std::string("no ") + id + " chunk");
}

// Inserting at the header's offset puts the new chunk before it; the RIFF size is then recomputed
// over the larger file.
void InsertChunk(Bytes& wav, const char* beforeId, const Bytes& chunk) {
  wav.insert(wav.begin() + static_cast<long>(FindChunk(wav, beforeId)), chunk.begin(), chunk.end());
  SetRiffSize(wav);
}

void SetRiffSize(Bytes& wav) { Set32(wav, 4, static_cast<uint32_t>(wav.size() - 8)); }

// The file must read back as exactly 93 bytes; any other size throws, including the 0 bytes of a
// file that cannot be opened.
Bytes CampaignFloat() {
  std::ifstream in(PIPVANE_CAMPAIGN_WAV, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() != 93) throw std::runtime_error("can't read the campaign's file " PIPVANE_CAMPAIGN_WAV);
  return b;
}

Kind CampaignPcm8() {
  Form s;
  // 3 frames × 2 channels × 1 byte give 6 data bytes, an even count, so no pad byte is written.
  s.channels = 2, s.bits = 8, s.rate = 192000, s.frames = 3;
  return {"PCM 8-bit stereo at 192 kHz, 3 frames", s};
}

Kind CampaignALaw() {
  Form s;
  // A format length of 18 adds an extension-size field of 0. One frame is 2 one-byte samples.
  s.tag = kALaw, s.channels = 2, s.bits = 8, s.rate = 57000, s.frames = 1, s.formatLength = 18;
  return {"A-law stereo at 57 kHz, 1 frame", s};
}

// Each 32-bit sample takes 4 bytes, so 2 frames × 5 channels × 4 = 40 bytes, plus 8 stray bytes
// gives 48, or 12 blocks of the stated align of 4. The byte rate replaces the 88200 × 4 = 352800
// the align would give.
Kind CampaignPcm32() {
  Form s;
  s.channels = 5, s.bits = 32, s.rate = 88200, s.frames = 2, s.strayBytes = 8;
  s.blockAlign = 4, s.byteRate = 88200;
  return {"PCM 32-bit, 5 channels, block align 4", s};
}

}  // namespace testwav
