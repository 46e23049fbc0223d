// The drawing layer on a real window: scenes drawn and read back from the renderer.
#include "platform/sdl/sdl_graphics.h"

#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/font8x16.h"
#include "platform/sdl/sdl_system.h"
#include "tests/platform/test_png.h"

namespace {

using platform::sdl::RendererChoice;
using platform::sdl::SdlGraphics;

struct Rgb {
  int r, g, b;
};

// The back buffer, read once after a scene is drawn and before it is presented.
class Capture {
 public:
  // Allocates one uint32_t per pixel of the 800 x 600 window that SetUp opens, and reads the whole
  // back buffer as ARGB8888 with a pitch of 800 * 4 bytes per row, so the sizes here must follow
  // any change to the window size.
  explicit Capture(SDL_Renderer* renderer) : _pixels(800 * 600) {
    SDL_Rect all{0, 0, 800, 600};
    // SDL_RenderReadPixels returns 0 on success; when it fails the buffer stays zeroed, so At
    // would report black everywhere and callers must check ok() first.
    _ok = SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, _pixels.data(), 800 * 4) == 0;
  }
  bool ok() const { return _ok; }
  // Unpacks one ARGB8888 word: red from bits 16 to 23, green from 8 to 15, blue from 0 to 7, with
  // alpha dropped; 0xFF102030 gives (16, 32, 48). There is no bounds check, so x must stay in
  // 0..799 and y in 0..599.
  Rgb At(int x, int y) const {
    const uint32_t p = _pixels[y * 800 + x];
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
  }

