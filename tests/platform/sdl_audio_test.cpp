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
#include "tests/support/wav_bytes.h"

namespace {

using platform::sdl::CheckWav;
using platform::sdl::IsSaneWav;
using platform::sdl::SdlAudio;
using platform::sdl::WavRefusal;
using testwav::Bytes;
using testwav::FindChunk;
using testwav::Form;
using testwav::Kind;
using testwav::kALaw;
using testwav::kExtensible;
using testwav::kFloat;
using testwav::kMuLaw;
using testwav::kPcm;
using testwav::Wav;

// The classic hostile file: 136 bytes whose data chunk claims nearly 4 GiB.
Bytes LyingWav() {
  Form s;
  s.frames = 46;
  s.dataSizeLie = 0xFFFFFF00u;
  auto b = Wav(s);
  b.resize(136, 0);
  return b;
}

std::vector<Kind> CampaignKinds() {
  return {testwav::CampaignPcm8(), testwav::CampaignALaw(), testwav::CampaignPcm32()};
}

// Every form of sound a cue may take, each a tenth of a second long unless said.
std::vector<Kind> CueKinds() {
  std::vector<Kind> kinds;
  const auto add = [&kinds](const char* what, auto change) {
    Form s;
    change(s);
    kinds.push_back({what, s});
  };
  add("mono 16-bit", [](Form&) {});
  add("stereo 16-bit", [](Form& s) { s.channels = 2; });
  add("an odd chunk before the data", [](Form& s) { s.extraChunk = true; });
  add("8-bit", [](Form& s) { s.bits = 8; });
  add("8-bit, odd length, its pad left off", [](Form& s) { s.bits = 8, s.frames = 2205, s.dropPad = true; });
  add("24-bit stereo", [](Form& s) { s.bits = 24, s.channels = 2; });
  add("32-bit", [](Form& s) { s.bits = 32; });
  add("float", [](Form& s) { s.tag = kFloat, s.bits = 32, s.formatLength = 18; });
  add("float, a 16-byte format", [](Form& s) { s.tag = kFloat, s.bits = 32; });
  add("A-law", [](Form& s) { s.tag = kALaw, s.bits = 8, s.formatLength = 18; });
  add("mu-law stereo", [](Form& s) { s.tag = kMuLaw, s.bits = 8, s.channels = 2, s.formatLength = 18; });
  add("extensible PCM", [](Form& s) { s.tag = kExtensible; });
  add("extensible 24 bits in 32", [](Form& s) { s.tag = kExtensible, s.bits = 32, s.validBits = 24; });
  add("extensible float stereo", [](Form& s) { s.tag = kExtensible, s.subformat = kFloat, s.bits = 32, s.channels = 2; });
  add("a fact chunk that counts the frames", [](Form& s) { s.factFrames = 2205; });
  add("bytes after the RIFF chunk", [](Form& s) { s.trailingBytes = 7; });
  add("8 kHz", [](Form& s) { s.rate = 8000, s.frames = 800; });
  add("44.1 kHz", [](Form& s) { s.rate = 44100, s.frames = 4410; });
  add("96 kHz stereo", [](Form& s) { s.rate = 96000, s.frames = 9600, s.channels = 2; });
  add("a millisecond at 96 kHz", [](Form& s) { s.rate = 96000, s.frames = 96; });
  add("half a minute at 8 kHz", [](Form& s) { s.rate = 8000, s.frames = 8000 * 30; });
  return kinds;
}

const char* Name(WavRefusal r) {
  switch (r) {
    case WavRefusal::kNone: return "none";
    case WavRefusal::kNoHeader: return "no header";
    case WavRefusal::kTooLarge: return "too large";
    case WavRefusal::kNotWave: return "not WAVE";
    case WavRefusal::kRiffSize: return "RIFF size";
    case WavRefusal::kChunkSize: return "chunk size";
    case WavRefusal::kSecondFormat: return "second format";
    case WavRefusal::kFormatLength: return "format length";
    case WavRefusal::kFormatExtension: return "format extension";
    case WavRefusal::kExtensibleLength: return "extensible length";
    case WavRefusal::kValidBits: return "valid bits";
    case WavRefusal::kSubformat: return "subformat";
    case WavRefusal::kEncoding: return "encoding";
    case WavRefusal::kChannels: return "channels";
    case WavRefusal::kRate: return "rate";
    case WavRefusal::kBits: return "bits";
    case WavRefusal::kBlockAlign: return "block align";
    case WavRefusal::kByteRate: return "byte rate";
    case WavRefusal::kSecondFact: return "second fact";
    case WavRefusal::kFactLength: return "fact length";
    case WavRefusal::kDataBeforeFormat: return "data before format";
    case WavRefusal::kPartialFrame: return "partial frame";
    case WavRefusal::kFactFrames: return "fact frames";
    case WavRefusal::kTooShort: return "too short";
    case WavRefusal::kTooLong: return "too long";
    case WavRefusal::kNoData: return "no data";
  }
  return "?";
}

struct Refused {
  const char* what;
  Bytes bytes;
  WavRefusal why;
};

void ExpectRefused(const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    const auto check = CheckWav(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(check.sound.has_value()) << c.what;
    EXPECT_EQ(check.refusal, c.why) << c.what << ": refused for " << Name(check.refusal) << ", not " << Name(c.why);
  }
}

// Changes a file's bytes: fields within a chunk are given by their offset in its body.
template <typename Change>
Bytes Edited(Bytes b, Change change) {
  change(b);
  return b;
}
size_t FormatField(const Bytes& b, size_t offset) { return FindChunk(b, "fmt ") + 8 + offset; }

TEST(WavCheckTest, EveryFormACueMayTakePasses) {
  for (const Kind& k : CueKinds()) {
    const Bytes b = Wav(k.form);
    const auto check = CheckWav(b.data(), b.size());
    ASSERT_TRUE(check.sound.has_value()) << k.what << ": " << Name(check.refusal);
    EXPECT_EQ(check.refusal, WavRefusal::kNone) << k.what;
    EXPECT_EQ(check.sound->channels, k.form.channels) << k.what;
    EXPECT_EQ(check.sound->rate, k.form.rate) << k.what;
    EXPECT_EQ(check.sound->frames, static_cast<uint32_t>(k.form.frames)) << k.what;
  }
}

// Each rule of the check, with a file that every other rule passes: take the rule away and the
// check takes the file. Three rules keep the check itself from harm instead: without them it
// reads past the end of the header (a file too short for one), or divides by a block align of 0
// (no channels, or no format before the data). Each case is a good file with one thing changed.
TEST(WavCheckTest, EachRuleRefusesAFileThatPassesEveryOther) {
  const Bytes good = Wav();
  const auto form = [](auto change) {
    Form s;
    change(s);
    return Wav(s);
  };
  Form pcm;
  const Bytes samples = testwav::Samples(pcm);
  Bytes count;
  testwav::Add32(count, 2205);
  // A format chunk cut to its first 12 bytes, its block align and bits left to the chunk after
  // it, whose id spells them: read as if whole, the format and the walk both work out.
  Bytes shortFormat = testwav::FormatChunk(pcm, 1, 22050);
  shortFormat.resize(8 + 12);
  testwav::Set32(shortFormat, 4, 12);
  Bytes spelled = {0x02, 0x00, 0x10, 0x00, 0, 0, 0, 0};  // block align 2, 16 bits; an empty chunk

  const std::vector<Refused> cases = {
      {"the first 11 bytes of a good file", Bytes(good.begin(), good.begin() + 11), WavRefusal::kNoHeader},
      {"a good file, padded past the size limit",
       form([](Form& s) { s.trailingBytes = platform::sdl::kMaxWavBytes + 1 - Wav().size(); }), WavRefusal::kTooLarge},
      {"RIFX for RIFF", Edited(good, [](Bytes& b) { b[3] = 'X'; }), WavRefusal::kNotWave},
      {"AVI for WAVE", Edited(good, [](Bytes& b) { std::copy_n("AVI ", 4, b.begin() + 8); }), WavRefusal::kNotWave},
      {"a RIFF size two past the file", form([](Form& s) { s.riffSize = 2 * 2205 + 36 + 2; }), WavRefusal::kRiffSize},
      {"a RIFF size of 0xFFFFFFFF (a pipe's)", form([](Form& s) { s.riffSize = 0xFFFFFFFFu; }), WavRefusal::kRiffSize},
      {"a RIFF size that wraps a 32-bit sum", form([](Form& s) { s.riffSize = 0xFFFFFFF8u; }), WavRefusal::kRiffSize},
      {"a data chunk a frame longer than the file",
       Edited(good, [](Bytes& b) { testwav::Set32(b, FindChunk(b, "data") + 4, 2 * 2205 + 2); }),
       WavRefusal::kChunkSize},
      {"a second format, the same at half the rate", form([](Form& s) { s.secondFormatChannels = 1, s.secondFormatRate = 11025; }),
       WavRefusal::kSecondFormat},
      {"a format of 12 bytes, the next chunk's id as its last 4",
       testwav::Riff({shortFormat, spelled, testwav::Chunk("data", samples)}), WavRefusal::kFormatLength},
      {"a format of 17 bytes", form([](Form& s) { s.formatLength = 17; }), WavRefusal::kFormatExtension},
      {"an 18-byte format whose extension size overruns it", form([](Form& s) { s.formatLength = 18, s.extensionSize = 2; }),
       WavRefusal::kFormatExtension},
      {"extensible in 40 bytes with an extension size of 0",
       form([](Form& s) { s.tag = kExtensible, s.extensionSize = 0; }), WavRefusal::kExtensibleLength},
      {"extensible, no valid bits", form([](Form& s) { s.tag = kExtensible, s.validBits = 0; }), WavRefusal::kValidBits},
      {"extensible, more valid bits than stored", form([](Form& s) { s.tag = kExtensible, s.validBits = 24; }),
       WavRefusal::kValidBits},
      {"extensible, a subformat GUID one byte off",
       Edited(form([](Form& s) { s.tag = kExtensible; }), [](Bytes& b) { b[FormatField(b, 39)] ^= 1; }),
       WavRefusal::kSubformat},
      {"extensible, a subformat code past 16 bits",
       Edited(form([](Form& s) { s.tag = kExtensible; }), [](Bytes& b) { b[FormatField(b, 26)] = 1; }),
       WavRefusal::kSubformat},
      {"extensible A-law", form([](Form& s) { s.tag = kExtensible, s.subformat = kALaw, s.bits = 8; }), WavRefusal::kSubformat},
      {"the code of ADPCM over 16-bit PCM", form([](Form& s) { s.tag = 2; }), WavRefusal::kEncoding},
      {"no channels", form([](Form& s) { s.channels = 0; }), WavRefusal::kChannels},
      {"3 channels", form([](Form& s) { s.channels = 3; }), WavRefusal::kChannels},
      {"7999 Hz", form([](Form& s) { s.rate = 7999, s.frames = 800; }), WavRefusal::kRate},
      {"96001 Hz", form([](Form& s) { s.rate = 96001, s.frames = 9601; }), WavRefusal::kRate},
      {"12-bit PCM", form([](Form& s) { s.bits = 12; }), WavRefusal::kBits},
      {"64-bit float", form([](Form& s) { s.tag = kFloat, s.bits = 64, s.frames = 2206; }), WavRefusal::kBits},
      {"16-bit A-law", form([](Form& s) { s.tag = kALaw, s.bits = 16, s.frames = 2206; }), WavRefusal::kBits},
      {"a block align of 1 for 16-bit mono", form([](Form& s) { s.blockAlign = 1; }), WavRefusal::kBlockAlign},
      {"a block align of 4 for 16-bit mono", form([](Form& s) { s.blockAlign = 4, s.frames = 2206; }), WavRefusal::kBlockAlign},
      {"a byte rate one off", form([](Form& s) { s.byteRate = 22050 * 2 + 1; }), WavRefusal::kByteRate},
      {"a second fact chunk, counting the frames too",
       Edited(form([](Form& s) { s.factFrames = 2205; }), [&count](Bytes& b) { testwav::InsertChunk(b, "data", testwav::Chunk("fact", count)); }),
       WavRefusal::kSecondFact},
      {"a fact chunk of 3 bytes, its pad making the count",
       Edited(good, [&count](Bytes& b) { testwav::InsertChunk(b, "data", testwav::Chunk("fact", Bytes(count.begin(), count.begin() + 3))); }),
       WavRefusal::kFactLength},
      {"the data before the format", testwav::Riff({testwav::Chunk("data", samples), testwav::FormatChunk(pcm, 1, 22050)}),
       WavRefusal::kDataBeforeFormat},
      {"a byte left over past the last frame", form([](Form& s) { s.strayBytes = 1; }), WavRefusal::kPartialFrame},
      {"a fact chunk of other frames", form([](Form& s) { s.factFrames = 1; }), WavRefusal::kFactFrames},
      {"short of a millisecond at 96 kHz", form([](Form& s) { s.rate = 96000, s.frames = 95; }), WavRefusal::kTooShort},
      {"half a minute and a frame at 8 kHz", form([](Form& s) { s.rate = 8000, s.frames = 8000 * 30 + 1; }), WavRefusal::kTooLong},
      {"2^32 / 1000 frames and more at 8 kHz, where a 32-bit product would wrap to a few",
       form([](Form& s) { s.rate = 8000, s.bits = 8, s.frames = 4294968; }), WavRefusal::kTooLong},
      {"a format and no data", testwav::Riff({testwav::FormatChunk(pcm, 1, 22050)}), WavRefusal::kNoData},
  };
  ExpectRefused(cases);
}

TEST(WavCheckTest, DamagedOrForeignFilesFail) {
  Form noChannels;
  noChannels.channels = 0;
  Form adpcm;
  adpcm.tag = 2;
  Form longOne;
  longOne.rate = 8000;
  longOne.frames = 8000 * 30 + 1;
  Bytes notWave = Wav();
  std::copy_n("AVI ", 4, notWave.begin() + 8);
  Bytes truncated = Wav();
  truncated.resize(truncated.size() - 10);
  Bytes shortFormat = Wav();
  shortFormat[16] = 12;

  ExpectRefused({
      {"empty", {}, WavRefusal::kNoHeader},
      {"not RIFF", Bytes(200, 'x'), WavRefusal::kNotWave},
      {"RIFF but not WAVE", notWave, WavRefusal::kNotWave},
      {"data size beyond the file", LyingWav(), WavRefusal::kChunkSize},
      {"data cut short", truncated, WavRefusal::kRiffSize},
      {"format chunk too short", shortFormat, WavRefusal::kFormatLength},
      {"no channels", Wav(noChannels), WavRefusal::kChannels},
      {"compressed", Wav(adpcm), WavRefusal::kEncoding},
      {"over half a minute", Wav(longOne), WavRefusal::kTooLong},
  });
  EXPECT_FALSE(IsSaneWav(nullptr, 100));
  EXPECT_EQ(CheckWav(nullptr, 100).refusal, WavRefusal::kNoHeader);
}

// Each field that disagrees with the others or with the data, and each form beyond what a cue
// needs, is refused as damage is.
TEST(WavCheckTest, FieldsThatDisagreeOrGoBeyondACueFail) {
  std::vector<Refused> cases;
  for (const Kind& k : CampaignKinds()) cases.push_back({k.what, Wav(k.form), WavRefusal::kNone});
  cases[0].why = WavRefusal::kRate;
  cases[1].why = WavRefusal::kTooShort;
  cases[2].why = WavRefusal::kChannels;
  const auto add = [&cases](const char* what, WavRefusal why, auto change) {
    Form s;
    change(s);
    cases.push_back({what, Wav(s), why});
  };
  add("3 channels", WavRefusal::kChannels, [](Form& s) { s.channels = 3; });
  add("5 channels", WavRefusal::kChannels, [](Form& s) { s.channels = 5; });
  add("8 channels", WavRefusal::kChannels, [](Form& s) { s.channels = 8; });
  add("a rate of 1 Hz", WavRefusal::kRate, [](Form& s) { s.rate = 1, s.frames = 1; });
  add("4 kHz", WavRefusal::kRate, [](Form& s) { s.rate = 4000; });
  add("192 kHz", WavRefusal::kRate, [](Form& s) { s.rate = 192000, s.frames = 19200; });
  add("284 kHz", WavRefusal::kRate, [](Form& s) { s.rate = 284194, s.frames = 28419; });
  add("12-bit PCM", WavRefusal::kBits, [](Form& s) { s.bits = 12; });
  add("64-bit float", WavRefusal::kBits, [](Form& s) { s.tag = kFloat, s.bits = 64; });
  add("16-bit A-law", WavRefusal::kBits, [](Form& s) { s.tag = kALaw, s.bits = 16; });
  add("a block align of 1 for 16-bit mono", WavRefusal::kBlockAlign, [](Form& s) { s.blockAlign = 1; });
  add("a block align of 4 for 16-bit mono", WavRefusal::kBlockAlign, [](Form& s) { s.blockAlign = 4; });
  add("a byte rate one off", WavRefusal::kByteRate, [](Form& s) { s.byteRate = 22050 * 2 + 1; });
  add("a byte rate of 0", WavRefusal::kByteRate, [](Form& s) { s.byteRate = 0; });
  add("a byte left over past the last frame", WavRefusal::kPartialFrame, [](Form& s) { s.strayBytes = 1; });
  add("3 bytes left over in stereo 16-bit", WavRefusal::kPartialFrame, [](Form& s) { s.channels = 2, s.strayBytes = 3; });
  add("one frame at 44.1 kHz", WavRefusal::kTooShort, [](Form& s) { s.rate = 44100, s.frames = 1; });
  add("one frame at 96 kHz", WavRefusal::kTooShort, [](Form& s) { s.rate = 96000, s.frames = 1; });
  add("short of a millisecond at 96 kHz", WavRefusal::kTooShort, [](Form& s) { s.rate = 96000, s.frames = 95; });
  add("a RIFF size beyond the file", WavRefusal::kRiffSize, [](Form& s) { s.riffSize = 0xfffffff0u; });
  add("a RIFF size of 0", WavRefusal::kNoData, [](Form& s) { s.riffSize = 0; });
  add("a RIFF size that ends inside the data", WavRefusal::kChunkSize, [](Form& s) { s.riffSize = 1000; });
  add("a RIFF size two past the file", WavRefusal::kRiffSize, [](Form& s) { s.riffSize = 2 * 2205 + 36 + 2; });
  add("a second format chunk", WavRefusal::kSecondFormat, [](Form& s) { s.secondFormatChannels = 5; });
  add("a fact chunk of other frames", WavRefusal::kFactFrames, [](Form& s) { s.factFrames = 1; });
  add("a format chunk of 17 bytes", WavRefusal::kFormatExtension, [](Form& s) { s.formatLength = 17; });
  add("extensible in a format chunk of 18 bytes", WavRefusal::kExtensibleLength,
      [](Form& s) { s.tag = kExtensible, s.formatLength = 18; });
  add("extensible of an unknown subformat", WavRefusal::kSubformat, [](Form& s) { s.tag = kExtensible, s.subformat = 2; });
  add("extensible A-law", WavRefusal::kSubformat, [](Form& s) { s.tag = kExtensible, s.subformat = kALaw, s.bits = 8; });
  add("extensible, more valid bits than stored", WavRefusal::kValidBits, [](Form& s) { s.tag = kExtensible, s.validBits = 24; });
  add("extensible, no valid bits", WavRefusal::kValidBits, [](Form& s) { s.tag = kExtensible, s.validBits = 0; });
  add("extensible 5 channels", WavRefusal::kChannels, [](Form& s) { s.tag = kExtensible, s.channels = 5; });

  const Bytes campaign = testwav::CampaignFloat();
  EXPECT_FALSE(IsSaneWav(campaign.data(), campaign.size())) << "the campaign's float file";
  cases.push_back({"the campaign's float file", campaign, WavRefusal::kChannels});
  ExpectRefused(cases);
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
  Form longer;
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

// Every form a cue may take reaches SDL's decoder and comes back as a sound of its length at
// the device's rate.
TEST_F(DiskAudioTest, EveryFormACueMayTakeLoads) {
  for (const Kind& k : CueKinds()) {
    auto sound = _audio->LoadSound(File("kind.wav", Wav(k.form)), 0);
    ASSERT_NE(sound, nullptr) << k.what;
    // SDL rounds at the ends of a conversion; a frame or two, or a hundredth, is rounding.
    const double frames = static_cast<double>(k.form.frames) * _rate / k.form.rate;
    const uint32_t bytes = SdlAudio::ConvertedBytes(sound), frameBytes = static_cast<uint32_t>(_channels * 2);
    EXPECT_EQ(bytes % frameBytes, 0u) << k.what;
    EXPECT_NEAR(bytes / frameBytes, frames, std::max(2.0, frames / 100)) << k.what;
  }
}

// The count of opens is what the mixer gives for its state: opened twice, it is open.
TEST_F(DiskAudioTest, AMixerOpenedTwiceStillLoads) {
  ASSERT_TRUE(platform::sdl::OpenMixer());
  ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 2);
  auto sound = _audio->LoadSound(File("cue.wav", Wav()), 0);
  EXPECT_NE(sound, nullptr);
  EXPECT_GT(SdlAudio::ConvertedBytes(sound), 0u);
  sound.reset();
  Mix_CloseAudio();
}

// On Debian 13 (SDL 2.32, SDL_mixer 2.8) each of these loaded, converted to nothing, and had its
// buffer freed twice when the sound was dropped: AddressSanitizer stops the test there.
TEST_F(DiskAudioTest, TheFuzzingCampaignsFilesGiveNothing) {
  EXPECT_EQ(_audio->LoadSound(File("campaign.wav", testwav::CampaignFloat()), 0), nullptr);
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

// The loader's own rule, which only a device slower than 2 kHz meets: a sound must come to a
// few frames at the device's rate, with room for rounding. SDL's dummy driver opens at any rate.
TEST(SlowDeviceTest, OnlySoundsThatComeToFramesAtTheDevicesRateLoad) {
  struct Case {
    int deviceRate;
    uint32_t rate;
    int frames;
    bool loads;
  };
  const Case cases[] = {
      {500, 96000, 96, false},  // half a frame at the device: SDL makes it none
      {1500, 96000, 96, false},  // a frame and a half, short of the two asked for
      {2000, 96000, 96, true},
      {500, 8000, 31, false},
      {500, 8000, 32, true},
  };
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const Case& c : cases) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudioDevice(c.deviceRate, AUDIO_S16SYS, 2, 64, nullptr, 0), 0) << SDL_GetError();
    int deviceRate = 0;
    ASSERT_EQ(Mix_QuerySpec(&deviceRate, nullptr, nullptr), 1);
    ASSERT_EQ(deviceRate, c.deviceRate);
    Form s;
    s.rate = c.rate, s.frames = c.frames;
    const Bytes b = Wav(s);
    EXPECT_TRUE(IsSaneWav(b.data(), b.size())) << c.frames << " frames at " << c.rate << " Hz";
    SdlAudio audio(true);
    auto sound = audio.LoadSoundFromMemory(b.data(), b.size());
    EXPECT_EQ(sound != nullptr, c.loads) << c.frames << " frames at " << c.rate << " Hz, a device at " << c.deviceRate;
    if (sound) {
      EXPECT_GT(SdlAudio::ConvertedBytes(sound), 0u);
    }
    sound.reset();
    platform::sdl::CloseMixer();
  }
  unsetenv("SDL_AUDIODRIVER");
}

// A closed mixer gives nothing to load into. Three things refuse it (the open count, the rate
// rule with no rate, and SDL_mixer itself), so no one of them can be seen to alone.
TEST(ClosedMixerTest, LoadsNothing) {
  ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  SdlAudio audio(true);
  const Bytes b = Wav();
  EXPECT_EQ(audio.LoadSoundFromMemory(b.data(), b.size()), nullptr);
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
