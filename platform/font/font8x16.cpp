// The built-in 8 x 16 font, its glyphs converted at build time from a bitmap font of the system.
#include "platform/font8x16.h"

namespace platform {
namespace {

const uint8_t kGlyphs[256][16] = {
#include "font8x16_glyphs.inc"
};

}  // namespace

const uint8_t* FontGlyph(unsigned char c) { return kGlyphs[c]; }

}  // namespace platform
