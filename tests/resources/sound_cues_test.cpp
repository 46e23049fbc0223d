// The generated sound cues, read back as the WAV files the game loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/wav_bytes.h"

namespace {

const char* const kCues[] = {"place.wav", "blip1.wav", "match1.wav", "match2.wav", "noway.wav", "virus.wav"};

struct Wav {
  int format = 0, channels = 0, rate = 0, bits = 0, byteRate = 0, blockAlign = 0;
  size_t dataBytes = 0;
  std::vector<int16_t> samples;
};

// Walks the RIFF chunks; fails the test on anything but a well-formed WAVE file.
Wav Read(const std::string& name) {
  std::ifstream in(std::string(PIPVANE_GAME_DIR) + "/Resources/Sounds/" + name, std::ios::binary);
  const testwav::Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  EXPECT_GE(b.size(), 44u) << name << " is missing or too short";
  if (b.size() < 44) return wav;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
  EXPECT_EQ(testwav::Get32(b, 4), b.size() - 8);
  for (const testwav::ChunkAt& c : testwav::Chunks(b)) {
    EXPECT_TRUE(c.fits) << "chunk " << c.id << " runs past the end";
    if (!c.fits) break;
    const size_t body = c.at + 8;
    if (c.id == "fmt ") {
      wav.format = testwav::Get16(b, body);
      wav.channels = testwav::Get16(b, body + 2);
      wav.rate = static_cast<int>(testwav::Get32(b, body + 4));
      wav.byteRate = static_cast<int>(testwav::Get32(b, body + 8));
      wav.blockAlign = testwav::Get16(b, body + 12);
      wav.bits = testwav::Get16(b, body + 14);
    } else if (c.id == "data") {
      wav.dataBytes = c.length;
      for (size_t i = 0; i + 1 < c.length; i += 2) wav.samples.push_back(static_cast<int16_t>(testwav::Get16(b, body + i)));
    }
  }
  return wav;
}

TEST(SoundCues, AreShortMono16BitPcmThatStartAndEndInSilence) {
  for (const char* name : kCues) {
    SCOPED_TRACE(name);
    const Wav wav = Read(name);
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_TRUE(wav.rate == 44100 || wav.rate == 22050) << wav.rate;
    // The header agrees with itself and with the data, as the game's WAV check requires.
    EXPECT_EQ(wav.blockAlign, 2);
    EXPECT_EQ(wav.byteRate, wav.rate * 2);
    EXPECT_EQ(wav.dataBytes % 2, 0u);
    ASSERT_GT(wav.rate, 0);
    ASSERT_FALSE(wav.samples.empty());
    const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
    EXPECT_GT(seconds, 0.02);
    EXPECT_LT(seconds, 0.5);

    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Loud enough to hear, quiet enough that a few cues at once don't clip.
    EXPECT_GT(peak, 32768 / 4);
    EXPECT_LT(peak, 32768 * 3 / 4);
    // Fades at both ends: a cue rises from silence and dies away into it, with no step.
    const size_t ms = static_cast<size_t>(wav.rate / 1000);
    for (size_t i = 0; i < ms / 4; ++i) EXPECT_LT(std::abs(wav.samples[i]), peak / 20) << "a click at the start, sample " << i;
    for (size_t i = 0; i < ms; ++i)
      EXPECT_LT(std::abs(wav.samples[wav.samples.size() - 1 - i]), peak / 20) << "a click at the end, " << i << " from it";
  }
}

TEST(SoundCues, DifferFromEachOther) {
  std::vector<Wav> wavs;
  for (const char* name : kCues) wavs.push_back(Read(name));
  for (size_t a = 0; a < wavs.size(); ++a)
    for (size_t b = a + 1; b < wavs.size(); ++b) {
      // Normalised correlation of the overlapping part: near 1 would be the same sound.
      const size_t n = std::min(wavs[a].samples.size(), wavs[b].samples.size());
      double ab = 0, aa = 0, bb = 0;
      for (size_t i = 0; i < n; ++i) {
        const double x = wavs[a].samples[i], y = wavs[b].samples[i];
        ab += x * y;
        aa += x * x;
        bb += y * y;
      }
      EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb + 1), 0.5) << kCues[a] << " sounds like " << kCues[b];
    }
}

}  // namespace
