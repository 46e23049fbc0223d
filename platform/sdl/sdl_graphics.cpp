// Window, renderer choice, drawing state, image and glyph textures, paced presenting.
#include "platform/sdl/sdl_graphics.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/font8x16.h"
#include "platform/sdl/resample.h"
#include "platform/system.h"

namespace platform::sdl {

// Textures of every image, made on demand per (image, scale) while a renderer exists; on the
// software renderer also per tint, since its colour-modulated copy never takes SDL's fast blit.
class TextureStore {
 public:
  struct Atlas {
    SDL_Texture* texture = nullptr;  // null when the cells can't be laid out in one texture
    int columns = 1;
    int cellWidth = 0;
    int cellHeight = 0;
    uint64_t lastUse = 0;
    int width = 0, height = 0;
    bool filtered = false;
    std::vector<uint32_t> pixels;  // kept on the software renderer only, to tint from
  };

  ~TextureStore() { Detach(); }
  void Attach(SDL_Renderer* renderer);
  // Destroys every texture; the images keep their pixels and get new ones from a new renderer.
  void Detach();
  // The cells of `sheet` at cellWidth x cellHeight each, resampled when that is not their own size.
  const Atlas* Find(uint64_t image, const CellSheet& sheet, bool filtered, float scaleX, float scaleY,
                    int cellWidth, int cellHeight);
  // `base`, as Find gave it for this image and scale, with every pixel's colour multiplied by
  // red, green, blue as SDL's colour mod does; `base` itself on a renderer that tints as fast
  // as it copies, or when the tint is white.
  const Atlas* Tinted(uint64_t image, float scaleX, float scaleY, const Atlas& base, Uint8 red, Uint8 green,
                      Uint8 blue);
  void Forget(uint64_t image);

  // A 1-pixel transparent border around every cell, so filtering at a cell's edge never
  // reaches into its neighbour.
  static constexpr int kGutter = 1;

 private:
  struct Key {
    uint64_t image;
    uint32_t scaleX, scaleY;  // bit patterns: every distinct scale is its own entry
    bool operator<(const Key& o) const {
      return image != o.image ? image < o.image : scaleX != o.scaleX ? scaleX < o.scaleX : scaleY < o.scaleY;
    }
  };
  // Scales kept per image beyond the unscaled one; a caller animating the scale evicts the
  // least recently drawn.
  static constexpr int kScalesPerImage = 4;
  struct TintKey {
    Key key;
    uint32_t rgb;
    bool operator<(const TintKey& o) const {
      return key < o.key ? true : o.key < key ? false : rgb < o.rgb;
    }
  };
  // The board draws about a dozen tints; a caller fading through colours evicts the least
  // recently drawn.
  static constexpr size_t kTints = 32;

  Atlas Build(const CellSheet& sheet, bool filtered, int cellWidth, int cellHeight) const;
  SDL_Texture* MakeTexture(const std::vector<uint32_t>& pixels, int width, int height, bool filtered) const;
  void Evict(uint64_t image);

  SDL_Renderer* _renderer = nullptr;
  bool _software = false;
  int _maxWidth = 0, _maxHeight = 0;  // 0: no limit
  std::map<Key, Atlas> _atlases;
  std::map<TintKey, Atlas> _tints;
  uint64_t _uses = 0;
};

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

uint64_t gNextImage = 1;

class SdlImage final : public Image {
 public:
  SdlImage(std::unique_ptr<CellSheet> sheet, int flags, std::weak_ptr<TextureStore> store)
      : id(gNextImage++), sheet(std::move(sheet)), filtered((flags & IMAGE_FILTERED) != 0), _store(std::move(store)) {}
  ~SdlImage() override {
    if (auto store = _store.lock()) store->Forget(id);
  }
  int CellWidth() const override { return sheet->cellWidth; }
  int CellHeight() const override { return sheet->cellHeight; }
  int CellCount() const override { return sheet->count; }

  const uint64_t id;
  const std::unique_ptr<CellSheet> sheet;
  const bool filtered;

 private:
  std::weak_ptr<TextureStore> _store;
};

// Straight RGBA bytes to SDL_PIXELFORMAT_ARGB8888.
uint32_t Argb(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[2];
}

float Whole(float v) { return std::floor(v + 0.5f); }

bool RendererUsesSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  return IsSoftwareGl(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

}  // namespace

bool IsSoftwareGl(const char* glRenderer) {
  if (!glRenderer) return false;
  std::string name(glRenderer);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader"}) {
    if (name.find(cpu) != std::string::npos) return true;
  }
  return false;
}

