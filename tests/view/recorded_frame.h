// Shared helpers of the view tests: a recording drawing layer with a fresh sheet, and expected tile calls.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "view/domino_view.h"

using Calls = std::vector<std::string>;

// Installs a recording drawing layer and forgets any sheet an earlier test loaded,
// so each test's first drawer loads again.
class RecordedFrame : public ::testing::Test {
 protected:
  fakes::RecordingGraphics graphics;
  fakes::Installed installed{nullptr, nullptr, nullptr, nullptr, &graphics};

  RecordedFrame() { PipsImage.reset(); }
  ~RecordedFrame() override { PipsImage.reset(); }

  // What was drawn since the last call.
  Calls Take() {
    Calls taken;
    taken.swap(graphics.calls);
    return taken;
  }
};

// The calls of one tile: background tint and cell, white, the pip tint unless it is white, pip cell.
inline Calls Tile(const std::string& background, int backgroundCell, const std::string& pip,
                  int pipCell, int x, int y) {
  std::string at = " " + std::to_string(x) + " " + std::to_string(y);
  Calls calls;
  if (!background.empty()) calls.push_back("color " + background);
  calls.push_back("image " + std::to_string(backgroundCell) + at);
  calls.push_back("color 255 255 255");
  if (pip != "255 255 255") calls.push_back("color " + pip);
  calls.push_back("image " + std::to_string(pipCell) + at);
  return calls;
}

inline Calls Join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
