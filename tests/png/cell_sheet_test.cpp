// Sprite-sheet decoding from real PNG files: colour types, transparency, layouts, damaged files.
#include "platform/png/cell_sheet.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/graphics.h"
#include "tests/png/png_bytes.h"

namespace {

using platform::CellSheet;
using platform::IMAGE_MASKED;
using pngtest::Bytes;
using pngtest::Picture;

// Gives each test a fresh temporary folder, so the files it writes, and the named pipe one test
// makes, are all removed together by TearDown whatever the outcome.
class CellSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // std::string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pipvane_png_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Names files sheet0.png, sheet1.png and so on from files_, so each call within a test gets its
  // own file; the temporary ofstream is closed at the end of its statement, before the path is
  // returned.
  std::string Write(const Bytes& bytes) {
    std::string path = (dir_ / ("sheet" + std::to_string(files_++) + ".png")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Writes the bytes to a new file and loads through its path; flags default to IMAGE_MASKED, as
  // most cases here want.
  std::unique_ptr<CellSheet> Load(const Bytes& bytes, int cellWidth, int cellHeight, int first, int count,
                                  int flags = IMAGE_MASKED) {
    return platform::LoadCellSheet(Write(bytes), cellWidth, cellHeight, first, count, flags);
  }

  // The whole picture as one cell.
  std::vector<uint8_t> LoadWhole(const Picture& picture, int flags) {
    auto sheet = Load(pngtest::Encode(picture), picture.width, picture.height, 0, 1, flags);
    // A failed load yields an empty vector, which compares unequal to any expected pixel list, so
    // the failing case's name is printed.
    if (!sheet) return {};
    return sheet->rgba;
  }

  std::filesystem::path dir_;
  int files_ = 0;
};

// A picture one pixel high and as wide as the list, each entry holding that pixel's samples in the
// colour type's channel order.
Picture Row(int colorType, int bitDepth, const std::vector<std::vector<unsigned>>& pixels) {
  Picture picture(static_cast<int>(pixels.size()), 1, colorType, bitDepth);
  for (size_t x = 0; x < pixels.size(); ++x) picture.Set(static_cast<int>(x), 0, pixels[x]);
  return picture;
}

// One colour-type case: make builds the picture, flags go to the loader, and rgba is the expected
// decode at four bytes a pixel.
struct ColourCase {
  const char* name;
  std::function<Picture()> make;
  int flags;
  std::vector<uint8_t> rgba;
};

// The expectations encode the masking rule: under IMAGE_MASKED exact black turns clear only when
// the file carries no alpha or transparency of its own, so RGBA, grey with alpha, palettes with
// tRNS and pictures with a transparent colour keep black opaque, while RGB {0, 0, 1}, one step off
// black, stays at 255.
TEST_F(CellSheetTest, EachColourTypeDecodesToStraightRgbaWithTheRightAlpha) {
  // Worked values: 2-bit grey 0..3 widens by 255 / 3 = 85 to 0, 85, 170, 255; 16-bit samples
  // narrow as rounded v / 257, so 0x1234 gives 18, 0x8000 gives 128 and 0x00ff gives 1, not the 0
  // of its high byte; and 16-bit {0, 0, 1} is not black although it narrows to all zeros.
  const ColourCase cases[] = {
      {"rgba keeps its alpha, black included",
       [] { return Row(PNG_COLOR_TYPE_RGBA, 8, {{0, 0, 0, 255}, {10, 20, 30, 0}, {255, 255, 255, 128}, {1, 2, 3, 4}}); },
       IMAGE_MASKED, {0, 0, 0, 255, 10, 20, 30, 0, 255, 255, 255, 128, 1, 2, 3, 4}},
      {"rgb masked: only exact black is clear",
       [] { return Row(PNG_COLOR_TYPE_RGB, 8, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {255, 255, 255}}); },
       IMAGE_MASKED, {0, 0, 0, 0, 0, 0, 1, 255, 1, 0, 0, 255, 0, 1, 0, 255, 255, 255, 255, 255}},
      {"rgb unmasked: black stays opaque",
       [] { return Row(PNG_COLOR_TYPE_RGB, 8, {{0, 0, 0}, {7, 8, 9}}); },
       0, {0, 0, 0, 255, 7, 8, 9, 255}},
      {"rgb with a transparent colour: that colour is clear, black opaque",
       [] {
         // 10, 20, 31 differs from the transparent colour by one in blue, so it stays opaque.
         Picture p = Row(PNG_COLOR_TYPE_RGB, 8, {{0, 0, 0}, {10, 20, 30}, {10, 20, 31}});
         p.transColor = {10, 20, 30};
         return p;
       },
       IMAGE_MASKED, {0, 0, 0, 255, 10, 20, 30, 0, 10, 20, 31, 255}},
      {"palette without transparency is masked",
       [] {
         // Index 0 is black, so both pixels using it, first and last, come out clear.
         Picture p = Row(PNG_COLOR_TYPE_PALETTE, 8, {{0}, {1}, {2}, {0}});
         p.palette = {0, 0, 0, 0, 1, 0, 255, 0, 0};
         return p;
       },
       IMAGE_MASKED, {0, 0, 0, 0, 0, 1, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0}},
      {"palette with transparency keeps it; entries past it are opaque",
       [] {
         // Four entries but three alphas: entry 3, black, lies past the tRNS list and takes 255,
         // and masking doesn't clear it.
         Picture p = Row(PNG_COLOR_TYPE_PALETTE, 4, {{0}, {1}, {2}, {3}});
         p.palette = {0, 0, 0, 9, 9, 9, 200, 100, 50, 0, 0, 0};
         p.paletteAlpha = {255, 0, 128};
         return p;
       },
       IMAGE_MASKED, {0, 0, 0, 255, 9, 9, 9, 0, 200, 100, 50, 128, 0, 0, 0, 255}},
      {"grey is masked",
       [] { return Row(PNG_COLOR_TYPE_GRAY, 8, {{0}, {1}, {128}}); },
       IMAGE_MASKED, {0, 0, 0, 0, 1, 1, 1, 255, 128, 128, 128, 255}},
      {"2-bit grey widens to full range",
       [] { return Row(PNG_COLOR_TYPE_GRAY, 2, {{0}, {1}, {2}, {3}}); },
       IMAGE_MASKED, {0, 0, 0, 0, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
      {"grey with a transparent value: that value is clear, black opaque",
       [] {
         // Only the exact value 128 is clear; 129 beside it is not, and black stays opaque because
         // a transparent value is given.
         Picture p = Row(PNG_COLOR_TYPE_GRAY, 8, {{0}, {128}, {129}});
         p.transColor = {128};
         return p;
       },
       IMAGE_MASKED, {0, 0, 0, 255, 128, 128, 128, 0, 129, 129, 129, 255}},
      {"grey with alpha",
       [] { return Row(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0, 255}, {50, 0}, {200, 77}}); },
       IMAGE_MASKED, {0, 0, 0, 255, 50, 50, 50, 0, 200, 200, 200, 77}},
      {"16-bit rgb: black is judged before narrowing",
       [] { return Row(PNG_COLOR_TYPE_RGB, 16, {{0, 0, 0}, {0, 0, 1}, {0x1234, 0x8000, 0xffff}}); },
       IMAGE_MASKED, {0, 0, 0, 0, 0, 0, 0, 255, 18, 128, 255, 255}},
      {"16-bit rgba",
       [] { return Row(PNG_COLOR_TYPE_RGBA, 16, {{0xffff, 0, 0x00ff, 0x8080}, {0, 0, 0, 0xffff}}); },
       IMAGE_MASKED, {255, 0, 1, 128, 0, 0, 0, 255}},
      {"16-bit grey with a transparent value",
       [] {
         // 0x0101 and 0x0102 both narrow to 1, yet only 0x0101 is clear: the transparent value is
         // matched at full 16-bit depth.
         Picture p = Row(PNG_COLOR_TYPE_GRAY, 16, {{0}, {0x0101}, {0x0102}});
         p.transColor = {0x0101};
         return p;
       },
       IMAGE_MASKED, {0, 0, 0, 255, 1, 1, 1, 0, 1, 1, 1, 255}},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(LoadWhole(c.make(), c.flags), c.rgba) << c.name;
  }
}

// 13 x 11 is no multiple of Adam7's 8 x 8 block, so the interlace passes end in partial blocks;
// the same pixels, plain and interlaced, must decode alike at both depths.
TEST_F(CellSheetTest, InterlacedImagesDecodeLikePlainOnes) {
  for (int bitDepth : {8, 16}) {
    Picture plain(13, 11, PNG_COLOR_TYPE_RGB_ALPHA, bitDepth);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 13; ++x) {
        // Every sample stays within 0..255 (at most 12 x 19 = 228 red, 10 x 23 = 230 green), so
        // the 8-bit expectations need no clamping.
        std::vector<unsigned> pixel = {unsigned(x * 19), unsigned(y * 23), unsigned(x * y), unsigned(255 - x - y)};
        expected.insert(expected.end(), pixel.begin(), pixel.end());
        // Times 257 widens v to 16 bits exactly, 228 becoming 0xe4e4, which narrows back to v, so
        // one expected list serves both depths.
        if (bitDepth == 16) {
          for (unsigned& v : pixel) v *= 257;
        }
        plain.Set(x, y, pixel);
      }
    }
    Picture interlaced = plain;
    interlaced.interlaced = true;
    EXPECT_EQ(LoadWhole(plain, IMAGE_MASKED), expected) << bitDepth;
    EXPECT_EQ(LoadWhole(interlaced, IMAGE_MASKED), expected) << bitDepth;
  }
}

