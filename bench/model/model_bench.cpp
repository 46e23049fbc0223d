// Speed of the rules: whole frames of a scripted game, and one match step on a crowded board.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/board.h"
#include "model/player.h"
#include "tests/model/scripted_game.h"

namespace {

// Frames of the replayed game: player, board and the shell's handling of the piece.
void ModelFrames(benchmark::State& state) {
  scripted_game::Game game(20240611, false);
  for (auto _ : state) game.Frame();
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["placements"] = game.stats.placements;
}
BENCHMARK(ModelFrames);

// A full board of lying dominoes, every first half a 3: each even column is a group of
// eight, so one step removes 32 tiles and slides 32 partners.
struct Crowded {
  TGrid start;
  TGrid grid;

  Crowded() {
    BuildPipPairs();
    start._player = grid._player = std::make_shared<TPlayer>();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; x += 2) {
        start._values[x][y] = 3;
        start._colors[x][y] = 0;
        start._angles[x][y] = Rotation::LeftHalf;
        start._values[x + 1][y] = 1 + (x + 2 * y) % 5 + ((x + 2 * y) % 5 >= 2);
        start._colors[x + 1][y] = 1;
        start._angles[x + 1][y] = Rotation::RightHalf;
      }
    start._spacesFilled = 64;
    for (int x = 0; x < 8; x += 2) start._checkAt.AddLast(TIntPair::Create(x, 0));
  }

  void Reset() {
    grid._values = start._values;
    grid._angles = start._angles;
    grid._colors = start._colors;
    grid._spacesFilled = start._spacesFilled;
    grid._combo = 0;
    grid._checkAt.Clear();
    for (const auto& p : start._checkAt) grid._checkAt.AddLast(p);
    grid._nextCheckAt.Clear();
    grid._gridAnims->Reset();
    grid._gridAnims->_scores.Clear();
  }
};

void CrowdedCheckMatches(benchmark::State& state) {
  Crowded crowded;
  for (auto _ : state) {
    crowded.Reset();
    crowded.grid.CheckMatches();
    benchmark::DoNotOptimize(crowded.grid._spacesFilled);
  }
  state.counters["removed"] = 64 - crowded.grid._spacesFilled;
}
BENCHMARK(CrowdedCheckMatches);

// What the reset alone costs, to take away from the figure above.
void CrowdedResetOnly(benchmark::State& state) {
  Crowded crowded;
  for (auto _ : state) {
    crowded.Reset();
    benchmark::DoNotOptimize(crowded.grid._spacesFilled);
  }
}
BENCHMARK(CrowdedResetOnly);

}  // namespace

BENCHMARK_MAIN();
