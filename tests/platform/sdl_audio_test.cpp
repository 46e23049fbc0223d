// Sounds through SDL's disk audio driver, WAV checks, and running without any audio device.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/wav_check.h"
#include "tests/platform/test_png.h"

namespace {

using platform::sdl::IsSaneWav;
using platform::sdl::SdlAudio;

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

struct WavSpec {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int frames = 2205;       // 0.1 s
  int amplitude = 3000;
  uint32_t dataSizeLie = 0;  // when non-zero, the data chunk's size field says this
  bool extraChunk = false;
};

// A sine tone of 440 Hz as a WAV file.
std::vector<uint8_t> Wav(const WavSpec& s = {}) {
  std::vector<uint8_t> data;
  for (int i = 0; i < s.frames; ++i) {
    const auto v = static_cast<int16_t>(s.amplitude * std::sin(2 * M_PI * 440 * i / s.rate));
    for (int c = 0; c < s.channels; ++c) Put16(data, static_cast<uint16_t>(v));
  }
  std::vector<uint8_t> b;
  Tag(b, "RIFF");
  Put32(b, 0);  // filled in below
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put32(b, 16);
  Put16(b, s.tag);
  Put16(b, s.channels);
  Put32(b, s.rate);
  Put32(b, s.rate * s.channels * (s.bits / 8));
  Put16(b, static_cast<uint16_t>(s.channels * (s.bits / 8)));
  Put16(b, s.bits);
  if (s.extraChunk) {
    Tag(b, "LIST");
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd length, padded
  }
  Tag(b, "data");
  Put32(b, s.dataSizeLie ? s.dataSizeLie : static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return b;
}

// The classic hostile file: 136 bytes whose data chunk claims nearly 4 GiB.
std::vector<uint8_t> LyingWav() {
  WavSpec s;
  s.frames = 46;
  s.dataSizeLie = 0xFFFFFF00u;
  auto b = Wav(s);
  b.resize(136, 0);
  return b;
}

TEST(WavCheckTest, OnlyWellFormedPlainSampleFilesPass) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool sane;
  };
  WavSpec stereo;
  stereo.channels = 2;
  WavSpec padded;
  padded.extraChunk = true;
  WavSpec slow;
  slow.rate = 1;
  WavSpec noChannels;
  noChannels.channels = 0;
  WavSpec adpcm;
  adpcm.tag = 2;
  WavSpec longOne;
  longOne.rate = 8000;
  longOne.frames = 8000 * 31;
  std::vector<uint8_t> notWave = Wav();
  std::copy_n("AVI ", 4, notWave.begin() + 8);
  std::vector<uint8_t> truncated = Wav();
  truncated.resize(truncated.size() - 10);
  std::vector<uint8_t> shortFormat = Wav();
  shortFormat[16] = 12;
  std::vector<uint8_t> text(200, 'x');

  const Case cases[] = {
      {"mono 16-bit", Wav(), true},
      {"stereo", Wav(stereo), true},
      {"an odd chunk before the data", Wav(padded), true},
      {"empty", {}, false},
      {"not RIFF", text, false},
      {"RIFF but not WAVE", notWave, false},
      {"data size beyond the file", LyingWav(), false},
      {"data cut short", truncated, false},
      {"format chunk too short", shortFormat, false},
      {"a rate of 1 Hz", Wav(slow), false},
      {"no channels", Wav(noChannels), false},
      {"compressed", Wav(adpcm), false},
      {"over half a minute", Wav(longOne), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSaneWav(c.bytes.data(), c.bytes.size()), c.sane) << c.what;
  EXPECT_FALSE(IsSaneWav(nullptr, 100));
}

// The mixer open on SDL's disk driver, which writes the mixed output to a file.
class DiskAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _output = testpng::TempPath("disk-audio.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", _output.c_str(), 1);
    ASSERT_TRUE(platform::sdl::OpenMixer()) << SDL_GetError();
    _audio = std::make_unique<SdlAudio>(true);
    ASSERT_EQ(Mix_QuerySpec(&_rate, &_format, &_channels), 1);
  }
  void TearDown() override {
    _audio.reset();
    if (SDL_WasInit(SDL_INIT_AUDIO)) platform::sdl::CloseMixer();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    for (const auto& path : _files) std::remove(path.c_str());
    std::remove(_output.c_str());
  }

  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testpng::TempPath(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    _files.push_back(path);
    return path;
  }

  // The disk driver writes in real time: waits, by the output's size and not by the clock, until
  // `seconds` more of sound have reached it (a busy machine only makes this slower).
  void WaitForOutput(double seconds) {
    const auto size = [this] {
      std::error_code error;
      const auto bytes = std::filesystem::file_size(_output, error);
      return error ? std::uintmax_t{0} : bytes;
    };
    const std::uintmax_t wanted = size() + static_cast<std::uintmax_t>(seconds * _rate * _channels * 2);
    for (int waited = 0; size() < wanted && waited < 30000; waited += 10) SDL_Delay(10);
  }

  // Closes the device and reads back what reached it.
  std::vector<int16_t> Output() {
    _audio.reset();
    platform::sdl::CloseMixer();
    std::vector<int16_t> samples;
    if (_format != AUDIO_S16SYS) return samples;
    std::ifstream in(_output, std::ios::binary);
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
  }

  std::unique_ptr<SdlAudio> _audio;
  std::string _output;
  std::vector<std::string> _files;
  int _rate = 0;
  Uint16 _format = 0;
  int _channels = 0;
};

