// The start-up order, from the units' own start-up to the first presented frame. Its own program,
// so that the units start here for the first time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "model/domino.h"
#include "tests/support/fakes.h"

namespace {

std::vector<std::string> timeline;

// Adds the event unless it repeats the last one, so a run of drawing or of input reads as one.
void Note(const std::string& event) {
  if (timeline.empty() || timeline.back() != event) timeline.push_back(event);
}

class TimedAudio : public fakes::RecordingAudio {
 public:
  platform::SoundRef LoadSound(const std::string& path, int flags) override {
    Note("sound " + path + " flags " + std::to_string(flags) + " pairs " +
         std::to_string(PipPairCount));
    return RecordingAudio::LoadSound(path, flags);
  }
};

class TimedLog : public fakes::CapturedLog {
 public:
  void Write(const std::string& line) override { Note("log " + line); }
};

class TimedRandom : public fakes::ScriptedRandom {
 public:
  void Seed(uint32_t seed) override {
    Note("seed " + std::to_string(seed));
    ScriptedRandom::Seed(seed);
  }
  int Rand(int low, int high) override {
    timeline.push_back("rand " + std::to_string(low) + " " + std::to_string(high));
    return ScriptedRandom::Rand(low, high);
  }
};

class TimedSystem : public fakes::RecordingSystem {
 public:
  void SetAppTitle(const std::string& t) override {
    Note("title " + t);
    RecordingSystem::SetAppTitle(t);
  }
  uint32_t Millisecs() override {
    Note("clock");
    return RecordingSystem::Millisecs();
  }
};

class TimedGraphics : public fakes::RecordingGraphics {
 public:
  platform::ImageRef LoadImage(const std::string& path, int w, int h, int first, int count,
                               int flags) override {
    Note("load " + path);
    return RecordingGraphics::LoadImage(path, w, h, first, count, flags);
  }
  int OpenWindow(int width, int height, int depth, int hertz, int flags) override {
    Note("window " + std::to_string(width) + " " + std::to_string(height) + " " +
         std::to_string(depth) + " " + std::to_string(hertz) + " " + std::to_string(flags));
    return RecordingGraphics::OpenWindow(width, height, depth, hertz, flags);
  }
  void SetBlend(int mode) override {
    Note("blend " + std::to_string(mode));
    RecordingGraphics::SetBlend(mode);
  }
  void Cls() override {
    Note("cls");
    RecordingGraphics::Cls();
  }
  void Flip() override {
    Note("flip");
    RecordingGraphics::Flip();
  }
  void SetColor(int r, int g, int b) override {
    Note("draw");
    RecordingGraphics::SetColor(r, g, b);
  }
  void SetAlpha(float a) override {
    Note("draw");
    RecordingGraphics::SetAlpha(a);
  }
  void SetScale(float x, float y) override {
    Note("draw");
    RecordingGraphics::SetScale(x, y);
  }
  void DrawRect(float x, float y, float w, float h) override {
    Note("draw");
    RecordingGraphics::DrawRect(x, y, w, h);
  }
  void DrawImage(const platform::ImageRef& image, float x, float y, int cell) override {
    Note("draw");
    RecordingGraphics::DrawImage(image, x, y, cell);
  }
  void DrawText(const std::string& text, float x, float y) override {
    Note("draw");
    RecordingGraphics::DrawText(text, x, y);
  }
};

// The end test's query of Escape stands apart from the update's reading of the input.
class TimedInput : public fakes::ScriptedInput {
 public:
  int KeyDown(int key) override {
    Note(key == platform::KEY_ESCAPE ? "input KeyDown 27" : "input");
    return ScriptedInput::KeyDown(key);
  }
  int KeyHits(int key) override {
    Note("input");
    return ScriptedInput::KeyHits(key);
  }
  int MouseDown(int button) override {
    Note("input");
    return ScriptedInput::MouseDown(button);
  }
  int MouseHits(int button) override {
    Note("input");
    return ScriptedInput::MouseHits(button);
  }
  int MouseX() override {
    Note("input");
    return ScriptedInput::MouseX();
  }
  int MouseY() override {
    Note("input");
    return ScriptedInput::MouseY();
  }
  int CloseRequested() override {
    Note("input CloseRequested");
    return ScriptedInput::CloseRequested();
  }
};

std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  return text;
}

bool InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
  auto at = calls.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, calls.end(), w);
    if (at == calls.end()) return false;
    ++at;
  }
  return true;
}

TEST(StartUp, UnitsThenSeedThenObjectsThenWindowThenTheFirstFrameDrawnBeforeItsUpdate) {
  TimedInput input;
  TimedAudio audio;
  TimedRandom random;
  TimedLog log;
  TimedGraphics graphics;
  TimedSystem system;
  fakes::Installed installed{&input, &audio, &random, &log, &graphics, &system};
  system.now = 4242;
  input.x = 200;  // the first frame is drawn before the cursor has read the pointer
  input.y = 200;
  input.keysDown[platform::KEY_ESCAPE] = 1;
  // Four plain pieces: (1, 2) into the hand, then (1, 3), (1, 4), (1, 5) in the preview.
  random.Push({1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0});
  ASSERT_EQ(PipPairCount, 0);

  EXPECT_EQ(RunGame(), 0);

  std::vector<std::string> expected;
  for (const char* cue : {"place", "blip1", "match1", "match2", "noway", "virus"})
    expected.push_back(std::string("sound Resources/Sounds/") + cue + ".wav flags 0 pairs 21");
  const int sc1[] = {40, 240, 360, 720, 1200, 1800, 2520, 3360, 4320};
  const int sc3[] = {40, 240, 480, 960, 1920, 3840, 7680, 15360, 30720};
  for (int i = 0; i < 9; ++i) {
    expected.push_back("log SC1: " + std::to_string(sc1[i]));
    expected.push_back("log SC3: " + std::to_string(sc3[i]));
  }
  expected.insert(expected.end(), {"clock", "seed 4242", "load Pips.png"});
  for (int piece = 0; piece < 4; ++piece)
    expected.insert(expected.end(), {"rand 0 20", "rand 0 11", "rand 0 10"});
  expected.insert(expected.end(), {"title Pipvane", "window 800 600 0 60 0", "blend 1",
                                   // the one pass: drawn, updated, presented, then the end test
                                   "cls", "draw", "input", "flip", "input KeyDown 27"});
  EXPECT_EQ(timeline, expected);

  // The frame shows what start-up left: the first piece at the cursor's zeros, not yet known to
  // fit, and the second, third and fourth pieces dealt in the preview.
  EXPECT_TRUE(InOrder(graphics.calls, {"alpha 0.25", "image 0 0 0", "image 1 0 -48",
                                       "alpha 0.5", "image 0 -24 -24", "image 1 -24 -72",
                                       "alpha 1", "image 2 700 20", "image 3 700 131",
                                       "image 4 700 242", "text 0 20 432", "text 0 400 432",
                                       "rect 5 452 500 16"}))
      << Joined(graphics.calls);

  // A second start-up of the units does nothing.
  timeline.clear();
  StartUnits();
  EXPECT_TRUE(timeline.empty());
}

}  // namespace
