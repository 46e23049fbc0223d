// The textures of every image, made on demand per scale and, on the software renderer, per tint.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/png/cell_sheet.h"

namespace platform::sdl {

// Textures of every image, made on demand per (image, scale) while a renderer exists; on the
// software renderer also per tint, since its colour-modulated copy never takes SDL's fast blit.
class TextureStore {
 public:
  // Where a cell's pixels show, in the cell's own pixels: `bounds` holds every pixel that is not
  // fully transparent, `core` the largest rectangle of fully opaque ones. Either may be empty.
  struct CellShape {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_Rect core{0, 0, 0, 0};
  };
  struct Atlas {
    SDL_Texture* texture = nullptr;  // null when the cells can't be laid out in one texture
    int columns = 1;
    int cellWidth = 0;
    int cellHeight = 0;
    uint64_t lastUse = 0;
    int width = 0, height = 0;
    bool filtered = false;
    std::vector<CellShape> shapes;  // per cell
    std::vector<uint32_t> pixels;   // kept on the software renderer only, to tint from
    uint32_t tint = 0xFFFFFF;       // the colour the base's pixels were multiplied by
    SDL_Texture* plain = nullptr;   // see Plain; made when first asked for
    bool plainTried = false;
  };

  ~TextureStore() { Detach(); }
  void Attach(SDL_Renderer* renderer);
  // Destroys every texture; the images keep their pixels and get new ones from a new renderer.
  void Detach();
  // The cells of `sheet` at cellWidth x cellHeight each, resampled when that is not their own size.
  Atlas* Find(uint64_t image, const CellSheet& sheet, bool filtered, float scaleX, float scaleY, int cellWidth,
              int cellHeight);
  // `base`, as Find gave it for this image and scale, with every pixel's colour multiplied by
  // red, green, blue as SDL's colour mod does; `base` itself on a renderer that tints as fast
  // as it copies, or when the tint is white.
  Atlas* Tinted(uint64_t image, float scaleX, float scaleY, Atlas& base, Uint8 red, Uint8 green, Uint8 blue);
  // `atlas`, tinted from `base`, in the drawing target's own format, for opaque pixels drawn
  // without blending or modulation: the software renderer then copies rows as they are, where
  // from a texture with alpha it converts every pixel. Null where that gains nothing.
  SDL_Texture* Plain(Atlas& atlas, const Atlas& base);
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
  SDL_Texture* MakeTexture(const std::vector<uint32_t>& pixels, int width, int height, bool filtered,
                           Uint32 format = SDL_PIXELFORMAT_ARGB8888) const;
  static std::vector<uint32_t> Tint(const std::vector<uint32_t>& pixels, uint32_t rgb);
  static void Destroy(Atlas& atlas);
  void Evict(uint64_t image);

  SDL_Renderer* _renderer = nullptr;
  bool _software = false;
  Uint32 _plainFormat = SDL_PIXELFORMAT_UNKNOWN;  // the target's format, when it has no alpha
  int _maxWidth = 0, _maxHeight = 0;  // 0: no limit
  std::map<Key, Atlas> _atlases;
  std::map<TintKey, Atlas> _tints;
  uint64_t _uses = 0;
};

}  // namespace platform::sdl