 private:
  std::vector<uint32_t> _pixels;
  bool _ok = false;
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 2) {
  // Each channel must be within `tolerance` inclusive; the default of 2 absorbs rounding between
  // renderers, while tolerance 0 demands exact values. On failure both colours go into the
  // message, so gtest prints what was seen.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

constexpr Rgb kBlack{0, 0, 0};

// A filled rectangle: its edges in `colour`, the pixels just outside them black.
void ExpectRect(const Capture& c, int x, int y, int w, int h, Rgb colour, int tolerance = 0) {
  for (int i = 0; i < w; ++i) {
    EXPECT_TRUE(Near(c.At(x + i, y), colour, tolerance)) << "top edge " << i;
    EXPECT_TRUE(Near(c.At(x + i, y + h - 1), colour, tolerance)) << "bottom edge " << i;
    EXPECT_TRUE(Near(c.At(x + i, y - 1), kBlack, 0)) << "above " << i;
    EXPECT_TRUE(Near(c.At(x + i, y + h), kBlack, 0)) << "below " << i;
  }
  for (int i = 0; i < h; ++i) {
    EXPECT_TRUE(Near(c.At(x, y + i), colour, tolerance)) << "left edge " << i;
    EXPECT_TRUE(Near(c.At(x + w - 1, y + i), colour, tolerance)) << "right edge " << i;
    EXPECT_TRUE(Near(c.At(x - 1, y + i), kBlack, 0)) << "left of " << i;
    EXPECT_TRUE(Near(c.At(x + w, y + i), kBlack, 0)) << "right of " << i;
  }
}

// A PNG of one colour in every pixel.
std::vector<uint8_t> Fill(int width, int height, std::vector<uint8_t> pixel) {
  std::vector<uint8_t> out;
  // Repeats `pixel` width * height times in row order, so the result is raw bytes of pixel.size()
  // channels each, ready for testpng::Write: Fill(2, 1, {1, 2, 3}) gives {1, 2, 3, 1, 2, 3}.
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// Mesa keeps memory for the process's life in its drivers' static data; unloaded with the video
// subsystem, that memory would look leaked. Once loaded they stay, and what they hold stays theirs.
void KeepGlLoaded() {
  // Walks every object already mapped into the process. RTLD_NOLOAD loads nothing new and only
  // raises the reference count of a library that is present, and RTLD_NODELETE marks it never to
  // be unloaded; the handle is never closed on purpose. Returning 0 keeps the walk going.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libGL") != std::string::npos ||
            name.find("libgallium") != std::string::npos) {
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

// Runs each drawing test once per renderer choice, each time with a fresh video subsystem, system
// object, graphics layer and 800 x 600 window.
class DrawingTest : public ::testing::TestWithParam<RendererChoice> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The window shows this title, as the first test checks, so the system must be registered
    // before OpenWindow is called.
    _system.SetAppTitle("Pipvane test");
    platform::SetSystem(&_system);
    _graphics = std::make_unique<SdlGraphics>(GetParam());
    // The 800 x 600 size must match the fixed size that Capture reads back; when the chosen
    // renderer can't be created, the test is skipped rather than failed.
    if (!_graphics->OpenWindow(800, 600, 0, 60, 0)) {
      GTEST_SKIP() << "this renderer can't be had here: " << SDL_GetError();
    }
    // Runs after the window exists, so the GL libraries the renderer pulled in are already mapped
    // and can be pinned.
    KeepGlLoaded();
  }
  void TearDown() override {
    // Tears down in reverse order: the graphics layer goes before the system is unregistered and
    // video is shut down, then the temporary PNGs are removed. gtest also runs this after a skip
    // in SetUp.
    _graphics.reset();
    platform::SetSystem(nullptr);
    for (const auto& path : _files) std::remove(path.c_str());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Writes `pixels` to a temporary PNG that TearDown deletes, then loads it as `count` cells of
  // cellWidth x cellHeight. EXPECT rather than ASSERT is used because a value must be returned, so
  // a failed load lets the test go on with a null image.
  platform::ImageRef Png(const std::string& name, int width, int height, int channels,
                         const std::vector<uint8_t>& pixels, int cellWidth, int cellHeight, int count,
                         int flags = platform::IMAGE_DEFAULT_FLAGS) {
    const std::string path = testpng::TempPath(name);
    _files.push_back(path);
    EXPECT_TRUE(testpng::Write(path, width, height, channels, pixels));
    auto image = _graphics->LoadImage(path, cellWidth, cellHeight, 0, count, flags);
    EXPECT_NE(image, nullptr) << name;
    return image;
  }

  Capture Read() {
    Capture capture(_graphics->Renderer());
    EXPECT_TRUE(capture.ok()) << SDL_GetError();
    return capture;
  }

  SdlGraphics& g() { return *_graphics; }

 private:
  platform::sdl::SdlSystem _system;
  std::unique_ptr<SdlGraphics> _graphics;
  std::vector<std::string> _files;
};

TEST_P(DrawingTest, OpensAFixedWindowWithTheTitleAndDrawsInWhiteAtFirst) {
  EXPECT_STREQ(SDL_GetWindowTitle(g().Window()), "Pipvane test");
  int w = 0, h = 0;
  SDL_GetWindowSize(g().Window(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  const Uint32 flags = SDL_GetWindowFlags(g().Window());
  EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
  EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
  // Opening again with the same arguments returns 1 and keeps the same window.
  EXPECT_EQ(g().OpenWindow(800, 600, 0, 60, 0), 1) << "a second open keeps the window";

  // No colour has been set yet, so this rectangle shows the default draw colour, white.
  g().Cls();
  g().DrawRect(10, 10, 20, 10);
  ExpectRect(Read(), 10, 10, 20, 10, {255, 255, 255});
}

TEST_P(DrawingTest, TintMultipliesEveryChannelAndAlphaBlendsOverWhatIsDrawn) {
  // The tint multiplies per channel with rounding: 200 * 128 / 255 ≈ 100.4 gives 100, 100 * 255 /
  // 255 gives 100, and 50 * 64 / 255 ≈ 12.5 gives 13, which is the {100, 100, 13} expected at (24,
  // 24).
  auto image = Png("tint.png", 8, 8, 3, Fill(8, 8, {200, 100, 50}), 8, 8, 1);
  auto translucent = Png("translucent.png", 8, 8, 4, Fill(8, 8, {255, 0, 0, 128}), 8, 8, 1);
  g().Cls();
  g().SetColor(128, 255, 64);
  g().DrawImage(image, 20, 20, 0);

  g().SetColor(255, 255, 255);
  g().DrawRect(100, 20, 10, 10);
  g().SetColor(0, 0, 255);
  // A quarter-strength blue over white: red and green become 255 * 0.75 = 191.25, so 191, and blue
  // stays 255, giving the {191, 191, 255} expected at (105, 25).
  g().SetAlpha(0.25f);
  g().DrawRect(100, 20, 10, 10);

  // The pixel's own alpha times the current alpha.
  g().SetColor(255, 255, 255);
  g().SetAlpha(0.5f);
  // The effective alpha is 128 / 255 * 0.5 ≈ 0.25, so red over black comes out as about 255 * 0.25
  // = 64.
  g().DrawImage(translucent, 200, 20, 0);

  g().SetAlpha(7.0f);  // acts as 1
  g().SetColor(0, 255, 0);
  g().DrawRect(300, 20, 10, 10);
  g().SetAlpha(-3.0f);  // acts as 0
  g().DrawRect(400, 20, 10, 10);
  // Alpha set below 0 still applies here, so the image leaves its area black just as the rectangle
  // does.
  g().DrawImage(image, 420, 20, 0);

  const Capture c = Read();
  EXPECT_TRUE(Near(c.At(24, 24), {100, 100, 13}));
  EXPECT_TRUE(Near(c.At(105, 25), {191, 191, 255}));
  EXPECT_TRUE(Near(c.At(204, 24), {64, 0, 0}));
  EXPECT_TRUE(Near(c.At(305, 25), {0, 255, 0}, 0));
  EXPECT_TRUE(Near(c.At(405, 25), kBlack, 0));
  EXPECT_TRUE(Near(c.At(424, 24), kBlack, 0));
}

TEST_P(DrawingTest, AnOpaqueRectangleShowsTheSamePixelsAsBlendingItWould) {
  auto translucent = Png("under.png", 8, 8, 4, Fill(8, 8, {90, 200, 30, 100}), 8, 8, 1);
  struct Case {
    SDL_FRect rect;
    Rgb colour;
  };
  // The cases cover whole-pixel edges, fractional position and size, a rectangle one pixel wide,
  // and a wide one; all of them fit inside the 530 x 60 area that is compared.
  const Case cases[] = {
      {{10, 10, 50, 30}, {0, 32, 64}},
      {{70.4f, 10.6f, 33.5f, 20.2f}, {255, 255, 255}},
      {{120, 5, 1, 40}, {1, 254, 128}},
      {{130, 12, 384, 16}, {192, 192, 192}},
  };
  // What is drawn under each rectangle: a translucent image and a half-strength fill.
  auto under = [&] {
    // At scale 6 each 8 x 8 image covers 48 x 48 pixels, and a step of 40 makes neighbours
    // overlap, so the backdrop mixes several blends before the half-alpha band crosses it.
    g().Cls();
    g().SetAlpha(1);
    g().SetScale(6, 6);
    g().SetColor(255, 255, 255);
    for (int x = 0; x < 520; x += 40) g().DrawImage(translucent, static_cast<float>(x), 0, 0);
    g().SetScale(1, 1);
    g().SetAlpha(0.5f);
    g().SetColor(250, 10, 90);
    g().DrawRect(0, 20, 520, 10);
  };
  for (const Case& c : cases) {
    under();
    g().SetAlpha(1);
    g().SetColor(c.colour.r, c.colour.g, c.colour.b);
    g().DrawRect(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
    const Capture drawn = Read();

    under();
    // The reference goes straight to SDL: a blended fill at alpha 255. The layer's opaque
    // rectangle must match it exactly, with tolerance 0, in every compared pixel.
    SDL_SetRenderDrawBlendMode(g().Renderer(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(g().Renderer(), c.colour.r, c.colour.g, c.colour.b, 255);
    SDL_RenderFillRectF(g().Renderer(), &c.rect);
    const Capture blended = Read();

    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 530; ++x) differing += Near(drawn.At(x, y), blended.At(x, y), 0) ? 0 : 1;
    EXPECT_EQ(differing, 0) << c.rect.x << ", " << c.rect.y;
  }
}

TEST_P(DrawingTest, AnImageWithoutTransparencyShowsTheSamePixelsAsBlendingItWould) {
  // The same tinted picture twice; the second has one transparent pixel in its last corner, so
  // it can't be copied plainly.
  std::vector<uint8_t> rgb, rgba;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t p[3] = {static_cast<uint8_t>(16 * x + 5), static_cast<uint8_t>(255 - 15 * y),
                            static_cast<uint8_t>(7 * (x + y) + 1)};
      rgb.insert(rgb.end(), p, p + 3);
      rgba.insert(rgba.end(), p, p + 3);
      // Only pixel (15, 15) of the RGBA copy is transparent; every other pixel matches the RGB
      // one, so only the area near that corner may differ.
      rgba.push_back(x == 15 && y == 15 ? 0 : 255);
    }
  auto opaque = Png("opaque.png", 16, 16, 3, rgb, 16, 16, 1);
  auto blended = Png("blended.png", 16, 16, 4, rgba, 16, 16, 1);
  for (float scale : {1.0f, 0.75f, 2.0f}) {
    auto frame = [&](const platform::ImageRef& image) {
      g().Cls();
      g().SetScale(1, 1);
      g().SetAlpha(0.5f);
      g().SetColor(40, 90, 200);
      g().DrawRect(0, 0, 100, 100);
      g().SetAlpha(1);
      g().SetScale(scale, scale);
      g().SetColor(255, 200, 128);
      g().DrawImage(image, 10.4f, 20.6f, 0);
      return Read();
    };
    const Capture plain = frame(opaque);
    const Capture reference = frame(blended);
    // Beside the corner that differs, and what filtering mixes it into.
    const int corner = static_cast<int>(10 + 13 * scale);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        // Skips the bottom-right area that the transparent pixel can reach; every other pixel must
        // match exactly.
        if (x >= corner && y >= corner + 10) continue;
        differing += Near(plain.At(x, y), reference.At(x, y), 0) ? 0 : 1;
      }
    EXPECT_EQ(differing, 0) << "at scale " << scale;
  }
}

TEST_P(DrawingTest, ACellDrawnByPartsShowsTheSamePixelsAsOneBlendedCopy) {
  // Four 24 x 24 cells: a tile (clear margin and corners, a translucent rim, an opaque inside
  // with one translucent pixel), two pips, nothing at all, and opaque throughout.
  constexpr int kSize = 24;
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kSize; ++y)
    for (int cell = 0; cell < 4; ++cell)
      for (int x = 0; x < kSize; ++x) {
        // Each row of the 96 x 24 sheet is built across all four cells in turn, so rgba is in row
        // order for the whole sheet, and cell n covers columns 24 * n to 24 * n + 23.
        const bool corner = (x < 5 || x > 18) && (y < 5 || y > 18) && std::abs(x - 11.5) + std::abs(y - 11.5) > 16;
        const bool inTile = x >= 2 && x <= 21 && y >= 1 && y <= 22 && !corner;
        const bool rim = x == 2 || x == 21 || y == 1 || y == 22;
        const int pipA = (x - 7) * (x - 7) + (y - 8) * (y - 8), pipB = (x - 16) * (x - 16) + (y - 15) * (y - 15);
        uint8_t alpha = 0;
        switch (cell) {
          // Cell 0 is opaque inside the tile, alpha 140 on its rim and at the single pixel (18,
          // 4), and clear outside it.
          case 0: alpha = !inTile ? 0 : rim || (x == 18 && y == 4) ? 140 : 255; break;
          case 1: alpha = std::min(pipA, pipB) < 6 ? 255 : std::min(pipA, pipB) < 10 ? 90 : 0; break;
          case 2: alpha = 0; break;
          case 3: alpha = 255; break;
        }
        rgba.insert(rgba.end(), {static_cast<uint8_t>(40 + 9 * x), static_cast<uint8_t>(250 - 7 * y),
                                 static_cast<uint8_t>(60 + 3 * cell + x + y), alpha});
      }
  auto image = Png("parts.png", 4 * kSize, kSize, 4, rgba, kSize, kSize, 4);
  // The reference: each cell as one blended copy from a texture of its own, tinted as the layer
  // tints: by colour mod, or on the software renderer by a tinted copy of the pixels.
  const bool software = GetParam() == RendererChoice::Software;
  // Returns null when the texture can't be made, which the ASSERT after the call catches. On the
  // software renderer the tint is applied to the pixels with integer division, so a channel of 200
  // tinted by 120 becomes 94; otherwise the texture keeps the pixels and gets a colour mod.
  auto reference = [&](Rgb tint) {
    std::vector<uint32_t> argb(rgba.size() / 4);
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint8_t* p = &rgba[4 * i];
      const Rgb mod = software ? tint : Rgb{255, 255, 255};
      argb[i] = static_cast<uint32_t>(p[3]) << 24 | (p[0] * mod.r / 255) << 16 | (p[1] * mod.g / 255) << 8 |
                (p[2] * mod.b / 255);
    }
    SDL_Texture* texture = SDL_CreateTexture(g().Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             4 * kSize, kSize);
    if (!texture) return texture;
    SDL_UpdateTexture(texture, nullptr, argb.data(), 4 * kSize * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (!software) SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    return texture;
  };

  struct Case {
    float alpha;
    Rgb tint;
  };
  for (const Case& c : {Case{1, {255, 255, 255}}, Case{1, {200, 120, 40}}, Case{0.5f, {255, 255, 255}},
                        Case{0.5f, {90, 220, 160}}}) {
    SDL_Texture* whole = reference(c.tint);
    ASSERT_NE(whole, nullptr) << SDL_GetError();
    auto frame = [&](bool byParts) {
      g().Cls();
      g().SetScale(1, 1);
      g().SetAlpha(0.6f);
      // A backdrop of stripes 5 pixels wide every 8 pixels at alpha 0.6, with colours varying
      // across, so that any blending difference shows up under the cells.
      for (int x = 0; x < 200; x += 8) {
        g().SetColor(x, 255 - x, 128);
        g().DrawRect(static_cast<float>(x), 0, 5, 60);
      }
      for (int cell = 0; cell < 4; ++cell) {
        // The layer is given y 20.4 while the reference copy sits at 20, and the test requires the
        // same pixels from both.
        const float x = 10.0f + 40 * cell, y = 20.4f;
        if (byParts) {
          g().SetAlpha(c.alpha);
          g().SetColor(c.tint.r, c.tint.g, c.tint.b);
          g().DrawImage(image, x, y, cell);
        } else {
          // Alpha 0.5 becomes lround(127.5) = 128 for the alpha mod.
          SDL_SetTextureAlphaMod(whole, static_cast<Uint8>(std::lround(c.alpha * 255)));
          const SDL_Rect from{cell * kSize, 0, kSize, kSize};
          const SDL_FRect to{x, 20, kSize, kSize};
          SDL_RenderCopyF(g().Renderer(), whole, &from, &to);
        }
      }
      return Read();
    };
    const Capture parts = frame(true);
    const Capture reference = frame(false);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) differing += Near(parts.At(x, y), reference.At(x, y), 0) ? 0 : 1;
    EXPECT_EQ(differing, 0) << "alpha " << c.alpha << ", tint " << c.tint.r << " " << c.tint.g << " " << c.tint.b;
    // Destroyed at the end of each case, since every case builds its own reference texture with
    // its own tint.
    SDL_DestroyTexture(whole);
  }
}

TEST_P(DrawingTest, ASixtyFourPixelCellCoversExactlyFortyEightAtThreeQuarters) {
  auto image = Png("white.png", 64, 64, 3, Fill(64, 64, {255, 255, 255}), 64, 64, 1);
  g().Cls();
  g().SetScale(0.75f, 0.75f);
  // 64 * 0.75 = 48 exactly, so the edges must lie on whole pixels, within the tolerance of 2 given
  // below.
  g().DrawImage(image, 100, 200, 0);
  g().SetScale(1, 1);
  ExpectRect(Read(), 100, 200, 48, 48, {255, 255, 255}, 2);
}

TEST_P(DrawingTest, BlackIsTransparentInAnImageWithoutAlpha) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x < 4) pixels.insert(pixels.end(), {0, 0, 0});
      else pixels.insert(pixels.end(), {0, 200, 0});
    }
  }
  // With three channels and no alpha, black pixels are treated as transparent: the left half lets
  // the red rectangle show through and the right half draws its green.
  auto image = Png("mask.png", 8, 8, 3, pixels, 8, 8, 1);
  g().Cls();
  g().SetColor(255, 0, 0);
  g().DrawRect(50, 50, 8, 8);
  g().SetColor(255, 255, 255);
  g().DrawImage(image, 50, 50, 0);
  const Capture c = Read();
  EXPECT_TRUE(Near(c.At(51, 53), {255, 0, 0}, 0));
  EXPECT_TRUE(Near(c.At(56, 53), {0, 200, 0}, 0));
}

