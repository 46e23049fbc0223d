// Application title, the modal notice and the millisecond clock.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class ISystem {
 public:
  virtual ~ISystem() = default;
  // Read when the window opens (its caption) and when a notice is shown.
  virtual void SetAppTitle(const std::string& title) = 0;
  virtual const std::string& AppTitle() const = 0;
  // Modal information box with one OK button, captioned with the title; returns when dismissed.
  virtual void Notify(const std::string& text) = 0;
  virtual uint32_t Millisecs() = 0;
};

// nullptr restores the default: the title is kept, notices go to stderr, the clock is real.
void SetSystem(ISystem* system);
ISystem& System();

inline void SetAppTitle(const std::string& title) { System().SetAppTitle(title); }
inline void Notify(const std::string& text) { System().Notify(text); }
inline uint32_t Millisecs() { return System().Millisecs(); }

}  // namespace platform
