// The built-in fixed-width font: 8 x 16 glyphs.
#pragma once

#include <cstdint>

namespace platform {

// Sixteen rows of the glyph for code c, top to bottom; bit 7 is the leftmost pixel.
// Codes without a glyph give a blank one.
const uint8_t* FontGlyph(unsigned char c);

}  // namespace platform
