// The current debug log; by default every line is dropped.
#include "platform/debug_log.h"

namespace platform {
namespace {

class Discard final : public IDebugLog {
 public:
  void Write(const std::string&) override {}
};

Discard gDiscard;
IDebugLog* gLog = &gDiscard;

}  // namespace

void SetDebugLog(IDebugLog* log) { gLog = log ? log : &gDiscard; }
IDebugLog& Log() { return *gLog; }

}  // namespace platform
