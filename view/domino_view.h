// The one drawer of tiles and dominoes, from the sprite sheet "Pips.png".
#pragma once

#include "model/domino.h"
#include "platform/graphics.h"

// The sheet, loaded by the first drawer made and shared by all of them.
extern platform::ImageRef PipsImage;

class TDominoView {
 public:
  static constexpr int NoAngleFrame = 6;

  TDominoView();
  static int SetDominoScale();
  int DrawDomino(const TDomino& domino, float x, float y);
  static int DrawPart(float x, float y, int number, int angle, int color);
};