TEST_P(DrawingTest, CellsAreTakenRowByRowAtEveryScale) {
  // A 4 x 4 sheet of 8 x 8 cells, each of its own colour.
  auto colour = [](int i) { return std::vector<uint8_t>{static_cast<uint8_t>(20 + i * 15), static_cast<uint8_t>(255 - i * 10), static_cast<uint8_t>(i * 16)}; };
  std::vector<uint8_t> pixels(32 * 32 * 3);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Cell index is row * 4 + column, so cell 5 covers source pixels 8..15 in both x and y.
      const auto c = colour((y / 8) * 4 + x / 8);
      std::copy(c.begin(), c.end(), pixels.begin() + (y * 32 + x) * 3);
    }
  }
  auto sheet = Png("sheet.png", 32, 32, 3, pixels, 8, 8, 16);
  g().Cls();
  // Each cell drawn unscaled is 8 wide; placed every 10 pixels, neighbouring cells never touch.
  for (int i = 0; i < 16; ++i) g().DrawImage(sheet, 20 + i * 10, 300, i);
  g().SetScale(0.75f, 0.75f);
  for (int i = 0; i < 16; ++i) g().DrawImage(sheet, 20 + i * 10, 320, i);
  g().SetScale(1, 1);
  const Capture c = Read();
  for (int i = 0; i < 16; ++i) {
    const auto want = colour(i);
    EXPECT_TRUE(Near(c.At(20 + i * 10 + 4, 304), {want[0], want[1], want[2]})) << "cell " << i;
    EXPECT_TRUE(Near(c.At(20 + i * 10 + 3, 323), {want[0], want[1], want[2]})) << "cell " << i << " scaled";
    // At 0.75 a cell is 8 * 0.75 = 6 wide, so the column at offset 6 must be the black gap: this
    // shows the scale is applied to the cell size and not only to the position.
    EXPECT_TRUE(Near(c.At(20 + i * 10 + 6, 323), kBlack, 0)) << "cell " << i << " is 6 wide scaled";
  }
}

