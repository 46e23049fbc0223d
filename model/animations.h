// Records of the board's short effects: fading tiles, sliding halves, rising score labels.
#pragma once

#include <memory>

#include "platform/linked_list.h"

class TSlideTile {
 public:
  int color = 0;
  int number = 0;
  float x = 0.0f;
  float y = 0.0f;
  float xm = 0.0f;
  float ym = 0.0f;
  float life = 0.0f;

  static std::shared_ptr<TSlideTile> Create(int color, int number, float x, float y, float xm,
                                            float ym);
  int Update();
};

class TFloatScore {
 public:
  static constexpr float DefaultLife = 60.0f;

  float x = 0.0f;
  float y = 0.0f;
  float life = 0.0f;
  int combo = 0;
  int score = 0;
  // Its own place in the labels list, through which it is removed when spent.
  platform::LinkedList<TFloatScore>::Link link{};

  static std::shared_ptr<TFloatScore> Create(int combo, int score, float x, float y);
};

class TGridAnimations {
 public:
  platform::LinkedList<TFloatScore> _scores;
  platform::LinkedList<TSlideTile> _clears;
  platform::LinkedList<TSlideTile> _sliders;

  int Update();
  int AddSlider(int color, int number, float x, float y, int angle);
  int AddPoof(int color, int number, float x, float y);
  int AddScore(int combo, int score, float x, float y);
  int Reset();
};