struct Loudness {
  int peak = 0;
  size_t sounding = 0;  // samples that are not silence
};
Loudness Measure(const std::vector<int16_t>& samples) {
  Loudness l;
  for (int16_t s : samples) {
    l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
    if (std::abs(static_cast<int>(s)) > 50) ++l.sounding;
  }
  return l;
}

TEST_F(DiskAudioTest, APlayedCueReachesTheOutput) {
  auto sound = _audio->LoadSound(File("cue.wav", Wav()), 0);
  ASSERT_NE(sound, nullptr) << SDL_GetError();
  EXPECT_GE(_audio->PlaySound(sound), 0);
  WaitForOutput(0.3);
  const Loudness l = Measure(Output());
  ASSERT_EQ(_format, AUDIO_S16SYS);
  EXPECT_GT(l.peak, 2000);
  EXPECT_GT(l.sounding, static_cast<size_t>(_rate * _channels / 20)) << "most of the 0.1 s tone";
}

TEST_F(DiskAudioTest, TwoPlaysOfOneCueOverlap) {
  auto sound = _audio->LoadSound(File("cue.wav", Wav()), 0);
  ASSERT_NE(sound, nullptr);
  const int first = _audio->PlaySound(sound);
  const int second = _audio->PlaySound(sound);
  EXPECT_NE(first, second);
  WaitForOutput(0.3);
  const Loudness two = Measure(Output());
  // One play peaks at the tone's amplitude, 3000 converted to the device's rate.
  EXPECT_GT(two.peak, 4500) << "the two plays sum";
}

TEST_F(DiskAudioTest, EveryChannelBusyMakesMoreInsteadOfDroppingACue) {
  WavSpec longer;
  longer.frames = 22050;
  auto sound = _audio->LoadSound(File("long.wav", Wav(longer)), 0);
  ASSERT_NE(sound, nullptr);
  std::vector<int> channels;
  for (int i = 0; i < 40; ++i) channels.push_back(_audio->PlaySound(sound));
  for (int i = 0; i < 40; ++i) EXPECT_GE(channels[i], 0) << "play " << i;
  EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(DiskAudioTest, MissingOrDamagedFilesGiveNothing) {
  EXPECT_EQ(_audio->LoadSound(testpng::TempPath("missing.wav"), 0), nullptr);
  EXPECT_EQ(_audio->LoadSound(File("empty.wav", {}), 0), nullptr);
  EXPECT_EQ(_audio->LoadSound(File("text.wav", std::vector<uint8_t>(300, 'x')), 0), nullptr);
  EXPECT_EQ(_audio->LoadSound(File("lying.wav", LyingWav()), 0), nullptr);
  EXPECT_EQ(_audio->LoadSound("/tmp", 0), nullptr) << "a folder";
  auto truncated = Wav();
  truncated.resize(truncated.size() - 100);
  EXPECT_EQ(_audio->LoadSound(File("cut.wav", truncated), 0), nullptr);
  EXPECT_EQ(_audio->PlaySound(nullptr), -1);
}

// Real-time, or at the game's own nice level: never a weight that takes the main thread's share
// of a busy CPU (SDL's own choice, as root, is nice -20).
TEST_F(DiskAudioTest, TheMixingThreadDoesNotOutweighTheMainThread) {
  WaitForOutput(0.05);  // it has mixed, so it has set its priority
  const int mainNice = getpriority(PRIO_PROCESS, 0);
  int mixers = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.rfind("SDLAudio", 0) != 0) continue;
    ++mixers;
    const auto tid = static_cast<pid_t>(std::stoi(task.path().filename().string()));
    const int policy = sched_getscheduler(tid);
    if (policy == SCHED_RR || policy == SCHED_FIFO) continue;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    ASSERT_EQ(errno, 0) << name;
    EXPECT_GE(nice, mainNice) << name << " runs at nice " << nice;
  }
  EXPECT_EQ(mixers, 1);
}

TEST(NoAudioDeviceTest, TheGameRunsOnSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(platform::sdl::OpenMixer());
  unsetenv("SDL_AUDIODRIVER");
  SdlAudio audio(false);
  const std::string path = testpng::TempPath("silent.wav");
  const auto bytes = Wav();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  auto sound = audio.LoadSound(path, 0);
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(audio.PlaySound(sound), -1);
  std::remove(path.c_str());
}

}  // namespace
