// The current system services; by default notices go to stderr and the clock is the steady clock.
#include "platform/system.h"

#include <chrono>
#include <iostream>

namespace platform {
namespace {

class ConsoleSystem final : public ISystem {
 public:
  void SetAppTitle(const std::string& title) override { _title = title; }
  const std::string& AppTitle() const override { return _title; }
  void Notify(const std::string& text) override { std::cerr << _title << ": " << text << '\n'; }
  uint32_t Millisecs() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

 private:
  std::string _title;
};

ConsoleSystem gConsole;
ISystem* gSystem = &gConsole;

}  // namespace

void SetSystem(ISystem* system) { gSystem = system ? system : &gConsole; }
ISystem& System() { return *gSystem; }

}  // namespace platform