// Cell i holds (16 i + 1, 4 x, 4 y) with a black diagonal; anything outside the cells is magenta.
constexpr int kCell = 64;

// Red 16 x cell + 1 is odd, so never zero, even after ExpectedCell's cast to a byte keeps only its
// low eight bits; only the diagonal is black.
std::vector<unsigned> SheetPixel(int cell, int x, int y) {
  if (x == y) return {0, 0, 0};
  return {unsigned(cell * 16 + 1), unsigned(x * 4), unsigned(y * 4)};
}

// Cells are numbered row-major, row x across + column; extraWidth and extraHeight add magenta
// strips on the right and bottom, narrower or lower than a cell when under kCell.
Picture Sheet(int across, int down, int extraWidth = 0, int extraHeight = 0) {
  Picture picture(across * kCell + extraWidth, down * kCell + extraHeight, PNG_COLOR_TYPE_RGB, 8);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int column = x / kCell;
      int row = y / kCell;
      if (column < across && row < down) {
        picture.Set(x, y, SheetPixel(row * across + column, x % kCell, y % kCell));
      } else {
        picture.Set(x, y, {255, 0, 255});
      }
    }
  }
  return picture;
}

// The decode of one cell under IMAGE_MASKED: the diagonal's black turns clear, every other pixel
// is opaque.
std::vector<uint8_t> ExpectedCell(int cell) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      for (unsigned v : SheetPixel(cell, x, y)) rgba.push_back(static_cast<uint8_t>(v));
      rgba.push_back(x == y ? 0 : 255);
    }
  }
  return rgba;
}

