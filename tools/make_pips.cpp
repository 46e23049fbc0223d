// Draws the sprite sheet "Pips.png": pip faces, the single-tile background and the four half backgrounds.
//
// Usage: make_pips <Pips.png> [--preview <preview.png> <zoom>]
// The preview shows tinted tiles and dominoes as the game draws them (48 x 48 on the board colour).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tools/png_write.h"

namespace {

constexpr int kCell = 64;
constexpr int kCells = 16;
constexpr int kSingleTileCell = 6;
constexpr int kFirstHalfCell = 7;

// The gap each tile keeps from the edge of its cell, so that neighbouring tiles stay apart.
constexpr float kMargin = 2.5f;
constexpr float kCorner = 11.0f;
constexpr float kBevel = 6.0f;
// Shades of white: the game multiplies them by a tile's tint, so white shows the tint itself.
constexpr float kFace = 0.86f;
constexpr float kLight = 1.0f;
constexpr float kShadow = 0.52f;
constexpr float kSeam = 0.36f;

constexpr float kPipRadius = 5.75f;
constexpr float kOnePipRadius = 7.5f;
constexpr float kPipSpread = 15.5f;

struct Pixel {
  float r = 1, g = 1, b = 1, a = 0;
};

struct Cell {
  std::array<Pixel, kCell * kCell> px;
  Pixel& At(int x, int y) { return px[y * kCell + x]; }
  const Pixel& At(int x, int y) const { return px[y * kCell + x]; }
};

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Signed distance to a rectangle with rounded corners: negative inside.
float RoundedBox(float x, float y, float left, float top, float right, float bottom, float radius) {
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  const float qx = std::fabs(x - cx) - ((right - left) / 2 - radius);
  const float qy = std::fabs(y - cy) - ((bottom - top) / 2 - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Distance to a segment minus a half width: a line with round caps.
float Capsule(float x, float y, float x0, float y0, float x1, float y1, float halfWidth) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy));
  return std::hypot(x - x0 - t * dx, y - y0 - t * dy) - halfWidth;
}

// Coverage of a pixel by a shape from its distance at the pixel's centre: a one-pixel ramp.
float Coverage(float distance) { return Clamp01(0.5f - distance); }

Cell PipFace(int pips) {
  static const std::vector<std::array<int, 2>> kLayouts[6] = {
      {{0, 0}},
      {{1, -1}, {-1, 1}},
      {{1, -1}, {0, 0}, {-1, 1}},
      {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
  };
  const float radius = pips == 1 ? kOnePipRadius : kPipRadius;
  Cell cell;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      float nearest = 1e9f;
      for (const auto& at : kLayouts[pips - 1]) {
        const float cx = kCell / 2.0f + at[0] * kPipSpread, cy = kCell / 2.0f + at[1] * kPipSpread;
        nearest = std::min(nearest, std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius);
      }
      cell.At(x, y).a = Coverage(nearest);
    }
  return cell;
}

// A tile's background. The outline is that of the whole domino, given in this cell's pixels, so
// two halves share one bevel; seamX / seamY put the dividing line on the cell's edge.
Cell Background(float left, float top, float right, float bottom, int seamSide) {
  Cell cell;
  auto distance = [&](float x, float y) { return RoundedBox(x, y, left, top, right, bottom, kCorner); };
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = distance(px, py);
      Pixel& p = cell.At(x, y);
      p.a = Coverage(d);
      if (p.a <= 0) continue;

      // The light comes from the top left; the rim within kBevel of the outline catches it.
      const float gx = distance(px + 0.5f, py) - distance(px - 0.5f, py);
      const float gy = distance(px, py + 0.5f) - distance(px, py - 0.5f);
      const float facing = -(gx + gy) / std::sqrt(2.0f) / std::max(1e-4f, std::hypot(gx, gy));
      const float rim = std::pow(Clamp01(1.0f + d / kBevel), 1.5f);
      float shade = kFace + rim * (facing > 0 ? facing * (kLight - kFace) : facing * (kFace - kShadow));
      // A faint fall of light across the face, over the whole domino.
      const float across = ((px - left) / (right - left) + (py - top) / (bottom - top)) / 2;
      shade -= 0.05f * (across - 0.5f);

      if (seamSide >= 0) {
        // The seam: a groove from rim to rim, dark on its edge of this half.
        const float inset = kBevel + 2.0f;
        float seam = 1e9f;
        switch (seamSide) {
          case 0: seam = Capsule(px, py, inset, 0, kCell - inset, 0, 1.4f); break;
          case 1: seam = Capsule(px, py, kCell, inset, kCell, kCell - inset, 1.4f); break;
          case 2: seam = Capsule(px, py, inset, kCell, kCell - inset, kCell, 1.4f); break;
          case 3: seam = Capsule(px, py, 0, inset, 0, kCell - inset, 1.4f); break;
        }
        const float groove = Coverage(seam);
        shade = shade * (1 - groove) + kSeam * groove;
      }
      shade = Clamp01(shade);
      p.r = p.g = p.b = shade;
    }
  return cell;
}

