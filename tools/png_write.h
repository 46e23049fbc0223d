// Writes 8-bit RGBA pixels as a PNG file, with zlib alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// rgba holds width x height pixels, rows top to bottom. Returns false when the file can't be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace tools
