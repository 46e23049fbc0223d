// Test images: PNG files made with libpng's writer, and hand-built chunks for damaged files.
#include "tests/png/png_bytes.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pngtest {

namespace {

// A writer failure is a fault of the test itself.
void OnWriteError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng write error: %s\n", message);
  std::abort();
}
void OnWriteWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, size_t length) {
  // The io pointer is the output vector that Encode registers with png_set_write_fn, so each block
  // libpng writes is appended to it in order.
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

void PutBigEndian(Bytes& out, uint32_t value) {
  // Most significant byte first, as PNG fields are stored: 13 becomes 00 00 00 0D.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

Picture::Picture(int width, int height, int colorType, int bitDepth)
    : width(width), height(height), colorType(colorType), bitDepth(bitDepth) {
  // The buffer is height rows of RowBytes each, all zero to start with.
  samples.assign(RowBytes() * static_cast<size_t>(height), 0);
}

int Picture::Channels() const {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Grey and palette images carry one sample per pixel.
    default: return 1;
  }
}

size_t Picture::RowBytes() const {
  // Rounds the row's bits up to whole bytes. For example, width 3 at palette depth 2 gives 3 * 1 *
  // 2 = 6 bits, so (6 + 7) / 8 = 1 byte.
  return (static_cast<size_t>(width) * Channels() * bitDepth + 7) / 8;
}

void Picture::Set(int x, int y, std::vector<unsigned> values) {
  uint8_t* row = samples.data() + RowBytes() * static_cast<size_t>(y);
  for (int c = 0; c < Channels(); ++c) {
    size_t index = static_cast<size_t>(x) * Channels() + c;
    unsigned value = values[static_cast<size_t>(c)];
    // Sixteen-bit samples are stored high byte first.
    if (bitDepth == 16) {
      row[index * 2] = static_cast<uint8_t>(value >> 8);
      row[index * 2 + 1] = static_cast<uint8_t>(value);
    } else if (bitDepth == 8) {
      row[index] = static_cast<uint8_t>(value);
    } else {
      // Below 8 bits, samples are packed from the most significant bit of each byte. For example,
      // depth 2 at index 1 gives bit 2, shift 8 - 2 - 2 = 4 and mask 0x30, so only those two bits
      // of the byte change.
      size_t bit = index * bitDepth;
      int shift = 8 - bitDepth - static_cast<int>(bit % 8);
      unsigned mask = ((1u << bitDepth) - 1) << shift;
      row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
    }
  }
}

Bytes Encode(const Picture& picture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, OnWriteWarning);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               picture.bitDepth, picture.colorType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Each entry takes three bytes in order; one or two trailing bytes are dropped.
  for (size_t i = 0; i + 2 < picture.palette.size(); i += 3) {
    palette.push_back({picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!picture.paletteAlpha.empty()) {
    png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
  }
  if (!picture.transColor.empty()) {
    png_color_16 color{};
    // A single value sets the grey key; otherwise the first three values are read as red, green
    // and blue.
    if (picture.transColor.size() == 1) {
      color.gray = static_cast<png_uint_16>(picture.transColor[0]);
    } else {
      color.red = static_cast<png_uint_16>(picture.transColor[0]);
      color.green = static_cast<png_uint_16>(picture.transColor[1]);
      color.blue = static_cast<png_uint_16>(picture.transColor[2]);
    }
    png_set_tRNS(png, info, nullptr, 0, &color);
  }
  std::vector<png_bytep> rows;
  // png_set_rows takes non-const row pointers, so the rows point into a local copy rather than
  // into the const picture.
  Bytes samples = picture.samples;
  for (int y = 0; y < picture.height; ++y) rows.push_back(samples.data() + picture.RowBytes() * static_cast<size_t>(y));
  png_set_rows(png, info, rows.data());
  // Writes the whole file with no transforms, passing every byte through Append into out.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

size_t FindChunk(const Bytes& png, const std::string& type) {
  // Skips the 8-byte signature. Each chunk takes a length, a type, the payload and a CRC, which is
  // 12 bytes plus its length.
  size_t at = 8;
  // The loop needs a full length and type in view; a length that runs past the end leaves the loop
  // at its next test.
  while (at + 8 <= png.size()) {
    uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) == type) return at;
    at += 12 + static_cast<size_t>(length);
  }
  return std::string::npos;
}

Bytes Chunk(const std::string& type, const Bytes& payload) {
  Bytes out;
  PutBigEndian(out, static_cast<uint32_t>(payload.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), payload.begin(), payload.end());
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers the type and payload but not the length field.
  PutBigEndian(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

Bytes Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

Bytes Header(uint32_t width, uint32_t height, int bitDepth, int colorType) {
  Bytes payload;
  PutBigEndian(payload, width);
  PutBigEndian(payload, height);
  payload.push_back(static_cast<uint8_t>(bitDepth));
  payload.push_back(static_cast<uint8_t>(colorType));
  // Compression, filter and interlace methods are all zero.
  payload.insert(payload.end(), {0, 0, 0});
  return Chunk("IHDR", payload);
}

Bytes ImageData(size_t rowBytes, uint32_t height) {
  // Each row is led by a filter-type byte of 0, and every sample is zero: rowBytes 4 and height 2
  // give 10 bytes.
  Bytes raw((rowBytes + 1) * height, 0);
  // compressBound is the worst-case output size; packed is then cut down to what compress actually
  // wrote.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  return Chunk("IDAT", packed);
}

Bytes InsertAfterHeader(const Bytes& png, const Bytes& chunks) {
  Bytes out = png;
  // 33 is the 8-byte signature plus 12 bytes of IHDR framing plus its 13-byte payload, so IHDR
  // must be the first chunk.
  size_t afterHeader = 8 + 12 + 13;
  out.insert(out.begin() + static_cast<long>(afterHeader), chunks.begin(), chunks.end());
  return out;
}

}  // namespace pngtest