// Gives fully transparent pixels the colour of their opaque neighbours, so that filtered drawing
// blends an edge with its own colour rather than with white.
void PadEdges(Cell& cell) {
  std::vector<bool> known(kCell * kCell);
  for (int i = 0; i < kCell * kCell; ++i) known[i] = cell.px[i].a > 0;
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<bool> next = known;
    Cell grown = cell;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        if (known[y * kCell + x]) continue;
        float sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kCell || ny >= kCell || !known[ny * kCell + nx]) continue;
            sum += cell.At(nx, ny).r;
            ++n;
          }
        if (n == 0) continue;
        Pixel& p = grown.At(x, y);
        p.r = p.g = p.b = sum / n;
        next[y * kCell + x] = true;
      }
    cell = grown;
    known = next;
  }
}

std::vector<Cell> DrawSheet() {
  std::vector<Cell> cells(kCells);
  for (int pips = 1; pips <= 6; ++pips) cells[pips - 1] = PipFace(pips);
  const float m = kMargin, far = kCell - kMargin;
  cells[kSingleTileCell] = Background(m, m, far, far, -1);
  // Angles 0..3: the partner is above, right, below, left.
  cells[kFirstHalfCell + 0] = Background(m, m - kCell, far, far, 0);
  cells[kFirstHalfCell + 1] = Background(m, m, 2 * kCell - m, far, 1);
  cells[kFirstHalfCell + 2] = Background(m, m, far, 2 * kCell - m, 2);
  cells[kFirstHalfCell + 3] = Background(m - kCell, m, far, far, 3);
  for (int i = kSingleTileCell; i <= kFirstHalfCell + 3; ++i) PadEdges(cells[i]);
  return cells;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); }

std::vector<uint8_t> ToRgba(const std::vector<Cell>& cells) {
  const int width = kCell * kCells;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * kCell * 4);
  for (int i = 0; i < kCells; ++i)
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        const Pixel& p = cells[i].At(x, y);
        uint8_t* out = &rgba[(static_cast<size_t>(y) * width + i * kCell + x) * 4];
        out[0] = Byte(p.r);
        out[1] = Byte(p.g);
        out[2] = Byte(p.b);
        out[3] = Byte(p.a);
      }
  return rgba;
}

// --- The preview: the game's tints, its 0.75 scale and filtered drawing, on the board colour.

struct Canvas {
  int width, height;
  std::vector<float> rgb;
  Canvas(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
    for (int i = 0; i < w * h; ++i) {
      rgb[i * 3 + 0] = 0;
      rgb[i * 3 + 1] = 32 / 255.0f;
      rgb[i * 3 + 2] = 64 / 255.0f;
    }
  }
};

Pixel Sample(const Cell& cell, float u, float v) {
  const float fx = u - 0.5f, fy = v - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  Pixel out{0, 0, 0, 0};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const float w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
      const Pixel& p = cell.At(std::clamp(x0 + i, 0, kCell - 1), std::clamp(y0 + j, 0, kCell - 1));
      out.r += w * p.r;
      out.g += w * p.g;
      out.b += w * p.b;
      out.a += w * p.a;
    }
  return out;
}

void DrawCell(Canvas& canvas, const Cell& cell, int left, int top, const std::array<int, 3>& tint, float alpha) {
  const float scale = 0.75f;
  const int size = static_cast<int>(kCell * scale);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int cx = left + x, cy = top + y;
      if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
      const Pixel p = Sample(cell, (x + 0.5f) / scale, (y + 0.5f) / scale);
      const float a = p.a * alpha;
      float* dst = &canvas.rgb[(static_cast<size_t>(cy) * canvas.width + cx) * 3];
      const float src[3] = {p.r * tint[0] / 255, p.g * tint[1] / 255, p.b * tint[2] / 255};
      for (int c = 0; c < 3; ++c) dst[c] = dst[c] * (1 - a) + src[c] * a;
    }
}

