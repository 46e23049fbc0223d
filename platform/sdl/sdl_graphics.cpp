// Window, renderer choice, drawing state, image and glyph textures, paced presenting.
#include "platform/sdl/sdl_graphics.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/font8x16.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_textures.h"
#include "platform/system.h"

namespace platform::sdl {
namespace {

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

float Whole(float v) { return std::floor(v + 0.5f); }

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// -1, SDL's first that fits, when no driver has the name.
int DriverIndex(const char* name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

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
  auto drop = [&] {
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    _renderer = nullptr;
    _window = nullptr;
  };
  // One renderer on a window of its own; SDL's reason is kept when either can't be made.
  auto attempt = [&](bool software) {
    if (software) {
      // Without this SDL would still hand the finished frame to OpenGL to show it.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               windowFlags | SDL_WINDOW_HIDDEN);
    if (_window) {
      // Asked for by name, so a failure keeps SDL's own reason rather than "no matching driver".
      _renderer = software ? SDL_CreateRenderer(_window, DriverIndex("software"), SDL_RENDERER_SOFTWARE)
                           : SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!_renderer) {
      if (!_error.empty()) _error += "; ";
      _error += SDL_GetError();
      drop();
    }
    return _renderer != nullptr;
  };

  switch (_choice) {
    case RendererChoice::Software: return attempt(true);
    case RendererChoice::Accelerated: return attempt(false);
    case RendererChoice::Automatic: break;
  }
  if (HasGpuDevice() && attempt(false)) {
    // A CPU rasteriser behind OpenGL costs more than SDL's own software renderer.
    if (!RendererUsesSoftwareGl(_renderer)) return true;
    drop();
  }
  // Where the one can't be had the other still shows the game.
  return attempt(true) || attempt(false);
}

int SdlGraphics::OpenWindow(int width, int height, int depth, int hertz, int /*flags*/) {
  if (_window) return 1;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    _error = "SDL's video is not started";
    return 0;
  }
  if (width <= 0 || height <= 0) {
    _error = "no size";
    return 0;
  }
  const Uint32 windowFlags = depth != 0 ? SDL_WINDOW_FULLSCREEN : 0;
  _error.clear();
  if (!CreateRenderer(width, height, windowFlags)) {
    if (_error.empty()) _error = "no renderer could be made";
    return 0;
  }
  _error.clear();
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
  // Blending an opaque colour gives the colour itself; a plain fill costs a fraction of it.
  SDL_SetRenderDrawBlendMode(_renderer, _alpha == 255 ? SDL_BLENDMODE_NONE : _blend);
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
  TextureStore::Atlas* atlas;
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
  TextureStore::Atlas* tinted = _textures->Tinted(img->id, atlasScaleX, atlasScaleY, *atlas, _red, _green, _blue);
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
  const SDL_Rect whole{0, 0, atlas->cellWidth, atlas->cellHeight};
  const TextureStore::CellShape& shape = atlas->shapes[cell];
  // Stretched by the renderer, filtering reaches into the gutter; drawn without blending, every
  // pixel shows. Either way the cell goes as one copy.
  if (!(unscaled || prepared) || _blend != SDL_BLENDMODE_BLEND) {
    const bool opaque = (unscaled || prepared) && _alpha == 255 && SameRect(shape.core, whole);
    SDL_SetTextureBlendMode(tinted->texture, opaque ? SDL_BLENDMODE_NONE : _blend);
    SDL_RenderCopyF(_renderer, tinted->texture, &src, &dst);
    return;
  }
  // One texel a pixel and blended: fully transparent pixels change nothing, so only the bounds
  // are drawn; at full alpha an opaque core blends to itself and goes as a plain copy, a
  // fraction of the cost. The pixels are those of blending the whole cell.
  auto copy = [&](const SDL_Rect& part, SDL_Texture* texture, SDL_BlendMode mode) {
    if (part.w <= 0 || part.h <= 0) return;
    SDL_SetTextureBlendMode(texture, mode);
    const SDL_Rect from{src.x + part.x, src.y + part.y, part.w, part.h};
    const SDL_FRect to{dst.x + part.x, dst.y + part.y, static_cast<float>(part.w), static_cast<float>(part.h)};
    SDL_RenderCopyF(_renderer, texture, &from, &to);
  };
  const SDL_Rect& b = shape.bounds;
  const SDL_Rect& c = shape.core;
  if (b.w <= 0 || b.h <= 0) return;
  SDL_Texture* texture = tinted->texture;
  // A small core, such as a pip's, saves less than its four extra copies cost.
  if (_alpha != 255 || 2L * c.w * c.h < static_cast<long>(b.w) * b.h) {
    copy(b, texture, SDL_BLENDMODE_BLEND);
    return;
  }
  // Untinted, or tinted ahead: the plain texture takes no colour mod.
  const bool unmodulated = tinted != atlas || (_red & _green & _blue) == 255;
  SDL_Texture* plain = unmodulated ? _textures->Plain(*tinted, *atlas) : nullptr;
  copy(c, plain ? plain : texture, SDL_BLENDMODE_NONE);
  copy({b.x, b.y, b.w, c.y - b.y}, texture, SDL_BLENDMODE_BLEND);
  copy({b.x, c.y + c.h, b.w, b.y + b.h - c.y - c.h}, texture, SDL_BLENDMODE_BLEND);
  copy({b.x, c.y, c.x - b.x, c.h}, texture, SDL_BLENDMODE_BLEND);
  copy({c.x + c.w, c.y, b.x + b.w - c.x - c.w, c.h}, texture, SDL_BLENDMODE_BLEND);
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
  // Shown as soon as it is drawn, then paced: what this pass updated is drawn and shown by the
  // next. Paced even without a window, so a loop that failed to open one still runs at its rate.
  if (_renderer) SDL_RenderPresent(_renderer);
  _pacer.Wait();
  NextInputPass();
}

}  // namespace platform::sdl
