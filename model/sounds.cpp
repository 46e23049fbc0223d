// The six sound cues, loaded once at start-up.
#include "model/sounds.h"

// Six global cue handles loaded from files under one folder, each with flags 0; until LoadSounds
// runs they are null.
const std::string SoundFolder = "Resources/Sounds/";
platform::SoundRef PlaceSound;
platform::SoundRef BlipSound;
platform::SoundRef MatchSound;
platform::SoundRef ComboSound;
platform::SoundRef NoWaySound;
platform::SoundRef VirusSound;

// Loads through the current backend; under the default silent one every cue stays null.
void LoadSounds() {
  PlaceSound = platform::LoadSound(SoundFolder + "place.wav", 0);
  BlipSound = platform::LoadSound(SoundFolder + "blip1.wav", 0);
  MatchSound = platform::LoadSound(SoundFolder + "match1.wav", 0);
  ComboSound = platform::LoadSound(SoundFolder + "match2.wav", 0);
  NoWaySound = platform::LoadSound(SoundFolder + "noway.wav", 0);
  VirusSound = platform::LoadSound(SoundFolder + "virus.wav", 0);
}
