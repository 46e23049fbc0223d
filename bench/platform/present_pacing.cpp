// Presents empty frames for 10 s as the game's loop does and prints the pacing and CPU figures.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/startup.h"
#include "platform/system.h"

namespace {

// User plus system CPU time of this process, in seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Length in seconds from the first argument, 10 by default.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (int status = platform::sdl::Start(argc, argv)) return status;
  platform::SetAppTitle("Pipvane pacing");
  if (!platform::OpenWindow(800, 600, 0, 60, 0)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  // A null result, when the graphics layer is not the SDL one, prints "?" for the renderer.
  auto* graphics = dynamic_cast<platform::sdl::SdlGraphics*>(&platform::Graphics());
  platform::SetBlend(platform::BLEND_ALPHA);

  // A few frames to settle, then the measured run.
  for (int i = 0; i < 30; ++i) {
    platform::Cls();
    platform::Flip();
  }
  // frames + 1 presents give frames intervals: 10 s gives 600 intervals.
  const int frames = static_cast<int>(seconds * 60);
  std::vector<int64_t> shown;
  shown.reserve(frames + 1);
  const double cpu0 = CpuSeconds();
  const int64_t wall0 = platform::sdl::MonotonicNanos();
  for (int i = 0; i <= frames; ++i) {
    platform::Cls();
    // The game's polling in a frame: the cursor's queries and the end test.
    for (int q = 0; q < 4; ++q) platform::MouseX();
    platform::MouseDown(1);
    platform::KeyDown(160);
    platform::MouseHits(2);
    platform::KeyHits(88);
    platform::KeyHits(32);
    platform::KeyHits(90);
    platform::Flip();
    // Stamped right after Flip returns, so each interval is how Flip paced that frame.
    shown.push_back(platform::sdl::MonotonicNanos());
    // Ending early leaves fewer intervals than planned.
    if (platform::KeyDown(27) || platform::CloseRequested()) break;
  }
  const double wall = (platform::sdl::MonotonicNanos() - wall0) / 1e9;
  const double cpu = CpuSeconds() - cpu0;

  std::vector<double> intervals, deviations;
  for (size_t i = 1; i < shown.size(); ++i) {
    const double ms = (shown[i] - shown[i - 1]) / 1e6;
    intervals.push_back(ms);
    // Deviation from 1000 / 60 = 16.667 ms: an interval of 17.100 ms deviates by 0.433.
    deviations.push_back(std::fabs(ms - 1000.0 / 60));
  }
  double sum = 0;
  for (double v : intervals) sum += v;
  std::sort(deviations.begin(), deviations.end());
  // The index truncates: for 600 deviations p99 is index 593, that is 0.99 * 599 rounded down.
  auto percentile = [&](double p) { return deviations[static_cast<size_t>(p * (deviations.size() - 1))]; };

  std::printf("renderer               %s\n", graphics ? graphics->RendererName().c_str() : "?");
  std::printf("frames                 %zu over %.2f s\n", intervals.size(), wall);
  std::printf("mean interval          %.4f ms (target %.4f)\n", sum / intervals.size(), 1000.0 / 60);
  std::printf("deviation p50          %.3f ms\n", percentile(0.50));
  std::printf("deviation p99          %.3f ms\n", percentile(0.99));
  std::printf("deviation max          %.3f ms\n", deviations.back());
  // Covers only the measured loop, not start-up or the settling frames.
  std::printf("CPU share              %.2f %% of a core (this process only)\n", 100.0 * cpu / wall);
  return 0;
}
