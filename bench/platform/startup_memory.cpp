// Start-up to the first presented frame, peak memory, and the cost of drawing a full board frame.
// Runs itself as a child process several times, so each start is a fresh process.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png/cell_sheet.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_graphics.h"
#include "platform/sdl/startup.h"
#include "platform/system.h"

// Handed to each child so it reaches the same display.
extern char** environ;

namespace {

// 16 cells of 64 x 64: a soft-edged white disc on transparent, like a tile sheet.
std::unique_ptr<platform::CellSheet> TileSheet() {
  auto sheet = std::make_unique<platform::CellSheet>();
  sheet->cellWidth = sheet->cellHeight = 64;
  sheet->count = 16;
  // 16 cells of 64 x 64 RGBA pixels: 262144 bytes.
  sheet->rgba.resize(16 * 64 * 64 * 4);
  for (int c = 0; c < 16; ++c) {
    uint8_t* p = sheet->rgba.data() + c * 64 * 64 * 4;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x, p += 4) {
        const double d = std::hypot(x - 31.5, y - 31.5);
        // Alpha is 28.5 minus the distance from the centre, clamped: opaque inside 27.5 pixels,
        // clear beyond 28.5, and at distance 28 it is 0.5, stored as 127.
        const double a = std::clamp(28.0 - d + 0.5, 0.0, 1.0);
        // Grey level 200 + 3c, so cell 15 is 245.
        p[0] = p[1] = p[2] = static_cast<uint8_t>(200 + c * 3);
        p[3] = static_cast<uint8_t>(a * 255);
      }
    }
  }
  return sheet;
}

// Start-up is measured from the parent's launch stamp to the end of the first Flip.
int Child(int argc, char** argv, int64_t launched) {
  if (int status = platform::sdl::Start(argc, argv)) return status;
  auto* graphics = dynamic_cast<platform::sdl::SdlGraphics*>(&platform::Graphics());
  // The sheet becomes a drawable image before the window is opened.
  auto sheet = graphics->MakeImage(TileSheet(), platform::IMAGE_DEFAULT_FLAGS);
  platform::SetAppTitle("Pipvane start-up");
  platform::OpenWindow(800, 600, 0, 60, 0);
  platform::SetBlend(platform::BLEND_ALPHA);
  platform::Cls();
  platform::Flip();
  const double startup = (platform::sdl::MonotonicNanos() - launched) / 1e6;

  // A busy frame: the board full of tiles, each two cells at 0.75, a panel and two texts.
  std::vector<double> costs;
  // 180 frames, about three seconds at 60 frames a second.
  for (int frame = 0; frame < 180; ++frame) {
    const int64_t t0 = platform::sdl::MonotonicNanos();
    platform::Cls();
    platform::SetColor(30, 30, 30);
    platform::DrawRect(0, 0, 384, 384);
    platform::SetScale(0.75f, 0.75f);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        platform::SetColor(120, 90, 40);
        // The lower layer uses cells 7 to 10, the upper one cells 0 to 5.
        platform::DrawImage(sheet, x * 48.0f, y * 48.0f, 7 + (x + y) % 4);
        platform::SetColor(255, 255, 200);
        platform::DrawImage(sheet, x * 48.0f, y * 48.0f, (x * y) % 6);
      }
    }
    for (int i = 0; i < 8; ++i) platform::DrawImage(sheet, 500.0f + (i % 2) * 48, 40.0f + i * 24, i % 6);
    platform::SetScale(1, 1);
    platform::DrawText("123456", 20, 432);
    platform::DrawText("78", 400, 432);
    platform::DrawRect(5, 452, 400, 16);
    // Flushing submits the batched draw calls, so each cost covers the drawing but not the wait
    // for pacing inside Flip.
    SDL_RenderFlush(graphics->Renderer());
    costs.push_back((platform::sdl::MonotonicNanos() - t0) / 1e6);
    platform::Flip();
  }
  std::sort(costs.begin(), costs.end());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s %.2f %ld %.3f %.3f\n", graphics->RendererName().c_str(), startup, usage.ru_maxrss,
              costs[costs.size() / 2], costs[costs.size() * 99 / 100]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode carries the launch stamp taken just before the spawn.
  if (argc > 2 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv, std::atoll(argv[2]));

  const int runs = 5;
  std::vector<double> startups, medians, p99s;
  long peak = 0;
  std::string renderer;
  for (int run = 0; run < runs; ++run) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string launched = std::to_string(platform::sdl::MonotonicNanos());
    // /proc/self/exe starts this same executable; argv[0] is only handed on.
    char* childArgv[] = {argv[0], const_cast<char*>("--child"), const_cast<char*>(launched.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgv, environ) != 0) return 1;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets fgets see end of file if the child exits without a line.
    close(pipeFds[1]);
    char line[256] = {};
    FILE* out = fdopen(pipeFds[0], "r");
    const bool got = std::fgets(line, sizeof line, out) != nullptr;
    std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    char name[64];
    double startup, median, p99;
    long rss;
    // All five fields must parse; the renderer name is read as one word of at most 63 characters.
    if (!got || std::sscanf(line, "%63s %lf %ld %lf %lf", name, &startup, &rss, &median, &p99) != 5) {
      std::fprintf(stderr, "run %d gave nothing (exit %d)\n", run, WEXITSTATUS(status));
      return 1;
    }
    renderer = name;
    startups.push_back(startup);
    medians.push_back(median);
    p99s.push_back(p99);
    // The peak reported is the largest of all runs.
    peak = std::max(peak, rss);
  }
  std::sort(startups.begin(), startups.end());
  std::sort(medians.begin(), medians.end());
  std::printf("renderer                    %s\n", renderer.c_str());
  std::printf("start-up to first frame     median %.1f ms, best %.1f, worst %.1f (%d runs, from spawn)\n",
              startups[runs / 2], startups.front(), startups.back(), runs);
  std::printf("peak memory                 %.1f MB (max resident, worst run)\n", peak / 1024.0);
  // The drawing median is the median of the per-run medians, and p99 is the worst run's p99.
  std::printf("full board frame, drawing   median %.3f ms, p99 %.3f ms\n", medians[runs / 2],
              *std::max_element(p99s.begin(), p99s.end()));
  return 0;
}
