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
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[2];
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

}  // namespace

void TextureStore::Attach(SDL_Renderer* renderer) {
  Detach();
  _renderer = renderer;
  SDL_RendererInfo info;
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    _maxWidth = info.max_texture_width;
    _maxHeight = info.max_texture_height;
    _software = std::strcmp(info.name, "software") == 0;
  }
}

void TextureStore::Detach() {
  for (auto& entry : _atlases) {
    if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
  }
  _atlases.clear();
  for (auto& entry : _tints) {
    if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
  }
  _tints.clear();
  _renderer = nullptr;
  _software = false;
}

void TextureStore::Forget(uint64_t image) {
  auto it = _atlases.lower_bound(Key{image, 0, 0});
  while (it != _atlases.end() && it->first.image == image) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = _atlases.erase(it);
  }
  auto tint = _tints.lower_bound(TintKey{Key{image, 0, 0}, 0});
  while (tint != _tints.end() && tint->first.key.image == image) {
    if (tint->second.texture) SDL_DestroyTexture(tint->second.texture);
    tint = _tints.erase(tint);
  }
}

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
    if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
    _atlases.erase(oldest);
  }
}

const TextureStore::Atlas* TextureStore::Find(uint64_t image, const CellSheet& sheet, bool filtered,
                                               float scaleX, float scaleY, int cellWidth, int cellHeight) {
  if (!_renderer) return nullptr;
  const Key key{image, Bits(scaleX), Bits(scaleY)};
  auto it = _atlases.find(key);
  if (it == _atlases.end()) {
    if (key.scaleX != Bits(1.0f) || key.scaleY != Bits(1.0f)) Evict(image);
    it = _atlases.emplace(key, Build(sheet, filtered, cellWidth, cellHeight)).first;
  }
  it->second.lastUse = ++_uses;
  return it->second.texture ? &it->second : nullptr;
}

const TextureStore::Atlas* TextureStore::Tinted(uint64_t image, float scaleX, float scaleY, const Atlas& base,
                                                 Uint8 red, Uint8 green, Uint8 blue) {
  if (!_software || (red == 255 && green == 255 && blue == 255) || base.pixels.empty()) return &base;
  const TintKey key{Key{image, Bits(scaleX), Bits(scaleY)}, static_cast<uint32_t>(red) << 16 | green << 8 | blue};
  auto it = _tints.find(key);
  if (it == _tints.end()) {
    if (_tints.size() >= kTints) {
      auto oldest = std::min_element(_tints.begin(), _tints.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
      _tints.erase(oldest);
    }
    // SDL's colour mod truncates: c * m / 255.
    std::array<std::array<uint8_t, 256>, 3> table;
    const Uint8 mods[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) table[c][v] = static_cast<uint8_t>(v * mods[c] / 255);
    }
    std::vector<uint32_t> pixels(base.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t p = base.pixels[i];
      pixels[i] = (p & 0xFF000000u) | static_cast<uint32_t>(table[0][(p >> 16) & 0xFF]) << 16 |
                  static_cast<uint32_t>(table[1][(p >> 8) & 0xFF]) << 8 | table[2][p & 0xFF];
    }
    Atlas tinted;
    tinted.columns = base.columns;
    tinted.cellWidth = base.cellWidth;
    tinted.cellHeight = base.cellHeight;
    tinted.width = base.width;
    tinted.height = base.height;
    tinted.filtered = base.filtered;
    tinted.opaque = base.opaque;
    tinted.texture = MakeTexture(pixels, base.width, base.height, base.filtered);
    it = _tints.emplace(key, std::move(tinted)).first;
  }
  it->second.lastUse = ++_uses;
  return it->second.texture ? &it->second : &base;
}

TextureStore::Atlas TextureStore::Build(const CellSheet& sheet, bool filtered, int cellWidth, int cellHeight) const {
  Atlas atlas;
  atlas.cellWidth = cellWidth;
  atlas.cellHeight = cellHeight;
  atlas.filtered = filtered;
  const int count = sheet.count;
  const int strideX = cellWidth + 2 * kGutter;
  const int strideY = cellHeight + 2 * kGutter;
  int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
  if (_maxWidth > 0) columns = std::min(columns, _maxWidth / strideX);
  if (columns < 1) return atlas;
  const int rows = (count + columns - 1) / columns;
  const int width = columns * strideX;
  const int height = rows * strideY;
  if (_maxHeight > 0 && height > _maxHeight) return atlas;
  atlas.columns = columns;
  atlas.width = width;
  atlas.height = height;

  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  const bool resized = cellWidth != sheet.cellWidth || cellHeight != sheet.cellHeight;
  atlas.opaque.assign(count, true);
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> scaled;
    const uint8_t* cell = sheet.Cell(i);
    if (resized) {
      scaled = ResampleCell(cell, sheet.cellWidth, sheet.cellHeight, sheet.cellWidth * 4, cellWidth,
                            cellHeight, filtered);
      cell = scaled.data();
    }
    const int left = (i % columns) * strideX + kGutter;
    const int top = (i / columns) * strideY + kGutter;
    for (int y = 0; y < cellHeight; ++y) {
      uint32_t* dst = pixels.data() + static_cast<size_t>(top + y) * width + left;
      const uint8_t* src = cell + static_cast<size_t>(y) * cellWidth * 4;
      for (int x = 0; x < cellWidth; ++x) {
        dst[x] = Argb(src + x * 4);
        if (dst[x] >> 24 != 0xFF) atlas.opaque[i] = false;
      }
    }
  }

  atlas.texture = MakeTexture(pixels, width, height, filtered);
  if (atlas.texture && _software) atlas.pixels = std::move(pixels);
  return atlas;
}

SDL_Texture* TextureStore::MakeTexture(const std::vector<uint32_t>& pixels, int width, int height,
                                       bool filtered) const {
  SDL_Texture* texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  // Fixed here for good: SDL applies a later change to copies already queued this frame.
  SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  if (SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) != 0) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

}  // namespace platform::sdl
