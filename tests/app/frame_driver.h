// A recording drawing layer that steers a running frame loop: a callback at the start of every pass,
// and a digest of the drawing calls of every presented frame.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/fakes.h"

class FrameDriver : public fakes::RecordingGraphics {
 public:
  // Called by each pass's clear, with the pass number counted from 1.
  std::function<void(int pass)> onPass;
  std::vector<uint64_t> digests;
  int passes = 0;
  int passLimit = 100000;  // a loop that misses its end test fails instead of hanging

  void Cls() override {
    if (++passes > passLimit) throw std::runtime_error("the frame loop did not end");
    if (onPass) onPass(passes);
    RecordingGraphics::Cls();
  }

  // The frame's calls, start-up's included for the first, hashed and then forgotten.
  void Flip() override {
    RecordingGraphics::Flip();
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (const std::string& call : calls) {
      for (unsigned char c : call) hash = (hash ^ c) * 1099511628211ULL;
      hash = (hash ^ '\n') * 1099511628211ULL;
    }
    digests.push_back(hash);
    calls.clear();
  }
};

// The fakes a whole game runs on, steered by a FrameDriver; the generator is the real one.
struct DrivenGame {
  fakes::ScriptedInput input;
  fakes::RecordingAudio audio;
  fakes::CapturedLog log;
  FrameDriver graphics;
  fakes::RecordingSystem system;
  fakes::Installed installed{&input, &audio, nullptr, &log, &graphics, &system};
};
