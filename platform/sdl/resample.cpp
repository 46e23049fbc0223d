// Separable area/linear resampling in premultiplied alpha.
#include "platform/sdl/resample.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {
namespace {

// For each output index, the source indices and weights that make it up (weights sum to 1).
struct Taps {
  std::vector<int> first;   // index into index/weight of each output's first tap
  std::vector<int> index;
  std::vector<float> weight;
};

Taps MakeTaps(int in, int out, bool filtered) {
  Taps taps;
  taps.first.reserve(out + 1);
  const double scale = static_cast<double>(out) / in;
  for (int o = 0; o < out; ++o) {
    taps.first.push_back(static_cast<int>(taps.index.size()));
    if (!filtered) {
      const int i = std::min(in - 1, static_cast<int>((o + 0.5) / scale));
      taps.index.push_back(i);
      taps.weight.push_back(1.0f);
    } else if (scale < 1.0) {
      // Shrinking: the share of each source pixel inside [o, o + 1) / scale.
      const double lo = o / scale;
      const double hi = (o + 1) / scale;
      const int from = static_cast<int>(std::floor(lo));
      const int to = std::min(in, static_cast<int>(std::ceil(hi)));
      double total = 0;
      for (int i = from; i < to; ++i) total += std::min<double>(i + 1, hi) - std::max<double>(i, lo);
      for (int i = from; i < to; ++i) {
        const double share = std::min<double>(i + 1, hi) - std::max<double>(i, lo);
        if (share <= 0) continue;
        taps.index.push_back(i);
        taps.weight.push_back(static_cast<float>(share / total));
      }
    } else {
      // Growing: linear between the two nearest pixel centres, clamped at the cell's edges.
      const double at = std::clamp((o + 0.5) / scale - 0.5, 0.0, static_cast<double>(in - 1));
      const int i = static_cast<int>(at);
      const double t = at - i;
      taps.index.push_back(i);
      taps.weight.push_back(static_cast<float>(1 - t));
      if (t > 0 && i + 1 < in) {
        taps.index.push_back(i + 1);
        taps.weight.push_back(static_cast<float>(t));
      }
    }
  }
  taps.first.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

}  // namespace

std::vector<uint8_t> ResampleCell(const uint8_t* source, int width, int height, int stride,
                                  int outWidth, int outHeight, bool filtered) {
  std::vector<uint8_t> out;
  if (!source || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return out;
  const Taps across = MakeTaps(width, outWidth, filtered);
  const Taps down = MakeTaps(height, outHeight, filtered);

  // Across first, into premultiplied floats: height rows of outWidth pixels.
  std::vector<float> rows(static_cast<size_t>(height) * outWidth * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = source + static_cast<size_t>(y) * stride;
    float* dst = rows.data() + static_cast<size_t>(y) * outWidth * 4;
    for (int o = 0; o < outWidth; ++o, dst += 4) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int k = across.first[o]; k < across.first[o + 1]; ++k) {
        const uint8_t* p = row + across.index[k] * 4;
        const float w = across.weight[k] * p[3];
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
        a += w;
      }
      dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = a;
    }
  }

  out.resize(static_cast<size_t>(outWidth) * outHeight * 4);
  uint8_t* dst = out.data();
  for (int o = 0; o < outHeight; ++o) {
    for (int x = 0; x < outWidth; ++x, dst += 4) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int k = down.first[o]; k < down.first[o + 1]; ++k) {
        const float* p = rows.data() + (static_cast<size_t>(down.index[k]) * outWidth + x) * 4;
        const float w = down.weight[k];
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
        a += w * p[3];
      }
      // a is alpha x 255 here; colour back to straight alpha.
      if (a < 0.5f) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
        continue;
      }
      auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
      dst[0] = channel(r / a);
      dst[1] = channel(g / a);
      dst[2] = channel(b / a);
      dst[3] = channel(a);
    }
  }
  return out;
}

}  // namespace platform::sdl
