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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/wav_check.h"
#include "tests/platform/test_png.h"

namespace {

using platform::sdl::CheckWav;
using platform::sdl::IsSaneWav;
using platform::sdl::SdlAudio;

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Tag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

constexpr uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;

struct WavForm {
  uint16_t tag = kPcm;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int frames = 2205;       // 0.1 s
  int amplitude = 3000;
  uint32_t dataSizeLie = 0;  // when non-zero, the data chunk's size field says this
  bool extraChunk = false;
  // Fields written as given rather than as the others make them, when set.
  std::optional<uint16_t> blockAlign;
  std::optional<uint32_t> byteRate;
  std::optional<uint32_t> riffSize;
  std::optional<uint16_t> formatLength;  // the format chunk: 16, 18 with an empty extension, 40
  uint16_t subformat = kPcm;              // of an extensible file
  std::optional<uint16_t> validBits;      // of an extensible file; its bits unless set
  std::optional<uint32_t> factFrames;     // a fact chunk before the data
  bool secondFormat = false;              // another format chunk, of 5 channels, after the first
  size_t strayBytes = 0;                  // bytes in the data chunk past its last frame
  bool dropPad = false;                   // the pad byte of an odd data chunk left off
  size_t trailingBytes = 0;               // bytes after the RIFF chunk
};

uint16_t FormatTag(const WavForm& s) { return s.tag == kExtensible ? s.subformat : s.tag; }

// One sample of a sine tone of 440 Hz in the file's encoding.
void PutSample(Bytes& b, const WavForm& s, double v) {
  const auto i16 = static_cast<int16_t>(s.amplitude * v);
  switch (FormatTag(s)) {
    case kFloat: {
      const float f = static_cast<float>(s.amplitude * v / 32768.0);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      Put32(b, u);
      return;
    }
    case kALaw:
    case kMuLaw:  // any byte is a sample; these are not the tone, only sound
      b.push_back(static_cast<uint8_t>(0x80 | ((i16 >> 9) & 0x7F)));
      return;
    default:
      break;
  }
  switch (s.bits) {
    case 8: b.push_back(static_cast<uint8_t>(128 + (i16 >> 8))); return;
    case 24: b.push_back(0); Put16(b, static_cast<uint16_t>(i16)); return;
    case 32: Put16(b, 0); Put16(b, static_cast<uint16_t>(i16)); return;
    default: Put16(b, static_cast<uint16_t>(i16)); return;
  }
}

void PutFormat(Bytes& b, const WavForm& s, uint16_t channels) {
  const uint16_t length = s.formatLength.value_or(s.tag == kExtensible ? 40 : 16);
  const auto align = static_cast<uint16_t>(channels * (s.bits / 8));
  Tag(b, "fmt ");
  Put32(b, length);
  Put16(b, s.tag);
  Put16(b, channels);
  Put32(b, s.rate);
  Put32(b, s.byteRate.value_or(s.rate * s.blockAlign.value_or(align)));
  Put16(b, s.blockAlign.value_or(align));
  Put16(b, s.bits);
  if (length < 18) return;
  Put16(b, static_cast<uint16_t>(length >= 40 ? 22 : 0));
  if (length < 40) return;
  Put16(b, s.validBits.value_or(s.bits));
  Put32(b, channels == 1 ? 0x4 : 0x3);
  Put16(b, s.subformat);
  b.insert(b.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
}

// A sine tone of 440 Hz as a WAV file.
Bytes Wav(const WavForm& s = {}) {
  Bytes data;
  for (int i = 0; i < s.frames; ++i) {
    const double v = std::sin(2 * M_PI * 440 * i / s.rate);
    for (int c = 0; c < s.channels; ++c) PutSample(data, s, v);
  }
  data.insert(data.end(), s.strayBytes, 0);
  Bytes b;
  Tag(b, "RIFF");
  Put32(b, 0);  // filled in below
  Tag(b, "WAVE");
  PutFormat(b, s, s.channels);
  if (s.secondFormat) PutFormat(b, s, 5);
  if (s.extraChunk) {
    Tag(b, "LIST");
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd length, padded
  }
  if (s.factFrames) {
    Tag(b, "fact");
    Put32(b, 4);
    Put32(b, *s.factFrames);
  }
  Tag(b, "data");
  Put32(b, s.dataSizeLie ? s.dataSizeLie : static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
  const uint32_t riff = s.riffSize.value_or(static_cast<uint32_t>(b.size() - 8));
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  if (s.dropPad && (data.size() & 1)) b.pop_back();
  b.insert(b.end(), s.trailingBytes, 0);
  return b;
}

// The classic hostile file: 136 bytes whose data chunk claims nearly 4 GiB.
Bytes LyingWav() {
  WavForm s;
  s.frames = 46;
  s.dataSizeLie = 0xFFFFFF00u;
  auto b = Wav(s);
  b.resize(136, 0);
  return b;
}

// Four kinds that a fuzzing campaign found on Debian 13, where SDL_mixer 2.8 turned each into a
// double free (see sdl_audio.cpp). The first is the campaign's own file: IEEE float, 5 channels
// at 284194 Hz, a block align of 4 where a frame is 20 bytes, 48 bytes of data.
const Bytes kCampaignFloat = {
    0x52, 0x49, 0x46, 0x46, 0x54, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
    0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0x00, 0x22, 0x56, 0x04, 0x00, 0x88, 0x58, 0x01, 0x00,
    0x04, 0x00, 0x20, 0x00, 0x64, 0x61, 0x74, 0x61, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xfa, 0x3c, 0x00, 0x20, 0x78, 0x3d, 0x74, 0x00, 0xa0, 0xb7, 0x3d, 0x00, 0x60, 0xf0,
    0x3d, 0x00, 0xa8, 0x12, 0x3e, 0x00, 0xd0, 0x2a, 0x3e, 0x00, 0x48, 0x40, 0x8e, 0x00, 0xc0, 0x52,
    0x3e, 0x00, 0xe8, 0x61, 0x46, 0x00, 0x88, 0x6d, 0x3e, 0x00, 0x68, 0x75, 0x3e,
};

struct Kind {
  const char* what;
  WavForm form;
};

// The other three campaign kinds, each with headers that agree: a few frames at a high rate
// convert to none at the device's 48 kHz.
std::vector<Kind> CampaignKinds() {
  WavForm pcm8;  // PCM, 8 bits, stereo, 192 kHz, 3 frames
  pcm8.channels = 2, pcm8.bits = 8, pcm8.rate = 192000, pcm8.frames = 3;
  WavForm alaw;  // A-law, stereo, 57 kHz, 1 frame
  alaw.tag = kALaw, alaw.channels = 2, alaw.bits = 8, alaw.rate = 57000, alaw.frames = 1;
  alaw.formatLength = 18;
  WavForm pcm32;  // PCM, 32 bits, 5 channels, 88.2 kHz, a block align of 4, 12 "frames"
  pcm32.channels = 5, pcm32.bits = 32, pcm32.rate = 88200, pcm32.frames = 2, pcm32.strayBytes = 8;
  pcm32.blockAlign = 4, pcm32.byteRate = 88200;
  return {{"PCM 8-bit stereo at 192 kHz, 3 frames", pcm8},
          {"A-law stereo at 57 kHz, 1 frame", alaw},
          {"PCM 32-bit, 5 channels, block align 4", pcm32}};
}

// Every form of sound a cue may take, each a tenth of a second long unless said.
std::vector<Kind> CueKinds() {
  std::vector<Kind> kinds;
  const auto add = [&kinds](const char* what, auto change) {
    WavForm s;
    change(s);
    kinds.push_back({what, s});
  };
  add("mono 16-bit", [](WavForm&) {});
  add("stereo 16-bit", [](WavForm& s) { s.channels = 2; });
  add("an odd chunk before the data", [](WavForm& s) { s.extraChunk = true; });
  add("8-bit", [](WavForm& s) { s.bits = 8; });
  add("8-bit, odd length, its pad left off", [](WavForm& s) { s.bits = 8, s.frames = 2205, s.dropPad = true; });
  add("24-bit stereo", [](WavForm& s) { s.bits = 24, s.channels = 2; });
  add("32-bit", [](WavForm& s) { s.bits = 32; });
  add("float", [](WavForm& s) { s.tag = kFloat, s.bits = 32, s.formatLength = 18; });
  add("float, a 16-byte format", [](WavForm& s) { s.tag = kFloat, s.bits = 32; });
  add("A-law", [](WavForm& s) { s.tag = kALaw, s.bits = 8, s.formatLength = 18; });
  add("mu-law stereo", [](WavForm& s) { s.tag = kMuLaw, s.bits = 8, s.channels = 2, s.formatLength = 18; });
  add("extensible PCM", [](WavForm& s) { s.tag = kExtensible; });
  add("extensible 24 bits in 32", [](WavForm& s) { s.tag = kExtensible, s.bits = 32, s.validBits = 24; });
  add("extensible float stereo", [](WavForm& s) { s.tag = kExtensible, s.subformat = kFloat, s.bits = 32, s.channels = 2; });
  add("a fact chunk that counts the frames", [](WavForm& s) { s.factFrames = 2205; });
  add("bytes after the RIFF chunk", [](WavForm& s) { s.trailingBytes = 7; });
  add("8 kHz", [](WavForm& s) { s.rate = 8000, s.frames = 800; });
  add("44.1 kHz", [](WavForm& s) { s.rate = 44100, s.frames = 4410; });
  add("96 kHz stereo", [](WavForm& s) { s.rate = 96000, s.frames = 9600, s.channels = 2; });
  add("a millisecond at 96 kHz", [](WavForm& s) { s.rate = 96000, s.frames = 96; });
  add("half a minute at 8 kHz", [](WavForm& s) { s.rate = 8000, s.frames = 8000 * 30; });
  return kinds;
}

TEST(WavCheckTest, EveryFormACueMayTakePasses) {
  for (const Kind& k : CueKinds()) {
    const Bytes b = Wav(k.form);
    const auto sound = CheckWav(b.data(), b.size());
    ASSERT_TRUE(sound.has_value()) << k.what;
    EXPECT_EQ(sound->channels, k.form.channels) << k.what;
    EXPECT_EQ(sound->rate, k.form.rate) << k.what;
    EXPECT_EQ(sound->frames, static_cast<uint32_t>(k.form.frames)) << k.what;
  }
}

TEST(WavCheckTest, DamagedOrForeignFilesFail) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  WavForm noChannels;
  noChannels.channels = 0;
  WavForm adpcm;
  adpcm.tag = 2;
  WavForm longOne;
  longOne.rate = 8000;
  longOne.frames = 8000 * 30 + 1;
  Bytes notWave = Wav();
  std::copy_n("AVI ", 4, notWave.begin() + 8);
  Bytes truncated = Wav();
  truncated.resize(truncated.size() - 10);
  Bytes shortFormat = Wav();
  shortFormat[16] = 12;

  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", Bytes(200, 'x')},
      {"RIFF but not WAVE", notWave},
      {"data size beyond the file", LyingWav()},
      {"data cut short", truncated},
      {"format chunk too short", shortFormat},
      {"no channels", Wav(noChannels)},
      {"compressed", Wav(adpcm)},
      {"over half a minute", Wav(longOne)},
  };
  for (const Case& c : cases) EXPECT_FALSE(IsSaneWav(c.bytes.data(), c.bytes.size())) << c.what;
  EXPECT_FALSE(IsSaneWav(nullptr, 100));
}

// Each field that disagrees with the others or with the data, and each form beyond what a cue
// needs, is refused as damage is.
TEST(WavCheckTest, FieldsThatDisagreeOrGoBeyondACueFail) {
  std::vector<Kind> kinds = CampaignKinds();
  const auto add = [&kinds](const char* what, auto change) {
    WavForm s;
    change(s);
    kinds.push_back({what, s});
  };
  add("3 channels", [](WavForm& s) { s.channels = 3; });
  add("5 channels", [](WavForm& s) { s.channels = 5; });
  add("8 channels", [](WavForm& s) { s.channels = 8; });
  add("a rate of 1 Hz", [](WavForm& s) { s.rate = 1, s.frames = 1; });
  add("4 kHz", [](WavForm& s) { s.rate = 4000; });
  add("192 kHz", [](WavForm& s) { s.rate = 192000, s.frames = 19200; });
  add("284 kHz", [](WavForm& s) { s.rate = 284194, s.frames = 28419; });
  add("12-bit PCM", [](WavForm& s) { s.bits = 12; });
  add("64-bit float", [](WavForm& s) { s.tag = kFloat, s.bits = 64; });
  add("16-bit A-law", [](WavForm& s) { s.tag = kALaw, s.bits = 16; });
  add("a block align of 1 for 16-bit mono", [](WavForm& s) { s.blockAlign = 1; });
  add("a block align of 4 for 16-bit mono", [](WavForm& s) { s.blockAlign = 4; });
  add("a byte rate one off", [](WavForm& s) { s.byteRate = 22050 * 2 + 1; });
  add("a byte rate of 0", [](WavForm& s) { s.byteRate = 0; });
  add("a byte left over past the last frame", [](WavForm& s) { s.strayBytes = 1; });
  add("3 bytes left over in stereo 16-bit", [](WavForm& s) { s.channels = 2, s.strayBytes = 3; });
  add("one frame at 44.1 kHz", [](WavForm& s) { s.rate = 44100, s.frames = 1; });
  add("one frame at 96 kHz", [](WavForm& s) { s.rate = 96000, s.frames = 1; });
  add("short of a millisecond at 96 kHz", [](WavForm& s) { s.rate = 96000, s.frames = 95; });
  add("a RIFF size beyond the file", [](WavForm& s) { s.riffSize = 0xfffffff0u; });
  add("a RIFF size of 0", [](WavForm& s) { s.riffSize = 0; });
  add("a RIFF size that ends inside the data", [](WavForm& s) { s.riffSize = 1000; });
  add("a RIFF size two past the file", [](WavForm& s) { s.riffSize = 2 * 2205 + 36 + 2; });
  add("a second format chunk", [](WavForm& s) { s.secondFormat = true; });
  add("a fact chunk of other frames", [](WavForm& s) { s.factFrames = 1; });
  add("a format chunk of 17 bytes", [](WavForm& s) { s.formatLength = 17; });
  add("extensible in a format chunk of 18 bytes", [](WavForm& s) { s.tag = kExtensible, s.formatLength = 18; });
  add("extensible of an unknown subformat", [](WavForm& s) { s.tag = kExtensible, s.subformat = 2; });
  add("extensible A-law", [](WavForm& s) { s.tag = kExtensible, s.subformat = kALaw, s.bits = 8; });
  add("extensible, more valid bits than stored", [](WavForm& s) { s.tag = kExtensible, s.validBits = 24; });
  add("extensible, no valid bits", [](WavForm& s) { s.tag = kExtensible, s.validBits = 0; });
  add("extensible 5 channels", [](WavForm& s) { s.tag = kExtensible, s.channels = 5; });

  EXPECT_FALSE(IsSaneWav(kCampaignFloat.data(), kCampaignFloat.size())) << "the campaign's float file";
  for (const Kind& k : kinds) {
    const Bytes b = Wav(k.form);
    EXPECT_FALSE(IsSaneWav(b.data(), b.size())) << k.what;
  }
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
  WavForm longer;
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

// Every form a cue may take reaches SDL's decoder and comes back as a sound.
TEST_F(DiskAudioTest, EveryFormACueMayTakeLoads) {
  for (const Kind& k : CueKinds()) EXPECT_NE(_audio->LoadSound(File("kind.wav", Wav(k.form)), 0), nullptr) << k.what;
}

// On Debian 13 (SDL 2.32, SDL_mixer 2.8) each of these loaded, converted to nothing, and had its
// buffer freed twice when the sound was dropped: AddressSanitizer stops the test there.
TEST_F(DiskAudioTest, TheFuzzingCampaignsFilesGiveNothing) {
  EXPECT_EQ(_audio->LoadSound(File("campaign.wav", kCampaignFloat), 0), nullptr);
  for (const Kind& k : CampaignKinds()) EXPECT_EQ(_audio->LoadSound(File("kind.wav", Wav(k.form)), 0), nullptr) << k.what;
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
