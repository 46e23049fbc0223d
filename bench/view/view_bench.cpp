// Prints the CPU cost of drawing frames: empty, board only, and full (64 tiles, 20 animation
// records, the panel, previews and texts), unpaced and paced at 60 fps. Needs a display.
//
// Usage: view_bench [unpaced frames, default 600] [paced seconds per kind, default 5]
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/sdl_graphics.h"
#include "view/grid_view.h"
#include "view/player_view.h"

namespace {

// The 60 fps frame budget in milliseconds, 16.67. The unpaced table divides each frame's CPU time
// by it, so 1.000 means one whole frame's budget.
constexpr double kBudgetMs = 1000.0 / 60.0;

// Returns the given clock as seconds in a double. It is called with both process CPU time and the
// monotonic clock, so the two figures cover the same span.
double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Every cell holds a tile; pip values, angles and colour values cycle through all they can be.
void FillBoard(TGrid& grid) {
  for (int x = 0; x < grid._width; ++x)
    for (int y = 0; y < grid._height; ++y) {
      // i numbers the cells column by column. Because 6 and 5 differ, neighbouring cells get mixed
      // values: at x=1, y=2, i is 10, giving pips 5, angle 1 and colour 4.
      int i = x * grid._height + y;
      grid._values[x][y] = 1 + i % 6;
      grid._angles[x][y] = -1 + i % 5;
      grid._colors[x][y] = i % 6;
    }
}

// Twenty records part-way through their animations: fades at different lives, slides between
// cells, labels rising.
void FillAnimations(TGridAnimations& anims) {
  for (int i = 0; i < 8; ++i) {
    anims.AddPoof(i % 6, 1 + i % 6, static_cast<float>(i), static_cast<float>(7 - i));
    // Overrides the fade's starting life of 15, so the eight fades sit at lives 15 down to 8.
    anims._clears.Last()->life = static_cast<float>(15 - i);
  }
  for (int i = 0; i < 8; ++i) {
    anims.AddSlider(i % 6, 6 - i % 6, static_cast<float>(i), static_cast<float>(i % 4), i % 4);
    // Each slider is stepped i+1 times, so the eight stand 1 to 8 steps along their 15-step
    // slides.
    for (int step = 0; step <= i; ++step) anims._sliders.Last()->Update();
  }
  for (int i = 0; i < 4; ++i)
    anims.AddScore(i, 250 * (i + 1), static_cast<float>(i * 2), 2.0f - 0.3f * static_cast<float>(i));
}

struct Figures {
  double cpuMs;   // process CPU per frame
  double wallMs;  // wall time per frame
};

// Runs `frames` frames of draw + show, after a few to warm the textures up.
Figures Measure(int frames, const std::function<void()>& draw, const std::function<void()>& show) {
  // Thirty untimed frames first, so first-use costs such as texture creation stay out of the
  // timings.
  for (int i = 0; i < 30; ++i) {
    platform::Cls();
    draw();
    show();
  }
  double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
  for (int i = 0; i < frames; ++i) {
    platform::Cls();
    draw();
    show();
  }
  double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = Seconds(CLOCK_MONOTONIC) - wall0;
  // Per-frame averages in milliseconds. frames is at least 1 from main, at least 10 for the
  // views-alone runs and at least 60 when paced, so the division never sees zero.
  return {cpu * 1000.0 / frames, wall * 1000.0 / frames};
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument reads as 0 and is raised to 1 frame; the paced seconds are raised to at
  // least 1 the same way.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  const double pacedSeconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  // Later loads use paths relative to this folder, as the Pips.png message below shows.
  if (chdir(PIPVANE_GAME_DIR) != 0) {
    std::fprintf(stderr, "can't find the game's folder %s\n", PIPVANE_GAME_DIR);
    return 1;
  }
  platform::sdl::SdlGraphics graphics(platform::sdl::RendererChoice::Software);
  platform::SetGraphics(&graphics);
  if (!platform::OpenWindow(800, 600, 0, 60, 0)) {
    std::fprintf(stderr, "can't open the window: %s\n", SDL_GetError());
    return 1;
  }
  // Alpha blending is set once and holds for every frame of every run.
  platform::SetBlend(platform::BLEND_ALPHA);

  auto drawer = std::make_shared<TDominoView>();
  // PipsImage is tested only after the view has been made; if it is empty, the bench stops before
  // drawing anything.
  if (!PipsImage) {
    std::fprintf(stderr, "can't load Pips.png from %s\n", PIPVANE_GAME_DIR);
    return 1;
  }
  // Must come before the TPlayer below, because its piece supply deals its previews as it is made.
  BuildPipPairs();

  auto boardOnly = std::make_shared<TGrid>();
  FillBoard(*boardOnly);
  auto boardOnlyView = TGridView::Create(boardOnly, drawer);

  auto full = std::make_shared<TGrid>();
  FillBoard(*full);
  FillAnimations(*full->_gridAnims);
  auto fullView = TGridView::Create(full, drawer);
  auto player = std::make_shared<TPlayer>();
  // Takes the first preview piece; GetNext deals a replacement, so the preview ring stays full.
  player->active = player->Well->GetNext();
  player->Cursor->X = 200;
  player->Cursor->Y = 180;
  // Cells are 48 pixels wide, so the cursor's cell is 200/48 = 4 across and 180/48 = 3 down.
  player->Cursor->TileX = 200 / 48;
  player->Cursor->TileY = 180 / 48;
  player->_isValidPlay = 1;
  player->_score = 123456;
  player->_dominos = 789;
  player->life = 37000;
  auto playerView = TPlayerView::Create(player, drawer);

  struct Kind {
    const char* name;
    std::function<void()> draw;
  } kinds[] = {
      {"empty", [] {}},
      {"board only", [&] { boardOnlyView->Draw(); }},
      {"full", [&] {
         fullView->Draw();
         playerView->Draw();
       }},
  };

  SDL_Renderer* renderer = graphics.Renderer();
  // showNow presents at once, so the unpaced runs go as fast as drawing allows. showPaced goes
  // through platform::Flip for the 60 fps runs.
  auto showNow = [renderer] { SDL_RenderPresent(renderer); };
  auto showPaced = [] { platform::Flip(); };

  std::printf("renderer: %s, display %s\n", graphics.RendererName().c_str(),
              std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)");
  std::printf("\nunpaced, %d frames each (CPU of this process; the X server's own apart)\n", frames);
  std::printf("%-12s %10s %10s %12s\n", "frame", "CPU ms", "wall ms", "of 16.67 ms");
  Figures unpaced[3];
  for (int k = 0; k < 3; ++k) {
    unpaced[k] = Measure(frames, kinds[k].draw, showNow);
    std::printf("%-12s %10.3f %10.3f %12.3f\n", kinds[k].name, unpaced[k].cpuMs, unpaced[k].wallMs,
                unpaced[k].cpuMs / kBudgetMs);
  }
  // How many times the CPU cost of a board-only frame the full frame costs.
  std::printf("full / board only: %.2f\n", unpaced[2].cpuMs / unpaced[1].cpuMs);

  // The same frames with nothing behind the drawing calls: what the views cost by themselves.
  platform::SetGraphics(nullptr);
  std::printf("\nviews alone (drawing layer that draws nothing), %d frames each\n", frames * 10);
  // Starts at 1: the empty kind draws nothing, with or without a drawing layer.
  for (int k = 1; k < 3; ++k) {
    Figures alone = Measure(frames * 10, kinds[k].draw, [] {});
    std::printf("%-12s %10.4f ms CPU\n", kinds[k].name, alone.cpuMs);
  }
  // The real layer goes back before the paced runs, which draw and flip for real.
  platform::SetGraphics(&graphics);

  // Five seconds at 60 frames give 300 frames per kind.
  const int pacedFrames = static_cast<int>(pacedSeconds * 60.0);
  std::printf("\npaced at 60 fps, %d frames each\n", pacedFrames);
  std::printf("%-12s %10s %10s %12s\n", "frame", "CPU ms", "wall ms", "% of a core");
  for (int k = 0; k < 3; ++k) {
    Figures paced = Measure(pacedFrames, kinds[k].draw, showPaced);
    std::printf("%-12s %10.3f %10.3f %12.2f\n", kinds[k].name, paced.cpuMs, paced.wallMs,
                100.0 * paced.cpuMs / paced.wallMs);
  }

  // The image is released while the drawing layer is still set, and the layer is detached before
  // graphics goes out of scope.
  PipsImage.reset();
  platform::SetGraphics(nullptr);
  return 0;
}