bool HasGpuDevice() {
  if (access("/dev/nvidia0", F_OK) == 0) return true;
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (dirent* entry = readdir(dri)) {
    // A render node; a bare display node (card0) may be a framebuffer with nothing to draw with.
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

// ---- TextureStore ----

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
      for (int x = 0; x < cellWidth; ++x) dst[x] = Argb(src + x * 4);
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

// ---- SdlGraphics ----

SdlGraphics::SdlGraphics(RendererChoice choice)
    : _choice(choice), _textures(std::make_shared<TextureStore>()) {}

SdlGraphics::~SdlGraphics() {
  _textures->Detach();
  if (_font) SDL_DestroyTexture(_font);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
}

ImageRef SdlGraphics::LoadImage(const std::string& path, int cellWidth, int cellHeight, int first,
                                int count, int flags) {
  return MakeImage(LoadCellSheet(path, cellWidth, cellHeight, first, count, flags), flags);
}

ImageRef SdlGraphics::MakeImage(std::unique_ptr<CellSheet> sheet, int flags) {
  if (!sheet || sheet->cellWidth <= 0 || sheet->cellHeight <= 0 || sheet->count <= 0) return nullptr;
  const size_t need = static_cast<size_t>(sheet->count) * sheet->cellWidth * sheet->cellHeight * 4;
  if (sheet->rgba.size() < need) return nullptr;
  return std::make_shared<SdlImage>(std::move(sheet), flags, _textures);
}

bool SdlGraphics::CreateRenderer(int width, int height, Uint32 windowFlags) {
  const std::string& title = platform::System().AppTitle();
  auto makeWindow = [&] {
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               windowFlags | SDL_WINDOW_HIDDEN);
    return _window != nullptr;
  };
  auto drop = [&] {
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    _renderer = nullptr;
    _window = nullptr;
  };

  bool software = _choice == RendererChoice::Software ||
                  (_choice == RendererChoice::Automatic && !HasGpuDevice());
  if (!software) {
    if (!makeWindow()) return false;
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    // A CPU rasteriser behind OpenGL costs more than SDL's own software renderer.
    if (!_renderer || (_choice == RendererChoice::Automatic && RendererUsesSoftwareGl(_renderer))) {
      drop();
      software = _choice != RendererChoice::Accelerated;
    }
  }
  if (software) {
    // Without this SDL would still hand the finished frame to OpenGL to show it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!makeWindow()) return false;
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!_renderer) {
    drop();
    return false;
  }
  return true;
}

int SdlGraphics::OpenWindow(int width, int height, int depth, int hertz, int /*flags*/) {
  if (_window) return 1;
  if (!SDL_WasInit(SDL_INIT_VIDEO) || width <= 0 || height <= 0) return 0;
  const Uint32 windowFlags = depth != 0 ? SDL_WINDOW_FULLSCREEN : 0;
  if (!CreateRenderer(width, height, windowFlags)) return 0;
  _pacer.SetRate(hertz);
  _textures->Attach(_renderer);
  MakeFont();
  SDL_ShowWindow(_window);
  return 1;
}

std::string SdlGraphics::RendererName() const {
  SDL_RendererInfo info;
  if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0) return {};
  return info.name;
}

