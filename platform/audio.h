// One-shot sounds: load a WAV, play it from the start on a channel of its own.
#pragma once

#include <memory>
#include <string>

namespace platform {

class Sound {
 public:
  virtual ~Sound() = default;
};

using SoundRef = std::shared_ptr<Sound>;

class IAudio {
 public:
  virtual ~IAudio() = default;
  // Gives nothing when the file is missing or not a sound.
  virtual SoundRef LoadSound(const std::string& path, int flags) = 0;
  // Overlaps whatever is already sounding, the same sound included. A null sound plays nothing.
  // Returns the channel, which callers are free to drop.
  virtual int PlaySound(const SoundRef& sound) = 0;
};

// nullptr restores the default, which is silent and loads nothing.
void SetAudio(IAudio* audio);
IAudio& Audio();

inline SoundRef LoadSound(const std::string& path, int flags) { return Audio().LoadSound(path, flags); }
inline int PlaySound(const SoundRef& sound) { return Audio().PlaySound(sound); }

}  // namespace platform