TEST_P(DrawingTest, ScaledImagesAreSmoothedUnlessUnfiltered) {
  // Left 31 columns white, the rest blue: at 0.75 the edge falls inside an output pixel.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (x < 31) pixels.insert(pixels.end(), {255, 255, 255, 255});
      else pixels.insert(pixels.end(), {0, 0, 255, 255});
    }
  }
  auto smooth = Png("smooth.png", 64, 64, 4, pixels, 64, 64, 1);
  // The IMAGE_MASKED flag is the case expected to give no mixed pixels when scaled.
  auto sharp = Png("sharp.png", 64, 64, 4, pixels, 64, 64, 1, platform::IMAGE_MASKED);
  g().Cls();
  g().SetScale(0.75f, 0.75f);
  g().DrawImage(smooth, 0, 400, 0);
  g().DrawImage(sharp, 100, 400, 0);
  g().SetScale(1, 1);
  const Capture c = Read();
  // A pixel counts as mixed when its red lies strictly between 5 and 250, since white has 255 and
  // blue has 0; the sampled row 420 lies inside both 48-pixel-high images.
  auto blended = [](const Rgb& p) { return p.r > 5 && p.r < 250; };
  int smoothMixed = 0, sharpMixed = 0;
  for (int x = 0; x < 48; ++x) {
    smoothMixed += blended(c.At(x, 420));
    sharpMixed += blended(c.At(100 + x, 420));
  }
  EXPECT_GE(smoothMixed, 1);
  EXPECT_EQ(sharpMixed, 0);
}

