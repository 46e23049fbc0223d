// The current sound backend; by default silent.
#include "platform/audio.h"

namespace platform {
namespace {

class Silence final : public IAudio {
 public:
  SoundRef LoadSound(const std::string&, int) override { return nullptr; }
  int PlaySound(const SoundRef&) override { return 0; }
};

Silence gSilence;
IAudio* gAudio = &gSilence;

}  // namespace

void SetAudio(IAudio* audio) { gAudio = audio ? audio : &gSilence; }
IAudio& Audio() { return *gAudio; }

}  // namespace platform
