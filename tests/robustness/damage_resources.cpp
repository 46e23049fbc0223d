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
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/png/cell_sheet.h"
#include "tests/support/wav_bytes.h"
#include "tools/png_write.h"

namespace fs = std::filesystem;

namespace {

using testwav::Bytes;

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

// A PNG's big-endian field.
void Put32(Bytes& b, size_t at, uint32_t v) {
  if (at + 4 > b.size()) throw std::runtime_error("file too short to change");
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The PNG's header chunk with a new size and a checksum that matches it, so that only the
// size is wrong and the decoder can't refuse the file for its checksum.
void LieAboutSheetSize(const fs::path& sheet, uint32_t width, uint32_t height) {
  Bytes png = Read(sheet);
  // Signature (8), length (4), "IHDR" (4), then width and height.
  if (png.size() < 33 || std::memcmp(&png[12], "IHDR", 4) != 0) throw std::runtime_error("not the PNG expected");
  Put32(png, 16, width);
  Put32(png, 20, height);
  uint32_t crc = static_cast<uint32_t>(crc32(0L, &png[12], 17));
  Put32(png, 29, crc);
  Write(sheet, png);
}

void Change(const fs::path& path, const std::function<void(Bytes&)>& change) {
  Bytes bytes = Read(path);
  change(bytes);
  Write(path, bytes);
}

// The game's cues, in the order the damages below are dealt to them. The run plays the first
// two, place as a piece is laid and blip1 as it turns, and listens for them.
const char* const kCues[] = {"place.wav", "blip1.wav", "match1.wav", "match2.wav", "noway.wav", "virus.wav"};
using Damage = std::function<void(Bytes&)>;

// A field of the format chunk, by its offset in the chunk's body.
size_t FormatField(const Bytes& w, size_t offset) { return testwav::FindChunk(w, "fmt ") + 8 + offset; }

// Six ways of lying about the sizes and the format.
std::vector<Damage> Lies() {
  return {
      [](Bytes& w) { testwav::Set32(w, testwav::FindChunk(w, "data") + 4, 0x7ffffff0u); },
      [](Bytes& w) { testwav::Set32(w, 4, 0xfffffff0u); },
      [](Bytes& w) { testwav::Set16(w, FormatField(w, 2), 0); },   // no channels
      [](Bytes& w) { testwav::Set32(w, FormatField(w, 4), 0); },   // rate 0
      [](Bytes& w) { testwav::Set16(w, FormatField(w, 14), 0); },  // 0 bits
      [](Bytes& w) {  // the data says one byte more than the file holds
        const size_t data = testwav::FindChunk(w, "data");
        testwav::Set32(w, data + 4, static_cast<uint32_t>(w.size() - data - 8 + 1));
      },
  };
}

// Six ways of one field disagreeing with the others or with the data, each of which the check
// alone refuses (SDL would load three of them, each as a good file).
std::vector<Damage> Disagreements() {
  return {
      [](Bytes& w) { testwav::Set16(w, FormatField(w, 12), 4); },  // block align
      [](Bytes& w) {  // byte rate one off
        const size_t byteRate = FormatField(w, 8);
        testwav::Set32(w, byteRate, testwav::Get32(w, byteRate) + 1);
      },
      [](Bytes& w) {  // a byte past the last frame, padded
        const size_t data = testwav::FindChunk(w, "data");
        testwav::Set32(w, data + 4, static_cast<uint32_t>(w.size() - data - 8 + 1));
        w.insert(w.end(), {0, 0});
        testwav::SetRiffSize(w);
      },
      [](Bytes& w) {  // a second format, the first at half the rate
        const size_t at = testwav::FindChunk(w, "fmt ");
        Bytes second(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at + 8 + testwav::Get32(w, at + 4)));
        testwav::Set32(second, 8 + 4, testwav::Get32(second, 8 + 4) / 2);
        testwav::Set32(second, 8 + 8, testwav::Get32(second, 8 + 8) / 2);
        testwav::InsertChunk(w, "data", second);
      },
      [](Bytes& w) {  // a fact chunk that counts one frame
        Bytes count;
        testwav::Add32(count, 1);
        testwav::InsertChunk(w, "data", testwav::Chunk("fact", count));
      },
      [](Bytes& w) { testwav::Set32(w, 4, 1000); },  // the RIFF ends inside the data
  };
}

// Each cue gets one of the damages; moved on by some cues, the run plays other ones. The game
// loads every cue, so one run meets every damage.
void DealToCues(const fs::path& sounds, const std::vector<Damage>& damages, size_t moved) {
  const size_t cues = std::size(kCues);
  for (size_t cue = 0; cue < cues; ++cue) Change(sounds / kCues[cue], damages[(cue + moved) % cues]);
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
  Put32(chunk, 0, static_cast<uint32_t>(size));
  std::memcpy(&chunk[4], type, 4);
  chunk.insert(chunk.end(), data, data + size);
  uint32_t crc = static_cast<uint32_t>(crc32(0L, &chunk[4], static_cast<uInt>(size + 4)));
  chunk.resize(chunk.size() + 4);
  Put32(chunk, chunk.size() - 4, crc);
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
  Put32(header, 0, width);
  Put32(header, 4, height);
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
  Put32(end, end.size() - 4, static_cast<uint32_t>(adler));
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
      // Each cue lies in its own way; the same lies moved on by 2 and 4 cues, so that each is
      // in a cue the run plays once.
      {"cue-lying-header", [&] { DealToCues(sounds, Lies(), 0); }},
      {"cue-lying-header-moved-2", [&] { DealToCues(sounds, Lies(), 2); }},
      {"cue-lying-header-moved-4", [&] { DealToCues(sounds, Lies(), 4); }},
      {"cue-fifo", [&] { Fifo(sounds / "noway.wav"); }},
      // The fuzzing campaign's four kinds, each as a cue the game loads. Which cue each takes
      // matters to a build without the sanitizers: there the second free crashed the game as it
      // quit from these places on Debian 13, where from others it freed memory nothing used again.
      {"cue-float-5ch", [&] { Write(sounds / "blip1.wav", testwav::CampaignFloat()); }},
      {"cue-pcm8-stereo-192k", [&] { Write(sounds / "match2.wav", testwav::Wav(testwav::CampaignPcm8().form)); }},
      {"cue-alaw-stereo-57k", [&] { Write(sounds / "match1.wav", testwav::Wav(testwav::CampaignALaw().form)); }},
      {"cue-pcm32-5ch", [&] { Write(sounds / "noway.wav", testwav::Wav(testwav::CampaignPcm32().form)); }},
      {"cue-fields-disagree", [&] { DealToCues(sounds, Disagreements(), 0); }},
      {"cue-fields-disagree-moved-2", [&] { DealToCues(sounds, Disagreements(), 2); }},
      {"cue-fields-disagree-moved-4", [&] { DealToCues(sounds, Disagreements(), 4); }},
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