TEST_P(DrawingTest, TextUsesTheFontEightPixelsApartInTheCurrentColour) {
  const std::string text = "Hi 7x!";
  g().Cls();
  g().SetColor(255, 200, 0);
  g().DrawText(text, 40, 300);
  g().SetScale(2, 2);
  g().DrawText("A", 40, 400);
  g().SetScale(1, 1);
  const Capture c = Read();
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = platform::FontGlyph(static_cast<unsigned char>(text[i]));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Each glyph is 16 row bytes with the top bit as the leftmost pixel, and each character
        // advances exactly 8 pixels. Colours must match with tolerance 0, so text is neither
        // smoothed nor blended.
        const bool lit = rows[y] & (0x80 >> x);
        // ASSERT stops at the first wrong pixel instead of reporting every pixel of a misplaced
        // glyph.
        ASSERT_TRUE(Near(c.At(40 + 8 * static_cast<int>(i) + x, 300 + y), lit ? Rgb{255, 200, 0} : kBlack, 0))
            << "'" << text[i] << "' at " << x << ", " << y;
      }
    }
  }
  const uint8_t* a = platform::FontGlyph('A');
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x) {
      // At scale 2 each font pixel becomes a 2 x 2 block, so output pixel (x, y) takes font bit (x
      // / 2, y / 2), and the block grows from the text's origin.
      const bool lit = a[y / 2] & (0x80 >> (x / 2));
      ASSERT_TRUE(Near(c.At(40 + x, 400 + y), lit ? Rgb{255, 200, 0} : kBlack, 0)) << "scaled at " << x << ", " << y;
    }
  }
}