void SdlGraphics::MakeFont() {
  // 16 x 16 glyphs of 8 x 16, code c at column c % 16, row c / 16; white, the glyph in alpha.
  constexpr int kWidth = 16 * FONT_WIDTH;
  constexpr int kHeight = 16 * FONT_HEIGHT;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0);
  for (int c = 0; c < 256; ++c) {
    const uint8_t* rows = FontGlyph(static_cast<unsigned char>(c));
    bool blank = true;
    for (int y = 0; y < FONT_HEIGHT; ++y) {
      const uint8_t bits = rows ? rows[y] : 0;
      blank = blank && bits == 0;
      uint32_t* dst = pixels.data() + static_cast<size_t>((c / 16) * FONT_HEIGHT + y) * kWidth + (c % 16) * FONT_WIDTH;
      for (int x = 0; x < FONT_WIDTH; ++x) dst[x] = (bits & (0x80 >> x)) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
    _blankGlyph[c] = blank;
  }
  _font = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
  if (!_font) return;
  SDL_SetTextureScaleMode(_font, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(_font, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(_font, nullptr, pixels.data(), kWidth * 4);
}

void SdlGraphics::SetBlend(int mode) { _blend = mode == BLEND_ALPHA ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE; }

void SdlGraphics::SetColor(int red, int green, int blue) {
  _red = static_cast<Uint8>(std::clamp(red, 0, 255));
  _green = static_cast<Uint8>(std::clamp(green, 0, 255));
  _blue = static_cast<Uint8>(std::clamp(blue, 0, 255));
}

void SdlGraphics::SetAlpha(float alpha) {
  if (!(alpha > 0)) alpha = 0;  // NaN as well
  if (alpha > 1) alpha = 1;
  _alpha = static_cast<Uint8>(std::lround(alpha * 255));
}

void SdlGraphics::SetScale(float x, float y) {
  _scaleX = x;
  _scaleY = y;
}

void SdlGraphics::DrawRect(float x, float y, float width, float height) {
  if (!_renderer) return;
  const SDL_FRect rect{x, y, width * _scaleX, height * _scaleY};
  if (!(rect.w > 0 && rect.h > 0)) return;
  SDL_SetRenderDrawBlendMode(_renderer, _blend);
  SDL_SetRenderDrawColor(_renderer, _red, _green, _blue, _alpha);
  SDL_RenderFillRectF(_renderer, &rect);
}

void SdlGraphics::DrawImage(const ImageRef& image, float x, float y, int cell) {
  const auto* img = dynamic_cast<const SdlImage*>(image.get());
  if (!_renderer || !img || cell < 0 || cell >= img->CellCount()) return;
  if (!(_scaleX > 0 && _scaleY > 0)) return;
  const CellSheet& sheet = *img->sheet;
  const float width = sheet.cellWidth * _scaleX;
  const float height = sheet.cellHeight * _scaleY;
  const long outWidth = std::lround(width);
  const long outHeight = std::lround(height);
  if (outWidth <= 0 || outHeight <= 0) return;

  // Copies resampled ahead are worth it up to a few times the cell's own size; beyond that the
  // renderer stretches the unscaled texture instead.
  constexpr long kMostPrepared = 1024;
  const bool unscaled = _scaleX == 1.0f && _scaleY == 1.0f;
  const bool prepared = !unscaled && outWidth <= kMostPrepared && outHeight <= kMostPrepared &&
                        outWidth * outHeight * sheet.count <= 4L << 20;
  const TextureStore::Atlas* atlas;
  SDL_FRect dst;
  const float atlasScaleX = unscaled || prepared ? _scaleX : 1.0f;
  const float atlasScaleY = unscaled || prepared ? _scaleY : 1.0f;
  if (unscaled || prepared) {
    atlas = _textures->Find(img->id, sheet, img->filtered, _scaleX, _scaleY, static_cast<int>(outWidth),
                            static_cast<int>(outHeight));
    dst = {Whole(x), Whole(y), static_cast<float>(outWidth), static_cast<float>(outHeight)};
  } else {
    atlas = _textures->Find(img->id, sheet, img->filtered, 1.0f, 1.0f, sheet.cellWidth, sheet.cellHeight);
    dst = {x, y, width, height};
  }
  if (!atlas) return;
  const TextureStore::Atlas* tinted = _textures->Tinted(img->id, atlasScaleX, atlasScaleY, *atlas, _red, _green, _blue);
  const int strideX = atlas->cellWidth + 2 * TextureStore::kGutter;
  const int strideY = atlas->cellHeight + 2 * TextureStore::kGutter;
  const SDL_Rect src{(cell % atlas->columns) * strideX + TextureStore::kGutter,
                     (cell / atlas->columns) * strideY + TextureStore::kGutter, atlas->cellWidth, atlas->cellHeight};
  if (tinted != atlas) {
    SDL_SetTextureColorMod(tinted->texture, 255, 255, 255);
  } else {
    SDL_SetTextureColorMod(atlas->texture, _red, _green, _blue);
  }
  SDL_SetTextureAlphaMod(tinted->texture, _alpha);
  SDL_SetTextureBlendMode(tinted->texture, _blend);
  SDL_RenderCopyF(_renderer, tinted->texture, &src, &dst);
}

void SdlGraphics::DrawText(const std::string& text, float x, float y) {
  if (!_renderer || !_font || text.empty()) return;
  if (!(_scaleX > 0 && _scaleY > 0)) return;
  SDL_SetTextureColorMod(_font, _red, _green, _blue);
  SDL_SetTextureAlphaMod(_font, _alpha);
  SDL_SetTextureBlendMode(_font, _blend);
  const float advance = FONT_WIDTH * _scaleX;
  const float left = Whole(x);
  const float top = Whole(y);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (_blankGlyph[c]) continue;
    const SDL_Rect src{(c % 16) * FONT_WIDTH, (c / 16) * FONT_HEIGHT, FONT_WIDTH, FONT_HEIGHT};
    const SDL_FRect dst{left + i * advance, top, FONT_WIDTH * _scaleX, FONT_HEIGHT * _scaleY};
    SDL_RenderCopyF(_renderer, _font, &src, &dst);
  }
}

void SdlGraphics::Cls() {
  if (!_renderer) return;
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
  SDL_RenderClear(_renderer);
}

void SdlGraphics::Flip() {
  // Paced even without a window, so a loop that failed to open one still runs at its rate.
  _pacer.Wait();
  if (_renderer) SDL_RenderPresent(_renderer);
}

}  // namespace platform::sdl
