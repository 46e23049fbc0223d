// Test images: PNG files made with libpng's writer, and hand-built chunks for damaged files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

using Bytes = std::vector<uint8_t>;

// An image in libpng's packed sample layout, filled one pixel at a time.
struct Picture {
  Picture(int width, int height, int colorType, int bitDepth);

  int Channels() const;
  size_t RowBytes() const;
  // One value per channel, each below 2^bitDepth.
  void Set(int x, int y, std::vector<unsigned> values);

  int width;
  int height;
  int colorType;
  int bitDepth;
  bool interlaced = false;
  Bytes samples;
  std::vector<uint8_t> palette;       // r, g, b per entry
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  std::vector<unsigned> transColor;   // tRNS of a grey (1 value) or RGB (3 values) image
};

Bytes Encode(const Picture& picture);

// Offset of the chunk's length field, or npos.
size_t FindChunk(const Bytes& png, const std::string& type);
Bytes Chunk(const std::string& type, const Bytes& payload);
Bytes Signature();
Bytes Header(uint32_t width, uint32_t height, int bitDepth, int colorType);
// Zero-filtered rows of the given size, deflated.
Bytes ImageData(size_t rowBytes, uint32_t height);
// Inserts whole chunks right after IHDR.
Bytes InsertAfterHeader(const Bytes& png, const Bytes& chunks);

}  // namespace pngtest
