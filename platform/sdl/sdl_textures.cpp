// Atlases of image cells laid out with gutters, resampled per scale and tinted per colour.
#include "platform/sdl/sdl_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/sdl/resample.h"

namespace platform::sdl {
namespace {

// Straight RGBA bytes to SDL_PIXELFORMAT_ARGB8888.
uint32_t Argb(const uint8_t* p) {
  // Repacks straight RGBA bytes into one ARGB word, e.g. bytes 0x10, 0x20, 0x30, 0x80 give
  // 0x80102030.
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// The float's bit pattern, so that Find, Evict and Tinted compare scales exactly and can spot the
// unscaled entry by matching Bits(1.0f).
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The bounds of the visible pixels and the largest all-opaque rectangle of one cell, `stride`
// pixels a row. The rectangle is the largest under each row's histogram of opaque runs.
TextureStore::CellShape Shape(const uint32_t* cell, int stride, int width, int height) {
  TextureStore::CellShape shape;
  int left = width, top = height, right = -1, bottom = -1;
  // The extra column at index `width` is never written and stays 0; it is the sentinel that
  // empties the stack at the end of each row's scan.
  std::vector<int> run(width + 1, 0);  // opaque pixels ending at this row, per column; a 0 sentinel
  std::vector<int> stack;
  long best = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = cell + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = y;
      }
      // Only fully opaque pixels extend a column's run; a partly transparent one counts toward
      // `bounds` but resets the run to 0.
      run[x] = alpha == 0xFF ? run[x] + 1 : 0;
    }
    stack.clear();
    for (int x = 0; x <= width; ++x) {
      // Each bar popped is bounded on the right by x and on the left by the bar below it on the
      // stack. With runs {2, 3, 1} and the sentinel: at x=2 it pops h=3 (width 1, area 3), then
      // h=2 (width 2, area 4), so core is {0, y-1, 2, 2}; the sentinel then pops h=1 (area 3),
      // which loses.
      while (!stack.empty() && run[stack.back()] >= run[x]) {
        const int h = run[stack.back()];
        stack.pop_back();
        const int from = stack.empty() ? 0 : stack.back() + 1;
        // A strict comparison keeps the first rectangle found among those of equal area.
        if (static_cast<long>(h) * (x - from) > best) {
          best = static_cast<long>(h) * (x - from);
          shape.core = {from, y - h + 1, x - from, h};
        }
      }
      stack.push_back(x);
    }
  }
  // `right` stays -1 when every pixel has zero alpha, leaving `bounds` empty.
  if (right >= 0) shape.bounds = {left, top, right - left + 1, bottom - top + 1};
  return shape;
}

}  // namespace

void TextureStore::Attach(SDL_Renderer* renderer) {
  // Drops every texture of the previous renderer before switching. If the renderer info can't be
  // read, the size limits are left as they were.
  Detach();
  _renderer = renderer;
  SDL_RendererInfo info;
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    _maxWidth = info.max_texture_width;
    _maxHeight = info.max_texture_height;
    _software = std::strcmp(info.name, "software") == 0;
  }
  SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
  const Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
  // The plain format is used only on the software renderer, and only when the window's format is
  // RGB888.
  _plainFormat = _software && format == SDL_PIXELFORMAT_RGB888 ? format : Uint32{SDL_PIXELFORMAT_UNKNOWN};
}

void TextureStore::Destroy(Atlas& atlas) {
  if (atlas.texture) SDL_DestroyTexture(atlas.texture);
  if (atlas.plain) SDL_DestroyTexture(atlas.plain);
  atlas.texture = atlas.plain = nullptr;
}

void TextureStore::Detach() {
  for (auto& entry : _atlases) Destroy(entry.second);
  _atlases.clear();
  for (auto& entry : _tints) Destroy(entry.second);
  _tints.clear();
  _renderer = nullptr;
  _software = false;
  _plainFormat = SDL_PIXELFORMAT_UNKNOWN;
}

void TextureStore::Forget(uint64_t image) {
  // Keys order by image first, so lower_bound with zero scale bits lands on this image's first
  // entry; the loop walks all of its scales.
  auto it = _atlases.lower_bound(Key{image, 0, 0});
  while (it != _atlases.end() && it->first.image == image) {
    Destroy(it->second);
    it = _atlases.erase(it);
  }
  // The same walk over the tints, whose keys order by the image key before the colour.
  auto tint = _tints.lower_bound(TintKey{Key{image, 0, 0}, 0});
  while (tint != _tints.end() && tint->first.key.image == image) {
    Destroy(tint->second);
    tint = _tints.erase(tint);
  }
}