// The ASSERTs stop at the first wrong size, so Cell is never read past the buffer; cell c must
// match sheet cell first + c, which is how skipping by first is checked.
void ExpectCells(const CellSheet* sheet, int first, int count) {
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->cellWidth, kCell);
  ASSERT_EQ(sheet->cellHeight, kCell);
  ASSERT_EQ(sheet->count, count);
  ASSERT_EQ(sheet->rgba.size(), size_t{kCell} * kCell * 4 * static_cast<size_t>(count));
  size_t cellBytes = size_t{kCell} * kCell * 4;
  for (int c = 0; c < count; ++c) {
    std::vector<uint8_t> got(sheet->Cell(c), sheet->Cell(c) + cellBytes);
    EXPECT_EQ(got, ExpectedCell(first + c)) << "cell " << first + c;
  }
}

// Both layouts number cells row-major, so a 16 x 1 strip and a 4 x 4 grid yield the same 16 cells
// in the same order.
TEST_F(CellSheetTest, ARowOfSixteenAndAFourByFourSquareGiveTheSameCells) {
  auto row = Load(pngtest::Encode(Sheet(16, 1)), kCell, kCell, 0, 16);
  auto square = Load(pngtest::Encode(Sheet(4, 4)), kCell, kCell, 0, 16);
  ExpectCells(row.get(), 0, 16);
  ExpectCells(square.get(), 0, 16);
}

