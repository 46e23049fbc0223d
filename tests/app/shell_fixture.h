// The game's objects made by the shell's own start-up over recording fakes, with helpers to play frames.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/game.h"
#include "model/player.h"
#include "platform/input.h"
#include "tests/support/fakes.h"

class ShellTest : public ::testing::Test {
 protected:
  fakes::ScriptedInput input;
  fakes::RecordingAudio audio;
  fakes::ScriptedRandom random;
  fakes::CapturedLog log;
  fakes::RecordingGraphics graphics;
  fakes::RecordingSystem system;
  fakes::Installed installed{&input, &audio, &random, &log, &graphics, &system};

  ShellTest() {
    // The button table is shared by every cursor: forget what an earlier game left in it.
    ButtonState.reset();
    StartUnits();
  }

  // Starts a game whose first dealt pieces are the pip pairs in these slots of the table
  // (no doubles, no bonus or stone halves); later deals come from the fallback stream.
  void StartWith(std::initializer_list<int> pairSlots) {
    for (int slot : pairSlots) random.Push({slot, 0, 0});
    StartGame(1);
    audio.plays.clear();
  }

  void PointAt(int column, int row) {
    input.x = column * 48 + 24;
    input.y = row * 48 + 24;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) UpdateFrame();
  }

  // A frame with the left button down; the next frame that finds it up is a place request.
  void PressLeft() {
    input.buttonsDown[platform::MOUSE_LEFT] = 1;
    UpdateFrame();
    input.buttonsDown[platform::MOUSE_LEFT] = 0;
  }

  // Press and release over the cell: after this the release frame has run.
  void PlaceAt(int column, int row) {
    PointAt(column, row);
    PressLeft();
    UpdateFrame();
  }

  // A right click, the next frame turns the piece in hand.
  void TurnClockwise() {
    input.PressButton(platform::MOUSE_RIGHT);
    UpdateFrame();
  }

  // Rows from the top, one character per cell: '.' empty, '1' to '6' a single tile of that pip.
  void LayBoard(const std::vector<std::string>& rows) {
    Grid->_spacesFilled = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        int value = c == '.' ? 0 : c - '0';
        Grid->_values[x][y] = value;
        Grid->_angles[x][y] = Rotation::SingleTile;
        Grid->_colors[x][y] = 2;
        if (value != 0) ++Grid->_spacesFilled;
      }
  }

  std::vector<std::string> TakePlays() {
    std::vector<std::string> plays;
    plays.swap(audio.plays);
    return plays;
  }
};

using Sounds = std::vector<std::string>;
