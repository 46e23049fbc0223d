// Writes small PNG files for the drawing tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

// width x height pixels, rows top to bottom; 4 bytes a pixel (RGBA) or 3 (RGB, no alpha).
bool Write(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);

// A path in the system's temporary folder, unique to this process.
std::string TempPath(const std::string& name);

}  // namespace testpng
