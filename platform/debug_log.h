// Diagnostics lines; a normal run discards them, a test can capture them.
#pragma once

#include <string>

namespace platform {

class IDebugLog {
 public:
  virtual ~IDebugLog() = default;
  virtual void Write(const std::string& line) = 0;
};

// nullptr restores the default, which discards every line.
void SetDebugLog(IDebugLog* log);
IDebugLog& Log();

inline void DebugLog(const std::string& line) { Log().Write(line); }

}  // namespace platform
