// Synthesises the game's six sound cues as 16-bit mono WAV files.
//
// Usage: make_sounds <folder/>   (the folder must exist; file names are appended as they stand)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
// About -6 dBFS, so that several cues sounding at once stay clear of clipping.
constexpr double kPeak = 0.5;
constexpr double kFadeIn = 0.003;
constexpr double kFadeOut = 0.020;

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate)); }

double Time(size_t i) { return static_cast<double>(i) / kRate; }

// A struck partial: a sine that rises over a couple of milliseconds, so that a note entering
// mid-cue does not click, and then falls away exponentially.
void AddPartial(Samples& out, double start, double frequency, double level, double decay) {
  constexpr double kAttack = 0.002;
  double phase = 0;
  for (size_t i = static_cast<size_t>(start * kRate); i < out.size(); ++i) {
    const double t = Time(i) - start;
    const double rise = t < kAttack ? 0.5 - 0.5 * std::cos(kPi * t / kAttack) : 1.0;
    out[i] += level * rise * std::exp(-t / decay) * std::sin(phase);
    phase += 2 * kPi * frequency / kRate;
  }
}

// A fixed-seed generator, so that every build writes the same files.
class Noise {
 public:
  double Next() {
    _state = _state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(_state >> 11) / static_cast<double>(1ull << 53) * 2 - 1;
  }

 private:
  uint64_t _state = 0x9e3779b97f4a7c15ull;
};

// Fades both ends so that no cue starts or stops with a click, then scales to the common peak.
void Finish(Samples& s) {
  const size_t in = static_cast<size_t>(kFadeIn * kRate), out = static_cast<size_t>(kFadeOut * kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double gain = 1;
    if (i < in) gain = 0.5 - 0.5 * std::cos(kPi * i / in);
    const size_t left = s.size() - 1 - i;
    if (left < out) gain *= 0.5 - 0.5 * std::cos(kPi * left / out);
    s[i] *= gain;
  }
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (double& v : s) v *= kPeak / peak;
}

// A soft knock: a low, quickly damped body with a muffled tap on top.
Samples Place() {
  Samples s = Silence(0.16);
  double phase = 0;
  Noise noise;
  double muffled = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    const double f = 180 * (1 + 0.25 * std::exp(-t / 0.015));  // the pitch drops as the knock settles
    phase += 2 * kPi * f / kRate;
    s[i] = std::exp(-t / 0.035) * (std::sin(phase) + 0.35 * std::sin(2.03 * phase));
    muffled += 0.12 * (noise.Next() - muffled);
    s[i] += 0.9 * std::exp(-t / 0.006) * muffled;
  }
  AddPartial(s, 0, 610, 0.18, 0.012);
  return s;
}

// A tick: a short, high click of a tone.
Samples Blip() {
  Samples s = Silence(0.05);
  AddPartial(s, 0, 1750, 1.0, 0.010);
  AddPartial(s, 0, 3500, 0.25, 0.005);
  return s;
}

// A bell note: a fundamental with a few partials; the inharmonic one gives the metal.
void AddBell(Samples& s, double start, double frequency, double level, double decay, bool rich) {
  AddPartial(s, start, frequency, level, decay);
  AddPartial(s, start, frequency * 2.0, level * 0.35, decay * 0.6);
  AddPartial(s, start, frequency * 2.76, level * 0.12, decay * 0.3);
  if (rich) {
    AddPartial(s, start, frequency * 1.003, level * 0.5, decay);  // a slow beat that shimmers
    AddPartial(s, start, frequency * 3.0, level * 0.15, decay * 0.4);
    AddPartial(s, start, frequency * 5.4, level * 0.06, decay * 0.2);
  }
}

// A bright chime: two rising notes, a fifth apart.
Samples Match() {
  Samples s = Silence(0.42);
  AddBell(s, 0.0, 880.0, 1.0, 0.12, false);
  AddBell(s, 0.06, 1318.5, 0.9, 0.14, false);
  return s;
}

// The chain's chime: higher, three notes of a major chord, with more partials.
Samples Combo() {
  Samples s = Silence(0.46);
  AddBell(s, 0.0, 1108.7, 0.8, 0.11, true);
  AddBell(s, 0.045, 1318.5, 0.8, 0.12, true);
  AddBell(s, 0.09, 1760.0, 1.0, 0.15, true);
  return s;
}

// A low buzz: two slightly detuned, band-limited saw waves sliding down.
Samples NoWay() {
  Samples s = Silence(0.24);
  double phaseA = 0, phaseB = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    const double f = 118 - 30 * t;
    phaseA += 2 * kPi * f / kRate;
    phaseB += 2 * kPi * f * 1.06 / kRate;
    double v = 0;
    for (int k = 1; k <= 24; ++k) v += (std::sin(k * phaseA) + 0.7 * std::sin(k * phaseB)) / k * (k % 2 ? 1.0 : 0.6);
    const double swell = std::min(1.0, t / 0.015) * (t < 0.18 ? 1.0 : std::exp(-(t - 0.18) / 0.03));
    s[i] = v * swell;
  }
  return s;
}

// A wobbling tone: a falling note with a fast vibrato and tremolo, slightly sickly.
Samples Virus() {
  Samples s = Silence(0.40);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    const double wobble = std::sin(2 * kPi * 11 * t);
    const double f = (420 - 200 * t) * (1 + 0.06 * wobble);
    phase += 2 * kPi * f / kRate;
    const double swell = std::min(1.0, t / 0.03) * std::exp(-t / 0.3);
    s[i] = swell * (0.75 + 0.25 * wobble) * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase));
  }
  return s;
}

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteWav(const std::string& path, const Samples& s) {
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, kRate, 4);
  Put(out, kRate * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, dataBytes, 4);
  for (double v : s) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
    Put(out, static_cast<uint32_t>(static_cast<int16_t>(q)), 2);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds <folder/>\n");
    return 2;
  }
  const struct {
    const char* name;
    std::function<Samples()> make;
  } cues[] = {{"place.wav", Place}, {"blip1.wav", Blip},   {"match1.wav", Match},
              {"match2.wav", Combo}, {"noway.wav", NoWay}, {"virus.wav", Virus}};
  for (const auto& cue : cues) {
    Samples s = cue.make();
    Finish(s);
    const std::string path = std::string(argv[1]) + cue.name;
    if (!WriteWav(path, s)) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