TEST_F(CellSheetTest, StripsTooNarrowOrLowForACellBelongToNone) {
  // Sheet(3, 2, 63, 63) is 255 x 191 pixels: three whole cells across and two down, six in all, so
  // a seventh from the leftover strips fails.
  Bytes png = pngtest::Encode(Sheet(3, 2, kCell - 1, kCell - 1));
  ExpectCells(Load(png, kCell, kCell, 0, 6).get(), 0, 6);
  EXPECT_EQ(Load(png, kCell, kCell, 0, 7), nullptr);
  // A sheet 63 pixels wide holds no cell at all.
  EXPECT_EQ(Load(pngtest::Encode(Sheet(0, 1, kCell - 1, 0)), kCell, kCell, 0, 1), nullptr);
}

TEST_F(CellSheetTest, FirstSkipsCellsAndTheSheetMustHoldFirstPlusCount) {
  // Twelve cells: 0 + 16 and 10 + 3 = 13 overrun it, while 5 + 3 and 11 + 1 = 12 fit.
  Bytes twelve = pngtest::Encode(Sheet(4, 3));
  EXPECT_EQ(Load(twelve, kCell, kCell, 0, 16), nullptr);
  ExpectCells(Load(twelve, kCell, kCell, 0, 12).get(), 0, 12);
  ExpectCells(Load(twelve, kCell, kCell, 5, 3).get(), 5, 3);
  ExpectCells(Load(twelve, kCell, kCell, 11, 1).get(), 11, 1);
  EXPECT_EQ(Load(twelve, kCell, kCell, 10, 3), nullptr);
}

TEST_F(CellSheetTest, CellSizesCountsAndFirstsOutOfRangeGiveNothing) {
  Bytes png = pngtest::Encode(Sheet(2, 1));
  // In order: zero cell width, negative cell height, negative first, zero count, negative count,
  // first + count past INT_MAX twice, and a cell width no sheet holds.
  const int cases[][4] = {{0, kCell, 0, 1},       {kCell, -1, 0, 1},      {kCell, kCell, -1, 1},
                          {kCell, kCell, 0, 0},   {kCell, kCell, 0, -2},  {kCell, kCell, INT_MAX, 1},
                          {kCell, kCell, 1, INT_MAX}, {INT_MAX, kCell, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Load(png, c[0], c[1], c[2], c[3]), nullptr) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
  }
}

// Decoding from memory must match loading a file, here cells 1..3; a null buffer and a real one
// given as zero bytes long are both refused.
TEST_F(CellSheetTest, MemoryAndFileGiveTheSameSheet) {
  Bytes png = pngtest::Encode(Sheet(4, 1));
  auto fromMemory = platform::DecodeCellSheet(png.data(), png.size(), kCell, kCell, 1, 3, IMAGE_MASKED);
  ExpectCells(fromMemory.get(), 1, 3);
  EXPECT_EQ(platform::DecodeCellSheet(nullptr, 0, kCell, kCell, 0, 1, IMAGE_MASKED), nullptr);
  EXPECT_EQ(platform::DecodeCellSheet(png.data(), 0, kCell, kCell, 0, 1, IMAGE_MASKED), nullptr);
}

TEST_F(CellSheetTest, MissingFilesAndFoldersGiveNothing) {
  EXPECT_EQ(platform::LoadCellSheet((dir_ / "absent.png").string(), kCell, kCell, 0, 1, IMAGE_MASKED), nullptr);
  EXPECT_EQ(platform::LoadCellSheet(dir_.string(), kCell, kCell, 0, 1, IMAGE_MASKED), nullptr);
  // A named pipe nobody writes into: refused at once rather than waited on.
  const std::string fifo = (dir_ / "pipe.png").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(platform::LoadCellSheet(fifo, kCell, kCell, 0, 1, IMAGE_MASKED), nullptr);
}

