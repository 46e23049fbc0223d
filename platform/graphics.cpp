// The current drawing layer; by default there is no window and nothing is drawn.
#include "platform/graphics.h"

namespace platform {
namespace {

// Used while no backend is set: every call has no effect, and OpenWindow's 0 reports no window.
class NoGraphics final : public IGraphics {
 public:
  // Images loaded before a real backend is set stay null.
  ImageRef LoadImage(const std::string&, int, int, int, int, int) override { return nullptr; }
  int OpenWindow(int, int, int, int, int) override { return 0; }
  void SetBlend(int) override {}
  void SetColor(int, int, int) override {}
  void SetAlpha(float) override {}
  void SetScale(float, float) override {}
  void DrawRect(float, float, float, float) override {}
  void DrawImage(const ImageRef&, float, float, int) override {}
  void DrawText(const std::string&, float, float) override {}
  void Cls() override {}
  void Flip() override {}
};

NoGraphics gNoGraphics;
IGraphics* gGraphics = &gNoGraphics;

}  // namespace

// Only the pointer is stored, so the backend must outlive its use; nullptr falls back to the
// do-nothing one.
void SetGraphics(IGraphics* graphics) { gGraphics = graphics ? graphics : &gNoGraphics; }
IGraphics& Graphics() { return *gGraphics; }

}  // namespace platform
