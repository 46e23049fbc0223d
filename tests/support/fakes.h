// Test backends for the platform: scripted input, recorded sounds and drawing, scripted draws, captured log.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/debug_log.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/system.h"

namespace fakes {

// Input set by the test. Hits accumulate until queried; every query is recorded in order.
class ScriptedInput : public platform::IInput {
 public:
  std::map<int, int> keysDown, keyHits, buttonsDown, buttonHits;
  int x = 0, y = 0;
  int closeRequested = 0;
  std::vector<std::string> queries;  // "KeyDown 160", "MouseHits 2", "MouseX", ...

  void PressKey(int key, int times = 1) { keyHits[key] += times; }
  void PressButton(int button, int times = 1) { buttonHits[button] += times; }

  int KeyDown(int key) override;
  int KeyHits(int key) override;
  int MouseDown(int button) override;
  int MouseHits(int button) override;
  int MouseX() override;
  int MouseY() override;
  int CloseRequested() override;
};

// A sound that knows the file it came from.
class NamedSound : public platform::Sound {
 public:
  explicit NamedSound(std::string path) : path(std::move(path)) {}
  std::string path;
};

// Loads every path as a named sound and records the file name of each play ("place.wav").
class RecordingAudio : public platform::IAudio {
 public:
  std::vector<std::string> loads;
  std::vector<std::string> plays;

  platform::SoundRef LoadSound(const std::string& path, int flags) override;
  int PlaySound(const platform::SoundRef& sound) override;
};

// Hands out scripted draws in order and records every request as (low, high).
// Once the script runs out it draws from a fixed-seed PCG32, so long runs stay deterministic.
class ScriptedRandom : public platform::IRandom {
 public:
  std::deque<int> script;
  std::vector<std::pair<int, int>> requests;
  platform::Pcg32 fallback{12345};

  void Push(std::initializer_list<int> draws) { script.insert(script.end(), draws); }
  void Seed(uint32_t seed) override { fallback.Seed(seed); }
  int Rand(int low, int high) override;
};

class CapturedLog : public platform::IDebugLog {
 public:
  std::vector<std::string> lines;
  void Write(const std::string& line) override { lines.push_back(line); }
};

// An image that only knows its cell count.
class FakeImage : public platform::Image {
 public:
  explicit FakeImage(int cells) : cells(cells) {}
  int cells;
  int CellWidth() const override { return 64; }
  int CellHeight() const override { return 64; }
  int CellCount() const override { return cells; }
};

// Records every drawing call as text, with numbers as %g, for example
// "color 64 64 50", "alpha 0.25", "scale 0.75 0.75", "rect 0 0 384 384",
// "image 6 96 144" (cell, x, y), "text 3x Combo 240 96", "cls", "flip", "blend 1".
class RecordingGraphics : public platform::IGraphics {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> loads;  // "Pips.png 64 64 0 16 3"
  bool failLoads = false;

  platform::ImageRef LoadImage(const std::string& path, int cellWidth, int cellHeight, int first,
                               int count, int flags) override;
  int OpenWindow(int width, int height, int depth, int hertz, int flags) override;
  void SetBlend(int mode) override;
  void SetColor(int red, int green, int blue) override;
  void SetAlpha(float alpha) override;
  void SetScale(float x, float y) override;
  void DrawRect(float x, float y, float width, float height) override;
  void DrawImage(const platform::ImageRef& image, float x, float y, int cell) override;
  void DrawText(const std::string& text, float x, float y) override;
  void Cls() override;
  void Flip() override;
};

// Records notices instead of showing them; the clock reads a settable value.
class RecordingSystem : public platform::ISystem {
 public:
  std::string title;
  std::vector<std::string> notices;
  uint32_t now = 0;

  void SetAppTitle(const std::string& t) override { title = t; }
  const std::string& AppTitle() const override { return title; }
  void Notify(const std::string& text) override { notices.push_back(text); }
  uint32_t Millisecs() override { return now; }
};

// Installs the given fakes for the lifetime of the object and restores the defaults after.
class Installed {
 public:
  Installed(ScriptedInput* input, RecordingAudio* audio, ScriptedRandom* random,
            CapturedLog* log = nullptr, RecordingGraphics* graphics = nullptr,
            RecordingSystem* system = nullptr);
  ~Installed();
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

}  // namespace fakes