// The offset found points at the chunk's big-endian length, type at +4, data at +8 and the four
// CRC bytes after the data, so +8 + length + 3 is the CRC's last byte.
Bytes FlipLastByte(Bytes png, const std::string& chunk) {
  size_t at = pngtest::FindChunk(png, chunk);
  uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
  png[at + 8 + length + 3] ^= 0x01;
  return png;
}

Bytes Truncated(Bytes png, size_t size) {
  png.resize(size);
  return png;
}

// A 64 x 64 grey image built chunk by chunk, optionally with extra chunks after IHDR.
Bytes HandBuilt(uint32_t width, uint32_t height, const Bytes& extra = {}) {
  // ImageData is always asked for 64 x 64, so the size cases below differ from the control in the
  // header alone.
  Bytes png = pngtest::Signature();
  for (const Bytes& part : {pngtest::Header(width, height, 8, PNG_COLOR_TYPE_GRAY), extra,
                            pngtest::ImageData(64, 64), pngtest::Chunk("IEND", {})}) {
    png.insert(png.end(), part.begin(), part.end());
  }
  return png;
}

// A chunk's last byte is the last CRC byte; flipping its top bit leaves the data intact.
Bytes WithBadCrc(Bytes chunk) {
  chunk.back() ^= 0x80;
  return chunk;
}

TEST_F(CellSheetTest, HandBuiltControlsLoad) {
  // The damaged cases below differ from these in one fault each.
  Bytes text = pngtest::Chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'p', 'i', 'p', 's'});
  EXPECT_NE(Load(HandBuilt(64, 64), kCell, kCell, 0, 1), nullptr);
  EXPECT_NE(Load(HandBuilt(64, 64, text), kCell, kCell, 0, 1), nullptr);
  // Chunks the decoder has no use for are skipped unread, whatever their size.
  EXPECT_NE(Load(HandBuilt(64, 64, pngtest::Chunk("prVt", Bytes(2 << 20, 7))), kCell, kCell, 0, 1), nullptr);
  // Both carry 2 << 20 = 2 MiB of payload, an unknown private type and a compressed-text chunk,
  // and must be passed over without failing the load.
  EXPECT_NE(Load(HandBuilt(64, 64, pngtest::Chunk("zTXt", Bytes(2 << 20, 7))), kCell, kCell, 0, 1), nullptr);
}

TEST_F(CellSheetTest, DamagedOrHostileFilesGiveNothing) {
  // An 8 x 8 palette picture with IHDR, PLTE, tRNS, IDAT and IEND, every chunk the damage cases
  // aim at; it must load before its damaged copies mean anything.
  Picture small(8, 8, PNG_COLOR_TYPE_PALETTE, 8);
  small.palette = {0, 0, 0, 255, 255, 255};
  small.paletteAlpha = {0, 255};
  small.Set(3, 3, {1});
  Bytes good = pngtest::Encode(small);
  ASSERT_NE(Load(good, 8, 8, 0, 1), nullptr);

  size_t idat = pngtest::FindChunk(good, "IDAT");
  // Only the length's two low bytes are read, enough for this small picture's image data;
  // payload[2] is the first byte after the two-byte zlib header.
  uint32_t idatLength = (uint32_t{good[idat + 2]} << 8) | good[idat + 3];
  Bytes payload(good.begin() + static_cast<long>(idat) + 8, good.begin() + static_cast<long>(idat + 8 + idatLength));
  payload[2] ^= 0xff;
  // The good file up to its image data, then the corrupted payload in a new IDAT with a fresh
  // checksum, then IEND, so only inflation can catch the fault.
  Bytes rechecked = Truncated(good, idat);
  for (const Bytes& part : {pngtest::Chunk("IDAT", payload), pngtest::Chunk("IEND", {})}) {
    rechecked.insert(rechecked.end(), part.begin(), part.end());
  }

  // Each case must be refused by both the file loader and DecodeCellSheet; 20 bytes ends four
  // bytes into IHDR's data, after the 8-byte signature and 8 of length and type, and 16384 x 16384
  // would need 1 GiB as four-byte pixels.
  const std::pair<const char*, Bytes> cases[] = {
      {"empty file", {}},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"signature only", Truncated(good, 8)},
      {"cut inside the header", Truncated(good, 20)},
      {"cut inside the image data", Truncated(good, idat + 8 + 5)},
      {"cut before the end chunk", Truncated(good, good.size() - 12)},
      {"cut inside the end chunk", Truncated(good, good.size() - 1)},
      {"bad header checksum", FlipLastByte(good, "IHDR")},
      {"bad palette checksum", FlipLastByte(good, "PLTE")},
      {"bad transparency checksum", FlipLastByte(good, "tRNS")},
      {"bad image data checksum", FlipLastByte(good, "IDAT")},
      {"bad end checksum", FlipLastByte(good, "IEND")},
      {"bad checksum on a skipped chunk", HandBuilt(64, 64, WithBadCrc(pngtest::Chunk("tEXt", {'a', 0, 'b'})))},
      {"corrupt compressed data, checksum fixed", rechecked},
      {"1000000 x 1000000", HandBuilt(1000000, 1000000)},
      {"16384 x 16384 decodes past the memory cap", HandBuilt(16384, 16384)},
      {"16385 wide", HandBuilt(16385, 64)},
      {"zero width", HandBuilt(0, 64)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.second, 8, 8, 0, 1), nullptr) << c.first;
    EXPECT_EQ(platform::DecodeCellSheet(c.second.data(), c.second.size(), 8, 8, 0, 1, IMAGE_MASKED), nullptr)
        << c.first;
  }
}

