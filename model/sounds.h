// The six sound cues, loaded once at start-up and held for the whole run.
#pragma once

#include <string>

#include "platform/audio.h"

extern const std::string SoundFolder;
extern platform::SoundRef PlaceSound;
extern platform::SoundRef BlipSound;
extern platform::SoundRef MatchSound;
extern platform::SoundRef ComboSound;
extern platform::SoundRef NoWaySound;
extern platform::SoundRef VirusSound;

// Start-up of the sound-cue unit. No load is tested: a cue that fails stays silent.
void LoadSounds();
