// Damages a copy of the game's folder in one named way: the sprite sheet or the sound cues
// missing, emptied, cut short, replaced by other bytes or by a named pipe, with headers that lie
// or disagree, or in forms beyond what a cue needs.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/png/cell_sheet.h"
#include "tools/png_write.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("can't read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("can't write " + path.string());
}

void Put32(Bytes& b, size_t at, uint32_t v, bool bigEndian) {
  if (at + 4 > b.size()) throw std::runtime_error("file too short to change");
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

void Put16(Bytes& b, size_t at, uint16_t v) {
  if (at + 2 > b.size()) throw std::runtime_error("file too short to change");
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The PNG's header chunk with a new size and a checksum that matches it, so that only the
// size is wrong and the decoder can't refuse the file for its checksum.
void LieAboutSheetSize(const fs::path& sheet, uint32_t width, uint32_t height) {
  Bytes png = Read(sheet);
  // Signature (8), length (4), "IHDR" (4), then width and height.
  if (png.size() < 33 || std::memcmp(&png[12], "IHDR", 4) != 0) throw std::runtime_error("not the PNG expected");
  Put32(png, 16, width, true);
  Put32(png, 20, height, true);
  uint32_t crc = static_cast<uint32_t>(crc32(0L, &png[12], 17));
  Put32(png, 29, crc, true);
  Write(sheet, png);
}

uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Offset of a RIFF chunk's header in a WAV file, or 0 if it is not there.
size_t FindChunk(const Bytes& wav, const char* id) {
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    if (std::memcmp(&wav[at], id, 4) == 0) return at;
    uint32_t length = Get32(wav, at + 4);
    at += 8 + length + (length & 1);
  }
  throw std::runtime_error(std::string("no ") + id + " chunk");
}

void Change(const fs::path& path, const std::function<void(Bytes&)>& change) {
  Bytes bytes = Read(path);
  change(bytes);
  Write(path, bytes);
}

// Each cue lies in its own way; the game loads them all, so one run meets every lie.
void LieInWavHeaders(const fs::path& sounds) {
  Change(sounds / "place.wav", [](Bytes& w) { Put32(w, FindChunk(w, "data") + 4, 0x7ffffff0u, false); });
  Change(sounds / "blip1.wav", [](Bytes& w) { Put32(w, 4, 0xfffffff0u, false); });
  Change(sounds / "match1.wav", [](Bytes& w) { Put16(w, FindChunk(w, "fmt ") + 8 + 2, 0); });       // no channels
  Change(sounds / "match2.wav", [](Bytes& w) { Put32(w, FindChunk(w, "fmt ") + 8 + 4, 0, false); });  // rate 0
  Change(sounds / "noway.wav", [](Bytes& w) { Put16(w, FindChunk(w, "fmt ") + 8 + 14, 0); });       // 0 bits
  Change(sounds / "virus.wav", [](Bytes& w) {
    // The data says one byte more than the file holds.
    size_t data = FindChunk(w, "data");
    Put32(w, data + 4, static_cast<uint32_t>(w.size() - data - 8 + 1), false);
  });
}

// Four kinds of cue that a fuzzing campaign found on Debian 13: SDL_mixer 2.8 converted each to
// nothing and freed its buffer twice, and the game crashed as it quit. The first is the
// campaign's own file: IEEE float, 5 channels at 284194 Hz, a block align of 4 where a frame is
// 20 bytes, 48 bytes of data.
const Bytes kCampaignFloat = {
    0x52, 0x49, 0x46, 0x46, 0x54, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
    0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0x00, 0x22, 0x56, 0x04, 0x00, 0x88, 0x58, 0x01, 0x00,
    0x04, 0x00, 0x20, 0x00, 0x64, 0x61, 0x74, 0x61, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xfa, 0x3c, 0x00, 0x20, 0x78, 0x3d, 0x74, 0x00, 0xa0, 0xb7, 0x3d, 0x00, 0x60, 0xf0,
    0x3d, 0x00, 0xa8, 0x12, 0x3e, 0x00, 0xd0, 0x2a, 0x3e, 0x00, 0x48, 0x40, 0x8e, 0x00, 0xc0, 0x52,
    0x3e, 0x00, 0xe8, 0x61, 0x46, 0x00, 0x88, 0x6d, 0x3e, 0x00, 0x68, 0x75, 0x3e,
};

void Append16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void AppendId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A format chunk whose fields are written as given. A-law and float take the 18-byte form.
struct WavFormat {
  uint16_t tag, channels;
  uint32_t rate;
  uint16_t bits;
  uint16_t blockAlign = 0;  // 0: channels x bytes per sample
  uint32_t byteRate = 0;    // 0: rate x block align
};
Bytes FormatChunk(const WavFormat& f) {
  const uint16_t align = f.blockAlign ? f.blockAlign : static_cast<uint16_t>(f.channels * (f.bits / 8));
  const bool extended = f.tag != 1;
  Bytes b;
  AppendId(b, "fmt ");
  Append32(b, extended ? 18 : 16);
  Append16(b, f.tag);
  Append16(b, f.channels);
  Append32(b, f.rate);
  Append32(b, f.byteRate ? f.byteRate : f.rate * align);
  Append16(b, align);
  Append16(b, f.bits);
  if (extended) Append16(b, 0);
  return b;
}

// A whole WAV file of one format over `dataBytes` of a quiet ramp, its sizes true.
Bytes MakeWav(const WavFormat& format, size_t dataBytes) {
  Bytes b;
  AppendId(b, "RIFF");
  Append32(b, 0);
  AppendId(b, "WAVE");
  const Bytes fmt = FormatChunk(format);
  b.insert(b.end(), fmt.begin(), fmt.end());
  AppendId(b, "data");
  Append32(b, static_cast<uint32_t>(dataBytes));
  for (size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<uint8_t>(0x70 + i % 32));
  if (dataBytes & 1) b.push_back(0);
  Put32(b, 4, static_cast<uint32_t>(b.size() - 8), false);
  return b;
}

// Each cue has one field that disagrees with the others or with its data.
void FieldsDisagree(const fs::path& sounds) {
  Change(sounds / "place.wav", [](Bytes& w) { Put16(w, FindChunk(w, "fmt ") + 8 + 12, 4); });  // block align
  Change(sounds / "blip1.wav", [](Bytes& w) {  // byte rate one off
    const size_t byteRate = FindChunk(w, "fmt ") + 8 + 8;
    Put32(w, byteRate, Get32(w, byteRate) + 1, false);
  });
  Change(sounds / "match1.wav", [](Bytes& w) {  // a byte past the last frame, padded
    const size_t data = FindChunk(w, "data");
    const uint32_t length = static_cast<uint32_t>(w.size() - data - 8);
    Put32(w, data + 4, length + 1, false);
    w.insert(w.end(), {0, 0});
    Put32(w, 4, static_cast<uint32_t>(w.size() - 8), false);
  });
  Change(sounds / "match2.wav", [](Bytes& w) {  // a second format, the campaign's, after the first
    const Bytes second = FormatChunk({3, 5, 284194, 32});
    w.insert(w.begin() + static_cast<long>(FindChunk(w, "data")), second.begin(), second.end());
    Put32(w, 4, static_cast<uint32_t>(w.size() - 8), false);
  });
  Change(sounds / "noway.wav", [](Bytes& w) {  // a fact chunk that counts one frame
    Bytes fact;
    AppendId(fact, "fact");
    Append32(fact, 4);
    Append32(fact, 1);
    w.insert(w.begin() + static_cast<long>(FindChunk(w, "data")), fact.begin(), fact.end());
    Put32(w, 4, static_cast<uint32_t>(w.size() - 8), false);
  });
  Change(sounds / "virus.wav", [](Bytes& w) { Put32(w, 4, 1000, false); });  // the RIFF ends inside the data
}

void FifteenCells(const fs::path& sheet) {
  auto cells = platform::LoadCellSheet(sheet.string(), 64, 64, 0, 15, 0);
  if (!cells) throw std::runtime_error("the good sheet did not load");
  // One row of 15 cells: 960 x 64.
  const int width = 15 * 64;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * 64 * 4);
  for (int c = 0; c < 15; ++c)
    for (int y = 0; y < 64; ++y)
      std::memcpy(&rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(c) * 64) * 4],
                  cells->Cell(c) + static_cast<size_t>(y) * 64 * 4, 64 * 4);
  if (!tools::WritePng(sheet.string(), width, 64, rgba)) throw std::runtime_error("can't write the sheet");
}

