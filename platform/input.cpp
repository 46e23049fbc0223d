// The current input backend; by default nothing is held and nothing is hit.
#include "platform/input.h"

namespace platform {
namespace {

class NoInput final : public IInput {
 public:
  int KeyDown(int) override { return 0; }
  int KeyHits(int) override { return 0; }
  int MouseDown(int) override { return 0; }
  int MouseHits(int) override { return 0; }
  int MouseX() override { return 0; }
  int MouseY() override { return 0; }
  int CloseRequested() override { return 0; }
};

NoInput gNoInput;
IInput* gInput = &gNoInput;

}  // namespace

void SetInput(IInput* input) { gInput = input ? input : &gNoInput; }
IInput& Input() { return *gInput; }

}  // namespace platform
