// The one drawer of tiles and dominoes: a tinted background cell, then a tinted pip face over it.
#include "view/domino_view.h"

#include "model/angles.h"

platform::ImageRef PipsImage;

namespace {

constexpr int CellSize = 48;
constexpr int FirstHalfFrame = 7;  // background of angle 0; angles 0 to 3 follow in order

struct Tint {
  int red, green, blue;
};

// Tile tint by colour value.
constexpr Tint ColorTints[] = {
    {120, 90, 40}, {140, 110, 60}, {64, 64, 50}, {192, 192, 192}, {128, 0, 0}, {0, 128, 0},
};

// Pip tint by pip value; 1 stays white.
constexpr Tint PipTints[] = {
    {255, 255, 255}, {255, 255, 200}, {255, 200, 200},
    {200, 255, 200}, {255, 200, 255}, {200, 200, 255},
};

}  // namespace

TDominoView::TDominoView() {
  if (!PipsImage) PipsImage = platform::LoadImage("Pips.png", 64, 64, 0, 16);
}

int TDominoView::SetDominoScale() {
  platform::SetScale(0.75f, 0.75f);
  return 0;
}

int TDominoView::DrawPart(float x, float y, int number, int angle, int color) {
  // An unknown colour value sets nothing: the background takes whatever colour is current.
  if (color >= 0 && color <= 5) {
    const Tint& t = ColorTints[color];
    platform::SetColor(t.red, t.green, t.blue);
  }
  // Angles and pip values beyond these name no cell of the sheet, so that cell is left out.
  if (angle == Rotation::SingleTile)
    platform::DrawImage(PipsImage, x, y, NoAngleFrame);
  else if (angle >= 0 && angle <= 3)
    platform::DrawImage(PipsImage, x, y, angle + FirstHalfFrame);
  platform::SetColor(255, 255, 255);
  if (number >= 2 && number <= 6) {
    const Tint& t = PipTints[number - 1];
    platform::SetColor(t.red, t.green, t.blue);
  }
  // The pip tint stays current: texts drawn after tiles take it.
  if (number >= 1 && number <= 6) platform::DrawImage(PipsImage, x, y, number - 1);
  return 0;
}

int TDominoView::DrawDomino(const TDomino& domino, float x, float y) {
  int angle = domino.angle;
  DrawPart(x, y, domino.numbers[0], angle, domino.colors[0]);
  // One board cell away whatever the current scale.
  if (domino.length == 2)
    DrawPart(x + CellSize * Rotation::XOffset(angle), y + CellSize * Rotation::YOffset(angle),
             domino.numbers[1], Rotation::OppositeOf(angle), domino.colors[1]);
  return 0;
}