TEST_P(DrawingTest, StatePersistsAcrossFramesAndScaleGrowsFromTheTopLeft) {
  g().Cls();
  g().SetColor(10, 200, 30);
  // Colour and scale are set once and must still apply after two Flips and several Cls calls.
  g().SetScale(2, 3);
  g().DrawRect(0, 0, 1, 1);
  g().Flip();
  g().Cls();
  g().Flip();
  g().Cls();
  g().DrawRect(50, 60, 10, 10);
  const Capture c = Read();
  // At scale (2, 3) a 10 x 10 rectangle at (50, 60) covers 20 x 30, with its top-left corner
  // staying at (50, 60).
  ExpectRect(c, 50, 60, 20, 30, {10, 200, 30});
  EXPECT_TRUE(Near(c.At(0, 0), kBlack, 0)) << "Cls clears the whole frame";
}

TEST_P(DrawingTest, NoImageAndCellsOutsideTheImageDrawNothing) {
  auto image = Png("one.png", 8, 8, 3, Fill(8, 8, {255, 255, 255}), 8, 8, 1);
  g().Cls();
  // A null image, a cell past the single one, a negative cell and a zero x scale must each draw
  // nothing; the rectangle at scale 0 must draw nothing as well.
  g().DrawImage(nullptr, 10, 10, 0);
  g().DrawImage(image, 10, 10, 1);
  g().DrawImage(image, 10, 10, -1);
  g().SetScale(0, 1);
  g().DrawImage(image, 10, 10, 0);
  g().DrawRect(10, 10, 8, 8);
  g().SetScale(1, 1);
  // A file that doesn't exist loads as nullptr.
  EXPECT_EQ(g().LoadImage(testpng::TempPath("missing.png"), 8, 8, 0, 1, platform::IMAGE_DEFAULT_FLAGS), nullptr);
  const Capture c = Read();
  for (int y = 8; y < 20; ++y) {
    for (int x = 8; x < 20; ++x) ASSERT_TRUE(Near(c.At(x, y), kBlack, 0)) << x << ", " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, DrawingTest,
                         ::testing::Values(RendererChoice::Software, RendererChoice::Accelerated),
                         [](const auto& info) {
                           // Gives the two instances readable suffixes in the test names instead
                           // of numeric indices.
                           return info.param == RendererChoice::Software ? "Software" : "Accelerated";
                         });

// Runs without the fixture: the images are loaded before any window exists, and one image is still
// held after the graphics layer is gone.
TEST(ImageLifetimeTest, ImagesLoadBeforeTheWindowAndMayOutliveIt) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const std::string path = testpng::TempPath("lifetime.png");
  ASSERT_TRUE(testpng::Write(path, 8, 8, 3, Fill(8, 8, {255, 255, 255})));
  platform::ImageRef kept;
  {
    SdlGraphics g(RendererChoice::Software);
    kept = g.LoadImage(path, 8, 8, 0, 1, platform::IMAGE_DEFAULT_FLAGS);
    auto dropped = g.LoadImage(path, 8, 8, 0, 1, platform::IMAGE_DEFAULT_FLAGS);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(g.OpenWindow(800, 600, 0, 60, 0), 1);
    g.Cls();
    g.DrawImage(dropped, 40, 0, 0);
    // Reset after its draw call but before the read back; the capture must still show it at (42,
    // 2).
    dropped.reset();  // its textures go while the frame may still be queued
    g.DrawImage(kept, 0, 0, 0);
    g.SetScale(0.5f, 0.5f);
    // At scale 0.5 the 8 x 8 image covers x 20..23, so (21, 1) is white and (24, 1) must be black.
    g.DrawImage(kept, 20, 0, 0);
    const Capture c(g.Renderer());
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(Near(c.At(3, 3), {255, 255, 255}));
    EXPECT_TRUE(Near(c.At(21, 1), {255, 255, 255}));
    EXPECT_TRUE(Near(c.At(24, 1), kBlack, 0));
    EXPECT_TRUE(Near(c.At(42, 2), {255, 255, 255})) << "drawn before its image went";
  }
  // The image still reports its one cell after the graphics layer that loaded it has been
  // destroyed.
  EXPECT_EQ(kept->CellCount(), 1);
  kept.reset();
  std::remove(path.c_str());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(RendererChoiceTest, CpuRasterisersAreToldFromGpus) {
  // Strings naming a CPU rasteriser count as software; hardware renderer strings and a null string
  // do not.
  EXPECT_TRUE(platform::sdl::IsSoftwareGl("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(platform::sdl::IsSoftwareGl("softpipe"));
  EXPECT_TRUE(platform::sdl::IsSoftwareGl("Software Rasterizer"));
  EXPECT_FALSE(platform::sdl::IsSoftwareGl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(platform::sdl::IsSoftwareGl("NVIDIA GeForce RTX 3060/PCIe/SSE2"));
  EXPECT_FALSE(platform::sdl::IsSoftwareGl(nullptr));
}

}  // namespace