void AppendChunk(Bytes& png, const char* type, const uint8_t* data, size_t size) {
  Bytes chunk(8);
  Put32(chunk, 0, static_cast<uint32_t>(size), true);
  std::memcpy(&chunk[4], type, 4);
  chunk.insert(chunk.end(), data, data + size);
  uint32_t crc = static_cast<uint32_t>(crc32(0L, &chunk[4], static_cast<uInt>(size + 4)));
  chunk.resize(chunk.size() + 4);
  Put32(chunk, chunk.size() - 4, crc, true);
  png.insert(png.end(), chunk.begin(), chunk.end());
}

// A valid PNG of 16384 x 4096 pixels, the decoder's limit, with the 16 good cells across its top
// and black below: a file of a few hundred kB that holds 256 MiB of picture.
void HugeSheet(const fs::path& sheet) {
  auto cells = platform::LoadCellSheet(sheet.string(), 64, 64, 0, 16, 0);
  if (!cells) throw std::runtime_error("the good sheet did not load");
  const uint32_t width = 16384, height = 4096;
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header(13, 0);
  Put32(header, 0, width, true);
  Put32(header, 4, height, true);
  header[8] = 8;  // bits per sample
  header[9] = 6;  // RGBA
  AppendChunk(png, "IHDR", header.data(), header.size());

  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("zlib");
  Bytes row(1 + width * 4, 0), out(1 << 16);
  auto pump = [&](int flush) {
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      size_t made = out.size() - z.avail_out;
      if (made) AppendChunk(png, "IDAT", out.data(), made);
    } while (z.avail_out == 0);
  };
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (y < 64)
      for (int c = 0; c < 16; ++c)
        std::memcpy(&row[1 + static_cast<size_t>(c) * 64 * 4], cells->Cell(c) + static_cast<size_t>(y) * 64 * 4, 64 * 4);
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    pump(Z_NO_FLUSH);
  }
  pump(Z_FINISH);
  deflateEnd(&z);
  AppendChunk(png, "IEND", nullptr, 0);
  Write(sheet, png);
}