const std::array<int, 3> kBackgroundTints[6] = {{120, 90, 40},  {140, 110, 60}, {64, 64, 50},
                                                {192, 192, 192}, {128, 0, 0},   {0, 128, 0}};
const std::array<int, 3> kPipTints[6] = {{255, 255, 255}, {255, 255, 200}, {255, 200, 200},
                                         {200, 255, 200}, {255, 200, 255}, {200, 200, 255}};

void DrawTile(Canvas& canvas, const std::vector<Cell>& cells, int x, int y, int pips, int angle, int color,
              float alpha = 1) {
  DrawCell(canvas, cells[angle < 0 ? kSingleTileCell : kFirstHalfCell + angle], x, y, kBackgroundTints[color], alpha);
  DrawCell(canvas, cells[pips - 1], x, y, kPipTints[pips - 1], alpha);
}

void DrawDomino(Canvas& canvas, const std::vector<Cell>& cells, int x, int y, int angle, int pips0, int pips1,
                int color0, int color1, float alpha = 1) {
  static const int kStepX[4] = {0, 1, 0, -1}, kStepY[4] = {-1, 0, 1, 0};
  DrawTile(canvas, cells, x, y, pips0, angle, color0, alpha);
  DrawTile(canvas, cells, x + 48 * kStepX[angle], y + 48 * kStepY[angle], pips1, (angle + 2) % 4, color1, alpha);
}

bool WritePreview(const std::vector<Cell>& cells, const std::string& path, int zoom) {
  Canvas canvas(8 * 48, 5 * 48);
  // Row 0 and 1: lying and upright dominoes packed side by side, as on a full board.
  DrawDomino(canvas, cells, 0, 0, 1, 1, 2, 0, 1);
  DrawDomino(canvas, cells, 144, 0, 3, 3, 4, 1, 0);
  DrawDomino(canvas, cells, 192, 48, 0, 5, 6, 0, 1);
  DrawDomino(canvas, cells, 240, 0, 2, 6, 6, 0, 1);
  DrawDomino(canvas, cells, 288, 0, 1, 2, 3, 3, 1);
  DrawDomino(canvas, cells, 0, 48, 1, 4, 5, 4, 4);
  DrawDomino(canvas, cells, 96, 48, 1, 6, 1, 5, 1);
  DrawTile(canvas, cells, 288, 48, 3, -1, 2);
  DrawTile(canvas, cells, 336, 48, 5, -1, 4);
  // Row 2 and 3: single tiles of every colour, a ghost piece, more pairs.
  for (int color = 0; color < 6; ++color) DrawTile(canvas, cells, color * 48, 96, color + 1, -1, color);
  DrawDomino(canvas, cells, 336, 96, 2, 4, 2, 0, 1, 0.5f);
  DrawDomino(canvas, cells, 0, 144, 1, 1, 6, 0, 1);
  DrawDomino(canvas, cells, 96, 144, 1, 3, 3, 3, 4);
  DrawDomino(canvas, cells, 240, 144, 3, 4, 2, 5, 1);
  // Row 4: an upright domino hanging past the others, as the preview column shows them.
  DrawDomino(canvas, cells, 288, 192, 0, 1, 5, 2, 2);
  DrawDomino(canvas, cells, 0, 192, 1, 2, 2, 2, 3);

  const int w = canvas.width * zoom, h = canvas.height * zoom;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* src = &canvas.rgb[(static_cast<size_t>(y / zoom) * canvas.width + x / zoom) * 3];
      uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      for (int c = 0; c < 3; ++c) out[c] = Byte(src[c]);
      out[3] = 255;
    }
  return tools::WritePng(path, w, h, rgba);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 5 && std::string(argv[2]) == "--preview")) {
    std::fprintf(stderr, "usage: make_pips <Pips.png> [--preview <preview.png> <zoom>]\n");
    return 2;
  }
  const std::vector<Cell> cells = DrawSheet();
  if (!tools::WritePng(argv[1], kCell * kCells, kCell, ToRgba(cells))) {
    std::fprintf(stderr, "make_pips: cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc == 5 && !WritePreview(cells, argv[3], std::max(1, std::atoi(argv[4])))) {
    std::fprintf(stderr, "make_pips: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
