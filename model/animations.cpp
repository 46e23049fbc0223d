// Fading and sliding tile records and rising score labels, aged once per board update.
#include "model/animations.h"

#include "model/angles.h"

std::shared_ptr<TSlideTile> TSlideTile::Create(int color, int number, float x, float y, float xm,
                                               float ym) {
  auto tile = std::make_shared<TSlideTile>();
  tile->color = color;
  tile->number = number;
  tile->x = x;
  tile->y = y;
  tile->xm = xm;
  tile->ym = ym;
  tile->life = 15.0f;
  return tile;
}

int TSlideTile::Update() {
  life -= 1.0f;
  if (life >= 0.0f) {
    x += xm;
    y += ym;
  }
  return 0;
}

std::shared_ptr<TFloatScore> TFloatScore::Create(int combo, int score, float x, float y) {
  auto label = std::make_shared<TFloatScore>();
  label->combo = combo;
  label->score = score;
  label->x = x;
  label->y = y;
  label->life = DefaultLife;
  return label;
}

int TGridAnimations::Update() {
  _sliders.ForEach([](const std::shared_ptr<TSlideTile>& tile) { tile->Update(); });
  _clears.ForEach([](const std::shared_ptr<TSlideTile>& tile) { tile->Update(); });
  // By value: removing the label frees the list's copy, and the pass still ages this one.
  _scores.ForEach([this](std::shared_ptr<TFloatScore> label) {
    // Tested before the decrement, so a label is listed through life -1.
    if (!(label->life >= 0.0f)) {
      _scores.Remove(label->link);
      label->link = {};
    }
    label->life -= 1.0f;
    label->y -= 0.04f;
  });
  return 0;
}

int TGridAnimations::AddSlider(int color, int number, float x, float y, int angle) {
  // One cell in 15 updates along the angle's axis.
  float xm = 2.0f * static_cast<float>(Rotation::XOffset(angle)) / 30.0f;
  float ym = 2.0f * static_cast<float>(Rotation::YOffset(angle)) / 30.0f;
  _sliders.AddLast(TSlideTile::Create(color, number, x, y, xm, ym));
  return 0;
}

int TGridAnimations::AddPoof(int color, int number, float x, float y) {
  _clears.AddLast(TSlideTile::Create(color, number, x, y, 0.0f, 0.0f));
  return 0;
}

int TGridAnimations::AddScore(int combo, int score, float x, float y) {
  auto label = TFloatScore::Create(combo, score, x, y);
  label->link = _scores.AddLast(label);
  return 0;
}

int TGridAnimations::Reset() {
  // Labels run out by themselves and outlive the chain step.
  _clears.Clear();
  _sliders.Clear();
  return 0;
}