// The good sheet's rows followed, in the same compressed stream, by 2 GiB of zeros: a file of
// about 2 MB, every byte of it valid. After a full flush the compressor starts afresh, so one
// compressed MiB of zeros repeated is the compressed 2 GiB; the stream's checksum is combined.
void DeflateBomb(const fs::path& sheet) {
  Bytes png = Read(sheet);
  Bytes stream;
  size_t first = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
      if (!first) first = at;
      stream.insert(stream.end(), png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
    }
    at += 12 + length;
  }
  Bytes rows(size_t{64} << 20);
  uLongf rowsSize = rows.size();
  if (!first || uncompress(rows.data(), &rowsSize, stream.data(), stream.size()) != Z_OK) throw std::runtime_error("not the PNG expected");
  rows.resize(rowsSize);

  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("zlib");
  auto deflated = [&](Bytes in, int flush) {
    Bytes out(deflateBound(&z, in.size()) + 64);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const size_t mib = size_t{1} << 20, zeroBlocks = 2048;
  Bytes bomb = deflated(rows, Z_FULL_FLUSH);
  const Bytes zeros = deflated(Bytes(mib, 0), Z_FULL_FLUSH);
  Bytes end = deflated({}, Z_FINISH);
  deflateEnd(&z);
  uLong adler = adler32(1, rows.data(), static_cast<uInt>(rows.size()));
  const Bytes zeroMib(mib, 0);
  const uLong zerosAdler = adler32(1, zeroMib.data(), static_cast<uInt>(mib));
  for (size_t i = 0; i < zeroBlocks; ++i) {
    bomb.insert(bomb.end(), zeros.begin(), zeros.end());
    adler = adler32_combine(adler, zerosAdler, static_cast<z_off_t>(mib));
  }
  Put32(end, end.size() - 4, static_cast<uint32_t>(adler), true);
  bomb.insert(bomb.end(), end.begin(), end.end());

  Bytes out(png.begin(), png.begin() + static_cast<long>(first));
  for (size_t at = 0; at < bomb.size(); at += 1 << 16)
    AppendChunk(out, "IDAT", &bomb[at], std::min(bomb.size() - at, size_t{1} << 16));
  AppendChunk(out, "IEND", nullptr, 0);
  Write(sheet, out);
}