// The unscaled entry is never counted or evicted. With four scaled entries already kept, the least
// recently used one goes, so the one about to be added keeps the count at four.
void TextureStore::Evict(uint64_t image) {
  auto begin = _atlases.lower_bound(Key{image, 0, 0});
  int scaled = 0;
  auto oldest = _atlases.end();
  for (auto it = begin; it != _atlases.end() && it->first.image == image; ++it) {
    if (it->first.scaleX == Bits(1.0f) && it->first.scaleY == Bits(1.0f)) continue;
    ++scaled;
    if (oldest == _atlases.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
  }
  if (scaled >= kScalesPerImage) {
    // A texture still queued for this frame is flushed by SDL before it goes.
    Destroy(oldest->second);
    _atlases.erase(oldest);
  }
}

TextureStore::Atlas* TextureStore::Find(uint64_t image, const CellSheet& sheet, bool filtered, float scaleX,
                                         float scaleY, int cellWidth, int cellHeight) {
  if (!_renderer) return nullptr;
  const Key key{image, Bits(scaleX), Bits(scaleY)};
  auto it = _atlases.find(key);
  if (it == _atlases.end()) {
    // Makes room only before adding a scaled entry.
    if (key.scaleX != Bits(1.0f) || key.scaleY != Bits(1.0f)) Evict(image);
    // A failed Build is still stored with a null texture, so it is not rebuilt on each call; Find
    // then returns null.
    it = _atlases.emplace(key, Build(sheet, filtered, cellWidth, cellHeight)).first;
  }
  // `_uses` is a counter shared by atlases and tints that serves as the clock for
  // least-recently-used eviction.
  it->second.lastUse = ++_uses;
  return it->second.texture ? &it->second : nullptr;
}

TextureStore::Atlas* TextureStore::Tinted(uint64_t image, float scaleX, float scaleY, Atlas& base, Uint8 red,
                                           Uint8 green, Uint8 blue) {
  if (!_software || (red == 255 && green == 255 && blue == 255) || base.pixels.empty()) return &base;
  const uint32_t rgb = static_cast<uint32_t>(red) << 16 | green << 8 | blue;
  const TintKey key{Key{image, Bits(scaleX), Bits(scaleY)}, rgb};
  auto it = _tints.find(key);
  if (it == _tints.end()) {
    // At kTints entries, a linear search finds the least recently used tint and drops it.
    if (_tints.size() >= kTints) {
      auto oldest = std::min_element(_tints.begin(), _tints.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      Destroy(oldest->second);
      _tints.erase(oldest);
    }
    Atlas tinted;
    tinted.columns = base.columns;
    tinted.cellWidth = base.cellWidth;
    tinted.cellHeight = base.cellHeight;
    tinted.width = base.width;
    tinted.height = base.height;
    tinted.filtered = base.filtered;
    tinted.shapes = base.shapes;
    tinted.tint = rgb;
    tinted.texture = MakeTexture(Tint(base.pixels, rgb), base.width, base.height, base.filtered);
    it = _tints.emplace(key, std::move(tinted)).first;
  }
  it->second.lastUse = ++_uses;
  // If the tinted texture couldn't be made, the untinted base is drawn instead; the failed entry
  // stays cached.
  return it->second.texture ? &it->second : &base;
}

SDL_Texture* TextureStore::Plain(Atlas& atlas, const Atlas& base) {
  // `plainTried` limits this to one attempt per atlas, so a failed creation leaves `plain` null
  // for good.
  if (!atlas.plainTried && _plainFormat != SDL_PIXELFORMAT_UNKNOWN && !base.pixels.empty()) {
    atlas.plainTried = true;
    // Its colour and alpha mods stay at 255 for good.
    atlas.plain = atlas.tint == 0xFFFFFF
                      ? MakeTexture(base.pixels, atlas.width, atlas.height, atlas.filtered, _plainFormat)
                      : MakeTexture(Tint(base.pixels, atlas.tint), atlas.width, atlas.height, atlas.filtered,
                                    _plainFormat);
  }
  return atlas.plain;
}

std::vector<uint32_t> TextureStore::Tint(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  // SDL's colour mod truncates: c * m / 255.
  std::array<std::array<uint8_t, 256>, 3> table;
  // Each channel gets a lookup table of v * m / 255. With m = 128, v = 255 gives 128, and v = 1
  // gives 0.
  const uint32_t mods[3] = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
  for (int c = 0; c < 3; ++c) {
    for (uint32_t v = 0; v < 256; ++v) table[c][v] = static_cast<uint8_t>(v * mods[c] / 255);
  }
  std::vector<uint32_t> out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    // Alpha is carried over unchanged; only the colour channels are modulated.
    out[i] = (p & 0xFF000000u) | static_cast<uint32_t>(table[0][(p >> 16) & 0xFF]) << 16 |
             static_cast<uint32_t>(table[1][(p >> 8) & 0xFF]) << 8 | table[2][p & 0xFF];
  }
  return out;
}

TextureStore::Atlas TextureStore::Build(const CellSheet& sheet, bool filtered, int cellWidth, int cellHeight) const {
  Atlas atlas;
  atlas.cellWidth = cellWidth;
  atlas.cellHeight = cellHeight;
  atlas.filtered = filtered;
  const int count = sheet.count;
  const int strideX = cellWidth + 2 * kGutter;
  const int strideY = cellHeight + 2 * kGutter;
  // A near-square grid: 10 cells give 4 columns and 3 rows. With 16-pixel cells (stride 18) the
  // atlas is 72 x 54.
  int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
  // If the maximum texture width is narrower than one cell's stride, this gives 0 columns, and the
  // atlas is returned without a texture.
  if (_maxWidth > 0) columns = std::min(columns, _maxWidth / strideX);
  if (columns < 1) return atlas;
  const int rows = (count + columns - 1) / columns;
  const int width = columns * strideX;
  const int height = rows * strideY;
  // Too many rows for the height limit also leaves the atlas without a texture.
  if (_maxHeight > 0 && height > _maxHeight) return atlas;
  atlas.columns = columns;
  atlas.width = width;
  atlas.height = height;

  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  // Cells are resampled only when the requested size differs from the sheet's own.
  const bool resized = cellWidth != sheet.cellWidth || cellHeight != sheet.cellHeight;
  atlas.shapes.resize(count);
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> scaled;
    const uint8_t* cell = sheet.Cell(i);
    if (resized) {
      scaled = ResampleCell(cell, sheet.cellWidth, sheet.cellHeight, sheet.cellWidth * 4, cellWidth,
                            cellHeight, filtered);
      cell = scaled.data();
    }
    // Cell 5 of 4 columns sits at column 1, row 1: left = 18 + 1 = 19, top = 19 (for 16-pixel
    // cells).
    const int left = (i % columns) * strideX + kGutter;
    const int top = (i / columns) * strideY + kGutter;
    for (int y = 0; y < cellHeight; ++y) {
      uint32_t* dst = pixels.data() + static_cast<size_t>(top + y) * width + left;
      const uint8_t* src = cell + static_cast<size_t>(y) * cellWidth * 4;
      for (int x = 0; x < cellWidth; ++x) dst[x] = Argb(src + x * 4);
    }
    // The shape is measured on the cell already copied into the atlas, stepping rows by the atlas
    // width.
    atlas.shapes[i] = Shape(pixels.data() + static_cast<size_t>(top) * width + left, width, cellWidth, cellHeight);
  }

  atlas.texture = MakeTexture(pixels, width, height, filtered);
  // The pixels are kept only on the software renderer, where Tinted and Plain rebuild textures
  // from them.
  if (atlas.texture && _software) atlas.pixels = std::move(pixels);
  return atlas;
}

SDL_Texture* TextureStore::MakeTexture(const std::vector<uint32_t>& pixels, int width, int height, bool filtered,
                                       Uint32 format) const {
  SDL_Texture* texture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  // Fixed here for good: SDL applies a later change to copies already queued this frame.
  SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // The pitch is width * 4: both ARGB8888 and RGB888 take four bytes per pixel. A texture whose
  // upload fails is destroyed, and null is returned.
  if (SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) != 0) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

}  // namespace platform::sdl
