// The window and its 2D drawing layer over SDL's renderer.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/png/cell_sheet.h"
#include "platform/sdl/frame_pacer.h"

namespace platform::sdl {

class TextureStore;

enum class RendererChoice {
  // The GPU's renderer where there is a real one, else SDL's software renderer; where the one
  // can't be made, the other, even on a CPU rasteriser.
  Automatic,
  Software,     // SDL's software renderer drawing straight into the window
  Accelerated,  // SDL's first accelerated renderer, whatever rasterises it
};

// Images load before the window exists: their pixels are kept and each is turned into textures
// the first time it is drawn. A scaled image is drawn from a copy resampled once on the CPU to
// its size on screen, kept per scale, so the software renderer only ever copies it unscaled.
class SdlGraphics final : public IGraphics {
 public:
  explicit SdlGraphics(RendererChoice choice = RendererChoice::Automatic);
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  ImageRef LoadImage(const std::string& path, int cellWidth, int cellHeight, int first, int count,
                     int flags) override;
  // Takes the window's caption from the application title. Needs SDL's video subsystem.
  int OpenWindow(int width, int height, int depth, int hertz, int flags) override;
  void SetBlend(int mode) override;
  void SetColor(int red, int green, int blue) override;
  void SetAlpha(float alpha) override;
  void SetScale(float x, float y) override;
  void DrawRect(float x, float y, float width, float height) override;
  void DrawImage(const ImageRef& image, float x, float y, int cell) override;
  void DrawText(const std::string& text, float x, float y) override;
  void Cls() override;
  void Flip() override;

  // An image made from cells already decoded, as LoadImage makes one from a file.
  ImageRef MakeImage(std::unique_ptr<CellSheet> sheet, int flags);

  SDL_Window* Window() const { return _window; }
  SDL_Renderer* Renderer() const { return _renderer; }
  // The renderer's name as SDL gives it ("software", "opengl", ...), empty before the window.
  std::string RendererName() const;
  std::string WindowError() const override { return _error; }

 private:
  bool CreateRenderer(int width, int height, Uint32 windowFlags);
  void MakeFont();

  RendererChoice _choice;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::shared_ptr<TextureStore> _textures;
  SDL_Texture* _font = nullptr;
  std::array<bool, 256> _blankGlyph{};
  FramePacer _pacer{60};
  std::string _error;

  Uint8 _red = 255, _green = 255, _blue = 255, _alpha = 255;
  float _scaleX = 1, _scaleY = 1;
  SDL_BlendMode _blend = SDL_BLENDMODE_BLEND;
};

// True when an OpenGL renderer string names a CPU rasteriser (llvmpipe, softpipe, swrast, ...).
bool IsSoftwareGl(const char* glRenderer);
// True when the machine has a GPU device node that a hardware renderer could use.
bool HasGpuDevice();

}  // namespace platform::sdl