// The last image-data chunk with one byte of its compressed stream changed three quarters of the
// way in, and a checksum that matches the change: only the later rows of the picture are wrong.
Bytes GarbledTail(const Bytes& png) {
  // Walks on from the first IDAT while consecutive chunks are IDAT, so last ends on the final
  // chunk of that run.
  size_t last = pngtest::FindChunk(png, "IDAT");
  for (size_t at = last; at != std::string::npos && at < png.size();) {
    uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) != "IDAT") break;
    last = at;
    at += 12 + length;
  }
  uint32_t length = (uint32_t{png[last]} << 24) | (uint32_t{png[last + 1]} << 16) | (uint32_t{png[last + 2]} << 8) | png[last + 3];
  Bytes payload(png.begin() + static_cast<long>(last) + 8, png.begin() + static_cast<long>(last + 8 + length));
  // Chunk gives the rebuilt payload a matching checksum, and everything after the old chunk is
  // copied unchanged.
  payload[payload.size() * 3 / 4] ^= 0x5a;
  Bytes out(png.begin(), png.begin() + static_cast<long>(last));
  Bytes chunk = pngtest::Chunk("IDAT", payload);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + static_cast<long>(last + 12 + length), png.end());
  return out;
}

// Sheet(3, 12) holds 36 cells; the top four, cell 2 and the last six must all load before the
// damaged copies are tried.
TEST_F(CellSheetTest, CellsFromTheTopOfATallSheetStillNeedEveryLaterRowSound) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    Picture tall = Sheet(3, 12);
    tall.interlaced = interlaced;
    Bytes png = pngtest::Encode(tall);
    ExpectCells(Load(png, kCell, kCell, 0, 4).get(), 0, 4);
    ExpectCells(Load(png, kCell, kCell, 2, 1).get(), 2, 1);
    ExpectCells(Load(png, kCell, kCell, 30, 6).get(), 30, 6);
    // Rows far below the wanted cells, garbled or cut off, fail the load all the same.
    EXPECT_EQ(Load(GarbledTail(png), kCell, kCell, 0, 4), nullptr);
    // Cutting 40 bytes drops the 12-byte end chunk and the 28 bytes before it.
    EXPECT_EQ(Load(Truncated(png, png.size() - 40), kCell, kCell, 0, 4), nullptr);
  }
}

// The image data of a PNG: its IDAT payloads joined, and what they inflate to.
Bytes JoinedImageData(const Bytes& png) {
  // Starts after the 8-byte signature and steps by 12 bytes of length, type and CRC plus each
  // chunk's data, stopping once an empty chunk no longer fits.
  Bytes joined;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) == "IDAT")
      joined.insert(joined.end(), png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
    at += 12 + length;
  }
  return joined;
}

