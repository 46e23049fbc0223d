// WAV files for the tests, written field by field so that any field can lie, and read back chunk
// by chunk. The one writer and the one chunk walker of every sound test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testwav {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;

// Little-endian fields: added at the end, read, or written over; out of range throws.
void Add16(Bytes& b, uint16_t v);
void Add32(Bytes& b, uint32_t v);
void AddId(Bytes& b, const char* id);
uint16_t Get16(const Bytes& b, size_t at);
uint32_t Get32(const Bytes& b, size_t at);
void Set16(Bytes& b, size_t at, uint16_t v);
void Set32(Bytes& b, size_t at, uint32_t v);

// A sine tone of 440 Hz as a WAV file, each field as the others make it unless set.
struct Form {
  uint16_t tag = kPcm;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int frames = 2205;  // 0.1 s
  int amplitude = 3000;
  uint32_t dataSizeLie = 0;  // when non-zero, the data chunk's size field says this
  bool extraChunk = false;   // a LIST chunk of odd length before the data
  std::optional<uint16_t> blockAlign;
  std::optional<uint32_t> byteRate;
  std::optional<uint32_t> riffSize;
  std::optional<uint16_t> formatLength;   // the format chunk: 16, 18 with an empty extension, 40
  std::optional<uint16_t> extensionSize;  // of an 18-byte or longer format: 0, or 22 from 40 bytes
  uint16_t subformat = kPcm;              // of an extensible file
  std::optional<uint16_t> validBits;      // of an extensible file; its bits unless set
  std::optional<uint32_t> factFrames;     // a fact chunk before the data
  uint16_t secondFormatChannels = 0;      // another format chunk after the first, of these channels
  uint32_t secondFormatRate = 0;          // ... and this rate (0: the first's)
  size_t strayBytes = 0;                  // bytes in the data chunk past its last frame
  bool dropPad = false;                   // the pad byte of an odd data chunk left off
  size_t trailingBytes = 0;               // bytes after the RIFF chunk
};

// The parts of a file: a format chunk for the form, its samples, any chunk (padded to an even
// length), and a RIFF file of chunks.
Bytes FormatChunk(const Form& form, uint16_t channels, uint32_t rate);
Bytes Samples(const Form& form);
Bytes Chunk(const char* id, const Bytes& body);
Bytes Riff(const std::vector<Bytes>& chunks);
Bytes Wav(const Form& form = {});

// The chunks after the RIFF header, up to the first that claims more than the file holds.
struct ChunkAt {
  std::string id;
  size_t at;  // of its header
  uint32_t length;
  bool fits;  // inside the file; the walk ends at the first that does not
};
std::vector<ChunkAt> Chunks(const Bytes& wav);
// The header of the first chunk of that id; throws when there is none.
size_t FindChunk(const Bytes& wav, const char* id);
// Puts a chunk in before the first of that id, and sets the RIFF size to the file's.
void InsertChunk(Bytes& wav, const char* beforeId, const Bytes& chunk);
void SetRiffSize(Bytes& wav);

// What a fuzzing campaign found on Debian 13, where SDL_mixer 2.8 turned each into a double free
// (see sdl_audio.cpp). The campaign's own file (from the fuzz corpus): IEEE float, 5 channels at
// 284194 Hz, a block align of 4 where a frame is 20 bytes, 48 bytes of data.
Bytes CampaignFloat();
// The other three kinds, each with headers that agree: a few frames at a high rate convert to
// none at the device's 48 kHz.
struct Kind {
  const char* what;
  Form form;
};
Kind CampaignPcm8();   // PCM, 8 bits, stereo, 192 kHz, 3 frames
Kind CampaignALaw();   // A-law, stereo, 57 kHz, 1 frame
Kind CampaignPcm32();  // PCM, 32 bits, 5 channels, 88.2 kHz, a block align of 4, 12 "frames"

}  // namespace testwav
