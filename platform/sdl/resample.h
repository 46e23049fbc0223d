// Resizes one image cell on the CPU, once, so scaled drawing can copy it unscaled.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sdl {

// `source` is width x height pixels of straight RGBA, rows top to bottom, `stride` bytes apart.
// Gives outWidth x outHeight pixels of straight RGBA. Filtered: each output pixel averages the
// source area it covers when shrinking and interpolates linearly between pixel centres when
// growing, weighting colour by alpha so transparent pixels leave no dark fringe; nothing from
// outside the cell is sampled. Unfiltered: the nearest source pixel.
std::vector<uint8_t> ResampleCell(const uint8_t* source, int width, int height, int stride,
                                  int outWidth, int outHeight, bool filtered);

}  // namespace platform::sdl