Bytes Inflated(const Bytes& stream) {
  // Output is capped at 1 MiB; anything larger makes uncompress fail and gives an empty result,
  // which the caller's ASSERT catches. The plain four-cell RGB strip inflates to 64 rows of 1 +
  // 256 x 3, 49216 bytes.
  Bytes out(1 << 20);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK) return {};
  out.resize(size);
  return out;
}

// Level 0 stores the rows uncompressed and 9 compresses hardest; compressBound sizes the buffer
// for the worst case.
Bytes Deflated(const Bytes& raw, int level) {
  Bytes out(compressBound(raw.size()));
  uLongf size = out.size();
  if (compress2(out.data(), &size, raw.data(), raw.size(), level) != Z_OK) return {};
  out.resize(size);
  return out;
}

// The PNG with its image data replaced by the given stream, in chunks of at most chunkSize bytes,
// and then the given chunks.
Bytes WithImageData(const Bytes& png, const Bytes& stream, size_t chunkSize, const Bytes& after = {}) {
  // Keeps only what precedes the first IDAT, so any old image data and chunks after it are
  // replaced by the new stream, after and a fresh IEND.
  size_t first = pngtest::FindChunk(png, "IDAT");
  Bytes out(png.begin(), png.begin() + static_cast<long>(first));
  for (size_t at = 0; at < stream.size(); at += chunkSize) {
    Bytes chunk = pngtest::Chunk("IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                               stream.begin() + static_cast<long>(std::min(stream.size(), at + chunkSize))));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  out.insert(out.end(), after.begin(), after.end());
  Bytes end = pngtest::Chunk("IEND", {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

TEST_F(CellSheetTest, ImageDataBeyondWhatThePictureHoldsIsRefusedAndEveryHonestEncodingLoads) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    Picture picture = Sheet(4, 1);
    picture.interlaced = interlaced;
    const Bytes good = pngtest::Encode(picture);
    const Bytes filtered = Inflated(JoinedImageData(good));
    ASSERT_FALSE(filtered.empty());

    // The same rows stored uncompressed, or in one-byte chunks, are the same picture.
    ExpectCells(Load(WithImageData(good, Deflated(filtered, 0), 1 << 16), kCell, kCell, 0, 4).get(), 0, 4);
    // Chunk size 1 splits the stream into one-byte IDATs.
    ExpectCells(Load(WithImageData(good, Deflated(filtered, 9), 1), kCell, kCell, 0, 4).get(), 0, 4);

    // The picture followed by 32 MiB of zeros in the one stream: a file of some 40 kB.
    Bytes bombRows = filtered;
    bombRows.resize(filtered.size() + (size_t{32} << 20), 0);
    const Bytes bomb = WithImageData(good, Deflated(bombRows, 9), 1 << 16);
    // A stream that ends cleanly but one byte before the rows do.
    Bytes shortRows(filtered.begin(), filtered.end() - 1);
    Bytes stream = Deflated(filtered, 9);
    Bytes trailing = stream;
    // Four bytes after the zlib stream's end, inside the same image data.
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    // Each is refused though its rows are sound or nearly so: the stream inflates past or short of
    // what the picture holds, or carries data after its end, the last one a whole second stream in
    // an IDAT placed before IEND.
    const std::pair<const char*, Bytes> cases[] = {
        {"compressed zeros after the rows", bomb},
        {"one byte short of the rows", WithImageData(good, Deflated(shortRows, 9), 1 << 16)},
        {"bytes after the end of the stream", WithImageData(good, trailing, 1 << 16)},
        {"an IDAT after the end of the stream", WithImageData(good, stream, 1 << 16, pngtest::Chunk("IDAT", stream))},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(Load(c.second, kCell, kCell, 0, 4), nullptr) << c.first;
      EXPECT_EQ(platform::DecodeCellSheet(c.second.data(), c.second.size(), kCell, kCell, 0, 4, IMAGE_MASKED), nullptr)
          << c.first;
    }
  }
}

}  // namespace
