// Images decoded from PNG and cut into equal cells, row by row from the top-left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct CellSheet {
  int cellWidth = 0;
  int cellHeight = 0;
  int count = 0;
  // count cells one after another, each cellWidth x cellHeight pixels of 8-bit RGBA
  // (straight alpha), rows top to bottom.
  std::vector<uint8_t> rgba;

  const uint8_t* Cell(int i) const {
    return rgba.data() + static_cast<size_t>(i) * static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight) * 4u;
  }
};

// Cells first .. first + count - 1. flags as in graphics.h: with IMAGE_MASKED, an image with no
// alpha of its own (no alpha channel, no transparency entry) has its exact black pixels made
// transparent. Gives nothing when the data can't be read or decoded, exceeds the decoder's
// limits (16384 pixels a side, 256 MiB decoded, 1 MiB per ancillary chunk), holds image data
// that inflates to more or less than the picture's rows, holds fewer than first + count whole
// cells, or when the cell size or count is not positive or first is negative. A path that names
// no regular file (a folder, a named pipe) gives nothing at once.
std::unique_ptr<CellSheet> LoadCellSheet(const std::string& path, int cellWidth, int cellHeight,
                                         int first, int count, int flags);
std::unique_ptr<CellSheet> DecodeCellSheet(const uint8_t* data, size_t size, int cellWidth,
                                           int cellHeight, int first, int count, int flags);

}  // namespace platform