// A named pipe that nothing ever writes into: opened as a file, it would wait for a writer.
void Fifo(const fs::path& path) {
  fs::remove(path);
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("can't make a named pipe at " + path.string());
}

const Bytes kNotAPicture = [] {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "This is a letter, not a picture.\n";
  return Bytes(text.begin(), text.end());
}();

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: damage_resources <copy of the game folder> <damage>\n";
    return 2;
  }
  const fs::path game = argv[1];
  const std::string damage = argv[2];
  const fs::path sheet = game / "Pips.png";
  const fs::path sounds = game / "Resources" / "Sounds";

  const std::map<std::string, std::function<void()>> damages = {
      {"none", [] {}},
      {"sheet-missing", [&] { fs::remove(sheet); }},
      {"sheet-empty", [&] { Write(sheet, {}); }},
      {"sheet-truncated", [&] {
         Bytes png = Read(sheet);
         png.resize(png.size() / 2);
         Write(sheet, png);
       }},
      {"sheet-not-png", [&] { Write(sheet, kNotAPicture); }},
      {"sheet-15-cells", [&] { FifteenCells(sheet); }},
      {"sheet-absurd-size", [&] { LieAboutSheetSize(sheet, 0x7fffffffu, 0x7fffffffu); }},
      // Within the decoder's limits, so it sets out to decode 256 MiB that the file does not hold.
      {"sheet-size-at-limit", [&] { LieAboutSheetSize(sheet, 16384, 4096); }},
      // Not damaged at all, only far larger than it needs to be: it loads, and must not cost its size.
      {"huge-sheet", [&] { HugeSheet(sheet); }},
      {"sheet-fifo", [&] { Fifo(sheet); }},
      {"sheet-bomb", [&] { DeflateBomb(sheet); }},
      {"sounds-missing", [&] { fs::remove_all(sounds); }},
      {"cue-missing", [&] { fs::remove(sounds / "place.wav"); }},
      {"cue-empty", [&] { Write(sounds / "match1.wav", {}); }},
      {"cue-not-wav", [&] { Write(sounds / "blip1.wav", Read(sheet)); }},
      {"cue-lying-header", [&] { LieInWavHeaders(sounds); }},
      {"cue-fifo", [&] { Fifo(sounds / "noway.wav"); }},
      // The fuzzing campaign's four kinds, each as a cue the game loads. Which cue each takes
      // matters to a build without the sanitizers: there the second free crashed the game as it
      // quit from these places on Debian 13, where from others it freed memory nothing used again.
      {"cue-float-5ch", [&] { Write(sounds / "blip1.wav", kCampaignFloat); }},
      // 3 frames of 8-bit stereo at 192 kHz, and 1 of A-law stereo at 57 kHz, their headers true.
      {"cue-pcm8-stereo-192k", [&] { Write(sounds / "match2.wav", MakeWav({1, 2, 192000, 8}, 6)); }},
      {"cue-alaw-stereo-57k", [&] { Write(sounds / "match1.wav", MakeWav({6, 2, 57000, 8}, 2)); }},
      // 5 channels of 32 bits, a block align of 4 and a byte rate to match it.
      {"cue-pcm32-5ch", [&] { Write(sounds / "noway.wav", MakeWav({1, 5, 88200, 32, 4, 88200}, 48)); }},
      {"cue-fields-disagree", [&] { FieldsDisagree(sounds); }},
  };
  auto it = damages.find(damage);
  if (it == damages.end()) {
    std::cerr << "unknown damage " << damage << '\n';
    return 2;
  }
  try {
    it->second();
  } catch (const std::exception& e) {
    std::cerr << damage << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
