// The window's 2D drawing layer: state that persists until set again, rectangles, image cells, text.
#pragma once

#include <memory>
#include <string>

namespace platform {

constexpr int IMAGE_MASKED = 1;    // exact black is transparent where the image has no alpha of its own
constexpr int IMAGE_FILTERED = 2;  // smoothed when drawn scaled
constexpr int IMAGE_DEFAULT_FLAGS = IMAGE_MASKED | IMAGE_FILTERED;

constexpr int BLEND_ALPHA = 1;

// Glyphs of the built-in font.
constexpr int FONT_WIDTH = 8;
constexpr int FONT_HEIGHT = 16;

class Image {
 public:
  virtual ~Image() = default;
  virtual int CellWidth() const = 0;
  virtual int CellHeight() const = 0;
  virtual int CellCount() const = 0;
};

using ImageRef = std::shared_ptr<Image>;

// Defaults when the window opens: colour white, alpha 1, scale 1 x 1, clear colour black.
// Positions are never scaled; the scale grows what is drawn about its top-left corner.
class IGraphics {
 public:
  virtual ~IGraphics() = default;
  // Works before the window exists. Gives nothing when the file can't be read or
  // decoded or holds fewer than first + count cells.
  virtual ImageRef LoadImage(const std::string& path, int cellWidth, int cellHeight, int first,
                             int count, int flags) = 0;
  // depth 0 is windowed. Returns 1 when the window is open.
  virtual int OpenWindow(int width, int height, int depth, int hertz, int flags) = 0;
  // Why the last OpenWindow gave 0, in the backend's words; empty when it opened.
  virtual std::string WindowError() const { return {}; }
  virtual void SetBlend(int mode) = 0;
  virtual void SetColor(int red, int green, int blue) = 0;
  // Below 0 acts as 0, above 1 as 1.
  virtual void SetAlpha(float alpha) = 0;
  virtual void SetScale(float x, float y) = 0;
  virtual void DrawRect(float x, float y, float width, float height) = 0;
  // A null image or a cell outside it draws nothing.
  virtual void DrawImage(const ImageRef& image, float x, float y, int cell) = 0;
  virtual void DrawText(const std::string& text, float x, float y) = 0;
  virtual void Cls() = 0;
  // Shows the back buffer at once, then waits until the next frame is due.
  virtual void Flip() = 0;
};

// nullptr restores the default, which draws nothing and loads nothing.
void SetGraphics(IGraphics* graphics);
IGraphics& Graphics();

inline ImageRef LoadImage(const std::string& path, int cellWidth, int cellHeight, int first,
                          int count, int flags = IMAGE_DEFAULT_FLAGS) {
  return Graphics().LoadImage(path, cellWidth, cellHeight, first, count, flags);
}
inline int OpenWindow(int width, int height, int depth, int hertz, int flags) {
  return Graphics().OpenWindow(width, height, depth, hertz, flags);
}
inline std::string WindowError() { return Graphics().WindowError(); }
inline void SetBlend(int mode) { Graphics().SetBlend(mode); }
inline void SetColor(int red, int green, int blue) { Graphics().SetColor(red, green, blue); }
inline void SetAlpha(float alpha) { Graphics().SetAlpha(alpha); }
inline void SetScale(float x, float y) { Graphics().SetScale(x, y); }
inline void DrawRect(float x, float y, float width, float height) {
  Graphics().DrawRect(x, y, width, height);
}
inline void DrawImage(const ImageRef& image, float x, float y, int cell) {
  Graphics().DrawImage(image, x, y, cell);
}
inline void DrawText(const std::string& text, float x, float y) { Graphics().DrawText(text, x, y); }
inline void Cls() { Graphics().Cls(); }
inline void Flip() { Graphics().Flip(); }

}  // namespace platform
