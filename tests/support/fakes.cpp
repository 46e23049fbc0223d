/*
 * Implements the test backends declared in the header. ScriptedInput answers from maps and fields
 * the test sets and logs each query as text; hit counts are used up when read. RecordingAudio
 * wraps every loaded path in a NamedSound and records the bare file name of each play.
 * ScriptedRandom serves queued draws before falling back to its PCG32, and RecordingGraphics turns
 * each drawing call into one line of text. Installed points all six platform backends at the given
 * objects and passes null to every setter when it is destroyed.
 */
#include "tests/support/fakes.h"

#include <cstdio>
#include <stdexcept>

namespace fakes {
namespace {

// %g drops trailing zeros, so 0.75 is written "0.75" and 384.0 "384", which is the form the
// recorded calls are compared against.
std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// operator[] inserts a zero for a code never pressed, so an unpressed key reads 0. Zeroing the
// count makes a second query in the same frame return 0, as a real hit counter would.
int Take(std::map<int, int>& hits, int code) {
  int n = hits[code];
  hits[code] = 0;
  return n;
}

}  // namespace

// Held state is never cleared here: a key stays down until the test changes keysDown.
int ScriptedInput::KeyDown(int key) {
  queries.push_back("KeyDown " + std::to_string(key));
  return keysDown[key];
}
int ScriptedInput::KeyHits(int key) {
  queries.push_back("KeyHits " + std::to_string(key));
  return Take(keyHits, key);
}
int ScriptedInput::MouseDown(int button) {
  queries.push_back("MouseDown " + std::to_string(button));
  return buttonsDown[button];
}
int ScriptedInput::MouseHits(int button) {
  queries.push_back("MouseHits " + std::to_string(button));
  return Take(buttonHits, button);
}
int ScriptedInput::MouseX() {
  queries.push_back("MouseX");
  return x;
}
int ScriptedInput::MouseY() {
  queries.push_back("MouseY");
  return y;
}
// A one-shot request: it reads 1 once and 0 afterwards, until the test sets it again.
int ScriptedInput::CloseRequested() {
  queries.push_back("CloseRequested");
  int r = closeRequested;
  closeRequested = 0;
  return r;
}

platform::SoundRef RecordingAudio::LoadSound(const std::string& path, int) {
  loads.push_back(path);
  return std::make_shared<NamedSound>(path);
}

// The cast yields null for any sound not made by LoadSound, which is recorded as "(none)". Only
// the part after the last slash is kept, e.g. "sounds/place.wav" becomes "place.wav". The return
// value is the running play count, so the first play returns 1.
int RecordingAudio::PlaySound(const platform::SoundRef& sound) {
  auto named = std::dynamic_pointer_cast<NamedSound>(sound);
  std::string name = named ? named->path : "(none)";
  auto slash = name.find_last_of('/');
  plays.push_back(slash == std::string::npos ? name : name.substr(slash + 1));
  return static_cast<int>(plays.size());
}

// The request is recorded before anything else, so it is logged even when the draw that follows
// throws. A scripted draw outside the range throws, e.g. a queued 7 for Rand(0, 5).
int ScriptedRandom::Rand(int low, int high) {
  requests.emplace_back(low, high);
  if (script.empty()) return fallback.Rand(low, high);
  int draw = script.front();
  script.pop_front();
  if (draw < low || draw > high)
    throw std::logic_error("scripted draw " + std::to_string(draw) + " outside " +
                           std::to_string(low) + ".." + std::to_string(high));
  return draw;
}

platform::ImageRef RecordingGraphics::LoadImage(const std::string& path, int cellWidth,
                                                int cellHeight, int first, int count, int flags) {
  loads.push_back(path + " " + std::to_string(cellWidth) + " " + std::to_string(cellHeight) + " " +
                  std::to_string(first) + " " + std::to_string(count) + " " +
                  std::to_string(flags));
  // The attempt is recorded before failLoads is checked, so failed loads still appear in loads.
  if (failLoads) return nullptr;
  return std::make_shared<FakeImage>(count);
}
int RecordingGraphics::OpenWindow(int width, int height, int depth, int hertz, int flags) {
  calls.push_back("window " + std::to_string(width) + " " + std::to_string(height) + " " +
                  std::to_string(depth) + " " + std::to_string(hertz) + " " +
                  std::to_string(flags));
  return 1;
}
void RecordingGraphics::SetBlend(int mode) { calls.push_back("blend " + std::to_string(mode)); }
void RecordingGraphics::SetColor(int red, int green, int blue) {
  calls.push_back("color " + std::to_string(red) + " " + std::to_string(green) + " " +
                  std::to_string(blue));
}
void RecordingGraphics::SetAlpha(float alpha) { calls.push_back("alpha " + Num(alpha)); }
void RecordingGraphics::SetScale(float x, float y) {
  calls.push_back("scale " + Num(x) + " " + Num(y));
}
void RecordingGraphics::DrawRect(float x, float y, float width, float height) {
  calls.push_back("rect " + Num(x) + " " + Num(y) + " " + Num(width) + " " + Num(height));
}
// A null image is recorded as "image(null)"; the cell comes before the coordinates.
void RecordingGraphics::DrawImage(const platform::ImageRef& image, float x, float y, int cell) {
  calls.push_back(std::string(image ? "image " : "image(null) ") + std::to_string(cell) + " " +
                  Num(x) + " " + Num(y));
}
void RecordingGraphics::DrawText(const std::string& text, float x, float y) {
  calls.push_back("text " + text + " " + Num(x) + " " + Num(y));
}
void RecordingGraphics::Cls() { calls.push_back("cls"); }
void RecordingGraphics::Flip() { calls.push_back("flip"); }

// The object keeps none of these pointers. Arguments left at their default of null install null,
// and the destructor passes null for all six, whatever was installed.
Installed::Installed(ScriptedInput* input, RecordingAudio* audio, ScriptedRandom* random,
                     CapturedLog* log, RecordingGraphics* graphics, RecordingSystem* system) {
  platform::SetInput(input);
  platform::SetAudio(audio);
  platform::SetRandom(random);
  platform::SetDebugLog(log);
  platform::SetGraphics(graphics);
  platform::SetSystem(system);
}

Installed::~Installed() {
  platform::SetInput(nullptr);
  platform::SetAudio(nullptr);
  platform::SetRandom(nullptr);
  platform::SetDebugLog(nullptr);
  platform::SetGraphics(nullptr);
  platform::SetSystem(nullptr);
}

}  // namespace fakes
