// libFuzzer target: any bytes given to the sprite-sheet decoder make a well-formed sheet or nothing.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics.h"
#include "platform/png/cell_sheet.h"

namespace {

void CheckShape(const platform::CellSheet& sheet, int cellWidth, int cellHeight, int count) {
  size_t bytes = static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight) * 4u * static_cast<size_t>(count);
  if (sheet.cellWidth != cellWidth || sheet.cellHeight != cellHeight || sheet.count != count ||
      sheet.rgba.size() != bytes) {
    std::abort();
  }
}

// The mask may only clear opaque black pixels; everything else must match the unmasked decode.
void CheckMask(const platform::CellSheet& plain, const platform::CellSheet& masked) {
  if (plain.rgba.size() != masked.rgba.size()) std::abort();
  for (size_t i = 0; i < plain.rgba.size(); i += 4) {
    const uint8_t* p = &plain.rgba[i];
    const uint8_t* m = &masked.rgba[i];
    if (p[0] != m[0] || p[1] != m[1] || p[2] != m[2]) std::abort();
    if (p[3] == m[3]) continue;
    if ((p[0] | p[1] | p[2]) != 0 || p[3] != 255 || m[3] != 0) std::abort();
  }
}

// Most mutations break a checksum and stop at the first chunk; mending them lets the rest of the
// decoder see the mutated contents.
std::vector<uint8_t> WithMendedChecksums(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(data, data + size);
  size_t at = 8;
  while (at + 12 <= png.size()) {
    size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3];
    if (length > png.size() - at - 12) break;
    uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto sheet = platform::DecodeCellSheet(data, size, 64, 64, 0, 16, platform::IMAGE_DEFAULT_FLAGS)) {
    CheckShape(*sheet, 64, 64, 16);
  }
  if (size < 4) return 0;
  // The last four bytes pick a small layout, so small inputs reach the cutting and the mask.
  // They sit after IEND in a well-formed file, where the decoder never looks.
  const uint8_t* tail = data + size - 4;
  int cellWidth = 1 + tail[0] % 8;
  int cellHeight = 1 + tail[1] % 8;
  int first = tail[2] % 4;
  int count = 1 + tail[3] % 4;
  std::vector<uint8_t> png = WithMendedChecksums(data, size);
  auto plain = platform::DecodeCellSheet(png.data(), png.size(), cellWidth, cellHeight, first, count, 0);
  auto masked =
      platform::DecodeCellSheet(png.data(), png.size(), cellWidth, cellHeight, first, count, platform::IMAGE_MASKED);
  if (!plain != !masked) std::abort();
  if (plain) {
    CheckShape(*plain, cellWidth, cellHeight, count);
    CheckMask(*plain, *masked);
  }
  return 0;
}
