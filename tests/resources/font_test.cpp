// The built-in 8 x 16 font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/font8x16.h"

namespace {

// A glyph is 16 bytes, one per pixel row; it is blank when every row is zero.
bool Blank(unsigned char c) {
  const uint8_t* g = platform::FontGlyph(c);
  return std::all_of(g, g + 16, [](uint8_t row) { return row == 0; });
}

bool Same(unsigned char a, unsigned char b) { return std::memcmp(platform::FontGlyph(a), platform::FontGlyph(b), 16) == 0; }

TEST(Font, HasAGlyphForEveryPrintableAsciiCharacterAndBlanksElsewhere) {
  EXPECT_TRUE(Blank(' '));
  // These are the printable characters other than the space.
  for (int c = '!'; c <= '~'; ++c) EXPECT_FALSE(Blank(static_cast<unsigned char>(c))) << static_cast<char>(c);
  // NUL, tab, newline, escape and delete must all draw nothing.
  for (int c : {0, 9, 10, 27, 127}) EXPECT_TRUE(Blank(static_cast<unsigned char>(c))) << c;
}

TEST(Font, PrintableGlyphsAreAllDifferent) {
  // Each unordered pair is compared once, since b always starts after a.
  for (int a = '!'; a <= '~'; ++a)
    for (int b = a + 1; b <= '~'; ++b)
      EXPECT_FALSE(Same(static_cast<unsigned char>(a), static_cast<unsigned char>(b)))
          << static_cast<char>(a) << " and " << static_cast<char>(b);
}

}  // namespace
