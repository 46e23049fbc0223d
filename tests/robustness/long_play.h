// A whole game through the shell for as many frames as asked: a scripted player that places, turns,
// misses, infects and lets the game fail, with the board's rules and the drawing checked every frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fakes.h"

namespace long_play {

// Counts the drawing calls of each frame and checks their arguments; keeps no text, so an hour of
// frames costs little.
class CountingGraphics : public platform::IGraphics {
 public:
  int callsThisFrame = 0;
  int mostCallsInAFrame = 0;
  long long images = 0, rects = 0, texts = 0;
  std::string fault;  // the first bad argument seen, "" while all were good

  platform::ImageRef LoadImage(const std::string&, int, int, int, int count, int) override {
    return std::make_shared<fakes::FakeImage>(count);
  }
  int OpenWindow(int, int, int, int, int) override { return 1; }
  void SetBlend(int) override { ++callsThisFrame; }
  void SetColor(int red, int green, int blue) override;
  void SetAlpha(float alpha) override;
  void SetScale(float x, float y) override;
  void DrawRect(float x, float y, float width, float height) override;
  void DrawImage(const platform::ImageRef& image, float x, float y, int cell) override;
  void DrawText(const std::string& text, float x, float y) override;
  void Cls() override { callsThisFrame = 0; }
  void Flip() override;

 private:
  void Fault(const std::string& what);
};

class CountingSystem : public platform::ISystem {
 public:
  std::string title;
  int notices = 0;
  void SetAppTitle(const std::string& t) override { title = t; }
  const std::string& AppTitle() const override { return title; }
  void Notify(const std::string&) override { ++notices; }
  uint32_t Millisecs() override { return 0; }
};

// What one frame's input holds: the pointer, held buttons and keys, and hits that arrive in it.
struct FrameInput {
  int x = 0, y = 0;
  bool left = false;
  bool shift = false;
  int rightHits = 0, xHits = 0, spaceHits = 0, zHits = 0;
};

struct Stats {
  long long frames = 0;
  int games = 1;
  int placements = 0;
  int refusals = 0;
  int turnFrames = 0;
  int mostHitsInAFrame = 0;
  int notices = 0;
  int noticesFromFullBoard = 0;
  int zInfections = 0;
  int mostCombo = 0;
  int mostClears = 0, mostSliders = 0, mostScores = 0;
  int mostQueued = 0;
  std::map<std::string, int> cues;
  size_t heapAfterWarmUp = 0;
  size_t mostHeap = 0;
  size_t heapAtEnd = 0;
};

// Live heap bytes: the sanitizer's count under AddressSanitizer, else the C library's.
size_t LiveHeapBytes();

class Game {
 public:
  explicit Game(uint32_t seed);
  ~Game();

  // Plays this many frames; stops at the first broken rule and returns it, else "".
  std::string Play(long long frames);
  // No input at all for this many frames, as after the last move; returns a broken rule or "".
  std::string Idle(int frames);
  const Stats& stats() const { return _stats; }

 private:
  fakes::ScriptedInput _input;
  fakes::RecordingAudio _audio;
  fakes::ScriptedRandom _random;
  fakes::CapturedLog _log;
  CountingGraphics _graphics;
  CountingSystem _system;
  fakes::Installed _installed;

  uint32_t _botState;
  uint32_t _seed;
  std::deque<FrameInput> _plan;
  FrameInput _last;
  int _stuckFrames = 0;
  long long _lastLongIdle = 0;
  long long _lastCareless = 0;
  bool _careless = false;
  int _lastScore = 0;
  Stats _stats;

  int Next(int n);
  void Plan();
  void PlanPlacement();
  void PlanMiss();
  void PlanTurnStorm();
  void PlanInfection();
  void PlanWait(int frames);
  void PlanPressAndRelease(FrameInput down, FrameInput release, int waitAfter);
  std::vector<std::pair<int, int>> OccupiedCells() const;
  FrameInput Still() const;  // the pointer where it was, nothing held or hit
  void Restart();
  std::string Frame(const FrameInput& in);
  std::string Broken();
};

}  // namespace long_play
