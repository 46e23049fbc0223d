// Loading the six sound cues.
#include "model/sounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace {

// Also keeps the flags of every load.
class FlagAudio : public fakes::RecordingAudio {
 public:
  std::vector<int> flags;
  // Keeps the flag, then loads through the recording fake as usual.
  platform::SoundRef LoadSound(const std::string& path, int f) override {
    flags.push_back(f);
    return RecordingAudio::LoadSound(path, f);
  }
};

class SoundsTest : public ::testing::Test {
 protected:
  // The six cues are globals, so each test drops them here; otherwise a sound loaded in one test
  // would still be set in the next.
  void TearDown() override {
    for (auto* cue : {&PlaceSound, &BlipSound, &MatchSound, &ComboSound, &NoWaySound, &VirusSound})
      cue->reset();
  }
};

// Gives the path a fake sound was loaded from, or "(none)" for a null or any other kind of sound.
std::string PathOf(const platform::SoundRef& sound) {
  auto named = std::dynamic_pointer_cast<fakes::NamedSound>(sound);
  return named ? named->path : "(none)";
}

}  // namespace

TEST_F(SoundsTest, LoadsTheSixCuesInOrder) {
  FlagAudio audio;
  fakes::Installed installed{nullptr, &audio, nullptr};
  EXPECT_EQ(SoundFolder, "Resources/Sounds/");
  LoadSounds();
  const std::vector<std::string> expected = {
      "Resources/Sounds/place.wav",  "Resources/Sounds/blip1.wav", "Resources/Sounds/match1.wav",
      "Resources/Sounds/match2.wav", "Resources/Sounds/noway.wav", "Resources/Sounds/virus.wav",
  };
  EXPECT_EQ(audio.loads, expected);
  EXPECT_EQ(audio.flags, std::vector<int>(6, 0));

  const platform::SoundRef* cues[] = {&PlaceSound, &BlipSound,  &MatchSound,
                                      &ComboSound, &NoWaySound, &VirusSound};
  for (size_t i = 0; i < std::size(cues); ++i) EXPECT_EQ(PathOf(*cues[i]), expected[i]) << i;

  platform::PlaySound(ComboSound);
  platform::PlaySound(ComboSound);
  // Plays are recorded by file name alone, without the folder, and two plays of one cue give two
  // entries.
  EXPECT_EQ(audio.plays, (std::vector<std::string>{"match2.wav", "match2.wav"}));
}

TEST_F(SoundsTest, FailedLoadsLeaveSilentCues) {
  LoadSounds();  // the default audio loads nothing
  EXPECT_EQ(PlaceSound, nullptr);
  EXPECT_EQ(VirusSound, nullptr);
  platform::PlaySound(PlaceSound);  // and playing one is harmless
}
