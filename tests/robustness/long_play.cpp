// The scripted long game: its player, its per-frame checks and its cheap drawing backend.
#include "tests/robustness/long_play.h"

#include <malloc.h>

#include <algorithm>

#include "app/game.h"
#include "model/board.h"
#include "model/player.h"
#include "tests/model/board_invariants.h"

#if defined(__SANITIZE_ADDRESS__)
// Either compiler's sign of the address sanitizer selects its runtime's byte count over glibc's
// mallinfo2 in LiveHeapBytes.
#define PIPVANE_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIPVANE_ASAN_HEAP 1
#endif
#endif
#if defined(PIPVANE_ASAN_HEAP)
// The sanitizer runtime's own count; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace long_play {
namespace {

// Board cells are square; with BoardCells the board spans 8 * 48 = 384 pixels from the window's
// top left, which the planners use to turn cells into pointer positions.
constexpr int CellPixels = 48;
constexpr int BoardCells = 8;
// Heap is sampled only on multiples of HeapSampleEvery, so the warm-up baseline is taken at frame
// 3600 - 3600 % 1000 = 3000.
constexpr int WarmUpFrames = 3600;
constexpr int HeapSampleEvery = 1000;
constexpr int LongIdleEvery = 40000;  // frames between two spells in which life runs out
constexpr int LongIdleFrames = 3500;  // a full life drains in 3334 frames
// Counted in placement searches that found no legal spot, not in raw frames; reaching it calls
// Restart.
constexpr int StuckFramesBeforeNewGame = 600;
// Once set, careless play lasts until Restart clears it.
constexpr int CarelessEvery = 50000;  // frames between two spells of filling the board on purpose
// Far above what one frame can hold (64 removed tiles, a label per step), far below a leak.
constexpr int MostRecords = 160;

// False for NaN and for both infinities.
bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// Under the sanitizer its runtime reports live bytes directly; otherwise glibc's in-use arena
// bytes plus bytes in mmapped blocks are summed.
size_t LiveHeapBytes() {
#if defined(PIPVANE_ASAN_HEAP)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Only the first fault is kept, so the message Broken reports names what went wrong first, not the
// last of a cascade.
void CountingGraphics::Fault(const std::string& what) {
  if (fault.empty()) fault = what;
}

void CountingGraphics::SetColor(int red, int green, int blue) {
  ++callsThisFrame;
  for (int c : {red, green, blue})
    if (c < 0 || c > 255) Fault("colour channel " + std::to_string(c));
}

void CountingGraphics::SetAlpha(float alpha) {
  ++callsThisFrame;
  // The layer clamps alpha to 0 to 1 (a fading tile's last frame goes below 0), so only a
  // value that is not a number is wrong.
  if (!Finite(alpha)) Fault("alpha that is not a number");
}

void CountingGraphics::SetScale(float x, float y) {
  ++callsThisFrame;
  // Written as a negated range so a NaN scale, which fails every comparison, also faults; only x
  // appears in the message.
  if (!(x > 0.0f && y > 0.0f && x <= 1.0f && y <= 1.0f)) Fault("scale " + std::to_string(x));
}

void CountingGraphics::DrawRect(float x, float y, float width, float height) {
  ++callsThisFrame;
  ++rects;
  // Negated comparisons again catch NaN sizes; zero width or height is allowed.
  if (!Finite(x) || !Finite(y) || !(width >= 0.0f) || !(height >= 0.0f))
    Fault("rectangle " + std::to_string(width) + " x " + std::to_string(height));
}

void CountingGraphics::DrawImage(const platform::ImageRef& image, float x, float y, int cell) {
  ++callsThisFrame;
  ++images;
  if (!image) Fault("a tile drawn from no image");
  // The tile sheet is addressed by cells 0 to 15.
  if (cell < 0 || cell >= 16) Fault("sheet cell " + std::to_string(cell));
  if (!Finite(x) || !Finite(y)) Fault("tile at a position that is not a number");
}

void CountingGraphics::DrawText(const std::string& text, float x, float y) {
  ++callsThisFrame;
  ++texts;
  // Any label must have 1 to 32 characters.
  if (text.empty() || text.size() > 32) Fault("text of " + std::to_string(text.size()) + " characters");
  if (!Finite(x) || !Finite(y)) Fault("text at a position that is not a number");
}

// The frame's call count becomes the peak only if it is larger.
void CountingGraphics::Flip() { mostCallsInAFrame = std::max(mostCallsInAFrame, callsThisFrame); }

Game::Game(uint32_t seed)
    : _installed(&_input, &_audio, &_random, &_log, nullptr, nullptr), _botState(seed * 2654435761u + 1), _seed(seed) {
  platform::SetGraphics(&_graphics);
  platform::SetSystem(&_system);
  // Button memory from an earlier game in the same process is cleared before the units and the
  // game start.
  ButtonState.reset();
  StartUnits();
  StartGame(seed);
}

Game::~Game() {
  // The fakes::Installed member restores the others.
  platform::SetGraphics(nullptr);
  platform::SetSystem(nullptr);
}

// One multiply-and-add step of 32-bit state; the low 8 bits are dropped before the modulo, and n
// must be positive, giving 0 to n-1.
int Game::Next(int n) {
  _botState = _botState * 1664525u + 1013904223u;
  return static_cast<int>((_botState >> 8) % static_cast<uint32_t>(n));
}

std::string Game::Play(long long frames) {
  for (long long i = 0; i < frames; ++i) {
    // The plan is refilled only when drained, so a planned sequence such as press, drag, release
    // always runs in order.
    if (_plan.empty()) Plan();
    FrameInput in = _plan.front();
    _plan.pop_front();
    std::string broken = Frame(in);
    // The first broken frame stops the run; heapAtEnd is then left unset.
    if (!broken.empty()) return "frame " + std::to_string(_stats.frames) + ": " + broken;
  }
  _stats.heapAtEnd = LiveHeapBytes();
  return "";
}

std::string Game::Idle(int frames) {
  // Dropping the plan means the bot resumes with a fresh decision after idling.
  _plan.clear();
  const FrameInput still = Still();
  for (int i = 0; i < frames; ++i) {
    std::string broken = Frame(still);
    if (!broken.empty()) return "idle frame " + std::to_string(i) + ": " + broken;
  }
  _stats.heapAtEnd = LiveHeapBytes();
  return "";
}

std::string Game::Frame(const FrameInput& in) {
  _input.x = in.x;
  _input.y = in.y;
  _input.buttonsDown[platform::MOUSE_LEFT] = in.left ? 1 : 0;
  _input.keysDown[platform::KEY_LSHIFT] = in.shift ? 1 : 0;
  if (in.rightHits) _input.PressButton(platform::MOUSE_RIGHT, in.rightHits);
  if (in.xHits) _input.PressKey(platform::KEY_X, in.xHits);
  if (in.spaceHits) _input.PressKey(platform::KEY_SPACE, in.spaceHits);
  if (in.zHits) _input.PressKey(platform::KEY_Z, in.zHits);
  // Total presses this frame feed the turn-frame count and the peak of presses.
  int hits = in.rightHits + in.xHits + in.spaceHits + in.zHits;
  if (hits > 0) ++_stats.turnFrames;
  _stats.mostHitsInAFrame = std::max(_stats.mostHitsInAFrame, hits);
  _last = in;

  // A notice is detected by comparing the fake system's count before and after the frame.
  const int noticesBefore = _system.notices;
  if (RunFrame() != 0) return "the frame loop ended with neither Escape nor a close request";
  ++_stats.frames;
  // The fakes write down every query and draw; an hour of them is not what is being measured.
  _input.queries.clear();
  _random.requests.clear();

  // Only the Shift, right click and Z combination that PlanInfection sends counts a virus cue as a
  // Z infection.
  bool zFrame = in.zHits > 0 && in.shift && in.rightHits > 0;
  for (const std::string& cue : _audio.plays) {
    ++_stats.cues[cue];
    if (cue == "place.wav") ++_stats.placements;
    if (cue == "noway.wav") ++_stats.refusals;
    if (cue == "virus.wav" && zFrame) ++_stats.zInfections;
  }
  _audio.plays.clear();
  if (_system.notices > noticesBefore) {
    ++_stats.notices;
    // A notice while no legal move exists is credited to a full board rather than to lost life.
    if (!Grid->DoLegalMovesExist()) ++_stats.noticesFromFullBoard;
  }

  if (_stats.frames % HeapSampleEvery == 0) {
    size_t heap = LiveHeapBytes();
    if (_stats.frames == WarmUpFrames - WarmUpFrames % HeapSampleEvery) _stats.heapAfterWarmUp = heap;
    _stats.mostHeap = std::max(_stats.mostHeap, heap);
  }
  return Broken();
}

// Checks run board, cells, counters, animation records, player, drawing; the first failure is
// returned as text and an empty string means the frame is sound.
std::string Game::Broken() {
  const TGrid& grid = *Grid;
  std::string board = board_invariants::Broken(grid);
  if (!board.empty()) return board;
  for (int x = 0; x < BoardCells; ++x)
    for (int y = 0; y < BoardCells; ++y) {
      int value = grid._values[x][y];
      if (value < 0 || value > 6) return "pip value " + std::to_string(value);
      // Empty cells carry no colour or angle worth checking.
      if (value == 0) continue;
      if (grid._colors[x][y] < 0 || grid._colors[x][y] > 5) return "colour value " + std::to_string(grid._colors[x][y]);
      if (grid._angles[x][y] < -1 || grid._angles[x][y] > 3) return "tile angle " + std::to_string(grid._angles[x][y]);
    }
  if (grid._spacesFilled < 0 || grid._spacesFilled > 64) return "_spacesFilled " + std::to_string(grid._spacesFilled);
  if (grid._wait < 0 || grid._wait > 30) return "_wait " + std::to_string(grid._wait);
  if (grid._combo < 0) return "combo " + std::to_string(grid._combo);
  // The peak combo is taken only after the combo passed its check.
  _stats.mostCombo = std::max(_stats.mostCombo, grid._combo);
  if (grid._player != Player) return "the board credits someone other than the player";

  const TGridAnimations& anims = *grid._gridAnims;
  _stats.mostClears = std::max(_stats.mostClears, anims._clears.Count());
  _stats.mostSliders = std::max(_stats.mostSliders, anims._sliders.Count());
  _stats.mostScores = std::max(_stats.mostScores, anims._scores.Count());
  _stats.mostQueued = std::max({_stats.mostQueued, grid._checkAt.Count(), grid._nextCheckAt.Count()});
  // Record and queue counts above MostRecords are treated as a pile-up, not a busy frame.
  if (anims._clears.Count() > MostRecords || anims._sliders.Count() > MostRecords ||
      anims._scores.Count() > MostRecords)
    return "animation records pile up";
  if (grid._checkAt.Count() > MostRecords || grid._nextCheckAt.Count() > MostRecords) return "queued cells pile up";

  const TPlayer& player = *Player;
  if (player.life < 0 || player.life > TPlayer::DefaultLife) return "life " + std::to_string(player.life);
  if (player._lifePause < 0 || player._lifePause > 180) return "pause " + std::to_string(player._lifePause);
  // Score must never drop within a game; Restart resets _lastScore so a new game's lower score
  // passes.
  if (player.Score() < _lastScore) return "the score went down";
  _lastScore = player.Score();
  if (player.angle < 0 || player.angle > 3) return "carried angle " + std::to_string(player.angle);
  if (const TDominoRef& piece = player.active) {
    if (piece->angle < 0 || piece->angle > 3) return "piece in hand at angle " + std::to_string(piece->angle);
    for (int half = 0; half < 2; ++half) {
      if (piece->numbers[half] < 1 || piece->numbers[half] > 6) return "piece in hand with a bad pip value";
      if (piece->colors[half] < 0 || piece->colors[half] > 5) return "piece in hand with a bad colour";
    }
  }
  // The well must always show three pieces ahead.
  if (player.Well->PreviewLength() != 3) return "preview of " + std::to_string(player.Well->PreviewLength());
  if (!_graphics.fault.empty()) return "drawn: " + _graphics.fault;
  return "";
}

// Each waiting frame holds the pointer at the last position with nothing pressed.
void Game::PlanWait(int frames) {
  const FrameInput still = Still();
  for (int i = 0; i < frames; ++i) _plan.push_back(still);
}

// Long idle wins first, then the careless flag, then an empty hand; otherwise r in 0 to 99 picks
// placement 62 times in 100, a miss 15, a turn storm 10, an infection 6 and a wait of 1 to 60
// frames 7; careless play forces placement.
void Game::Plan() {
  if (_stats.frames - _lastLongIdle >= LongIdleEvery) {
    // Life runs out; the notice comes with the next deal.
    _lastLongIdle = _stats.frames;
    PlanWait(LongIdleFrames);
    return;
  }
  if (_stats.frames - _lastCareless >= CarelessEvery) {
    _lastCareless = _stats.frames;
    _careless = true;
  }
  if (!Player->active) {
    // Hand empty, board busy: a turn asked for now waits for the next piece.
    if (Next(20) == 0)
      PlanTurnStorm();
    else
      PlanWait(1);
    return;
  }
  int r = Next(100);
  if (_careless || r < 62)
    PlanPlacement();
  else if (r < 77)
    PlanMiss();
  else if (r < 87)
    PlanTurnStorm();
  else if (r < 93)
    PlanInfection();
  else
    PlanWait(1 + Next(60));
}

// Every angle and cell is tried; each legal spot scores one per orthogonal neighbour of either
// half with the same pips.
void Game::PlanPlacement() {
  const TDomino& piece = *Player->active;
  struct Spot {
    int x, y, angle, score;
  };
  std::vector<Spot> spots;
  TDomino trial = piece;
  for (int angle = 0; angle < 4; ++angle) {
    trial.angle = angle;
    for (int x = 0; x < BoardCells; ++x)
      for (int y = 0; y < BoardCells; ++y) {
        if (!Grid->IsValidPlacement(x, y, trial)) continue;
        // Equal pips beside either half, so that the player clears often enough to keep going.
        int score = 0;
        // The second half sits at the first half's cell moved by the angle's offset.
        int px = x + Rotation::XOffset(angle), py = y + Rotation::YOffset(angle);
        const int at[2][2] = {{x, y}, {px, py}};
        for (int half = 0; half < 2; ++half)
          for (int d = 0; d < 4; ++d) {
            int nx = at[half][0] + Rotation::XOffset(d), ny = at[half][1] + Rotation::YOffset(d);
            // Range is checked before indexing so neighbours off the board are skipped.
            if (Grid->AreCoordinatesInRange(nx, ny) && Grid->_values[nx][ny] == trial.numbers[half]) ++score;
          }
        spots.push_back({x, y, angle, score});
      }
  }
  if (spots.empty()) {
    // No room anywhere: the board stays full until a new game.
    if (++_stuckFrames >= StuckFramesBeforeNewGame) {
      Restart();
      return;
    }
    PlanMiss();
    return;
  }
  _stuckFrames = 0;
  // A uniformly random legal spot is the default pick.
  Spot pick = spots[static_cast<size_t>(Next(static_cast<int>(spots.size())))];
  if (_careless) {
    // Away from equal pips, so nothing clears and the board fills.
    int least = spots.front().score;
    for (const Spot& s : spots) least = std::min(least, s.score);
    std::vector<Spot> quiet;
    for (const Spot& s : spots)
      if (s.score == least) quiet.push_back(s);
    pick = quiet[static_cast<size_t>(Next(static_cast<int>(quiet.size())))];
  } else if (Next(5) != 0) {
    int best = 0;
    for (const Spot& s : spots) best = std::max(best, s.score);
    std::vector<Spot> good;
    for (const Spot& s : spots)
      if (s.score == best) good.push_back(s);
    pick = good[static_cast<size_t>(Next(static_cast<int>(good.size())))];
  }

  FrameInput at;
  // A random pixel inside the chosen cell, so presses do not always land on cell corners.
  at.x = pick.x * CellPixels + Next(CellPixels);
  at.y = pick.y * CellPixels + Next(CellPixels);
  // For a piece at angle 3 and a pick at angle 1: (1 - 3 + 4) % 4 = 2, so two right clicks; a turn
  // of 3 is sent as one Z press instead.
  int turn = (pick.angle - piece.angle + 4) % 4;
  FrameInput first = at;
  if (turn == 3)
    first.zHits = 1;  // one counter-clockwise
  else if (turn > 0)
    first.rightHits = turn;
  _plan.push_back(first);
  // The turn frame precedes the press, so the piece is already at its angle when released.
  PlanPressAndRelease(at, at, Next(36));
}

void Game::PlanMiss() {
  FrameInput down;
  FrameInput release;
  // Four kinds of miss: over a taken cell, in the side panel, a drag far above and left, or a
  // release far right and below.
  switch (Next(4)) {
    case 0: {
      // Over a tile where the piece does not fit.
      std::vector<std::pair<int, int>> taken = OccupiedCells();
      if (taken.empty()) {
        PlanTurnStorm();
        return;
      }
      auto cell = taken[static_cast<size_t>(Next(static_cast<int>(taken.size())))];
      release.x = cell.first * CellPixels + Next(CellPixels);
      release.y = cell.second * CellPixels + Next(CellPixels);
      down = release;
      break;
    }
    case 1:
      // Beside the board, in the panel.
      release.x = BoardCells * CellPixels + Next(800 - BoardCells * CellPixels);
      release.y = Next(600);
      down = release;
      break;
    case 2:
      // Pressed on the board, dragged far above and left of the window, released there.
      down.x = Next(BoardCells * CellPixels);
      down.y = Next(BoardCells * CellPixels);
      // Release x runs from -48 down to -48 - 99999 = -100047, likewise y.
      release.x = -CellPixels - Next(100000);
      release.y = -CellPixels - Next(100000);
      break;
    default:
      // Far beyond the window's right and bottom edges.
      release.x = 800 + Next(1000000);
      release.y = 600 + Next(1000000);
      down = release;
      break;
  }
  PlanPressAndRelease(down, release, Next(10));
}

// Three frames: button down at down, held while at release, then up at release; _last follows so
// the waits after hold the pointer there.
void Game::PlanPressAndRelease(FrameInput down, FrameInput release, int waitAfter) {
  down.left = true;
  _plan.push_back(down);
  FrameInput dragged = release;
  dragged.left = true;
  _plan.push_back(dragged);
  release.left = false;
  _plan.push_back(release);  // the frame that finds the button up places or refuses
  _last = release;
  PlanWait(waitAfter);
}

// Cells are listed column by column, x outer.
std::vector<std::pair<int, int>> Game::OccupiedCells() const {
  std::vector<std::pair<int, int>> taken;
  for (int x = 0; x < BoardCells; ++x)
    for (int y = 0; y < BoardCells; ++y)
      if (Grid->_values[x][y] != 0) taken.emplace_back(x, y);
  return taken;
}

// Only the pointer position carries over; every other field keeps FrameInput's defaults.
FrameInput Game::Still() const {
  FrameInput still;
  still.x = _last.x;
  still.y = _last.y;
  return still;
}

void Game::PlanTurnStorm() {
  // Starting from _last keeps the pointer where it was while the storm hits.
  FrameInput storm = _last;
  storm.left = false;
  storm.shift = Next(3) == 0;
  switch (Next(4)) {
    // One kind of press with 1 to 600 hits; a quarter of storms add 0 to 299 more Z hits on top,
    // and a third hold Shift.
    case 0: storm.rightHits = 1 + Next(600); break;
    case 1: storm.xHits = 1 + Next(600); break;
    case 2: storm.spaceHits = 1 + Next(600); break;
    default: storm.zHits = 1 + Next(600); break;
  }
  if (Next(4) == 0) storm.zHits += Next(300);
  _plan.push_back(storm);
  _last = storm;
  PlanWait(1 + Next(5));
}

void Game::PlanInfection() {
  std::vector<std::pair<int, int>> taken = OccupiedCells();
  FrameInput z;
  // With no taken cells, or one time in six, the pointer goes left of the window, across the top
  // width, or below the window.
  if (taken.empty() || Next(6) == 0) {
    // Over an empty cell or outside the board: nothing happens.
    z.x = Next(2) ? -CellPixels - Next(5000) : Next(800);
    z.y = Next(2) ? Next(600) : 600 + Next(5000);
  } else {
    auto cell = taken[static_cast<size_t>(Next(static_cast<int>(taken.size())))];
    z.x = cell.first * CellPixels + Next(CellPixels);
    z.y = cell.second * CellPixels + Next(CellPixels);
  }
  // Shift with a clockwise turn leaves the Z hit for the shell's own query.
  z.shift = true;
  // One right click and one Z press on the same Shift frame, matching the zFrame test in Frame.
  z.rightHits = 1;
  z.zHits = 1;
  _plan.push_back(z);
  _last = z;
  PlanWait(1 + Next(20));
}

void Game::Restart() {
  _stuckFrames = 0;
  _careless = false;
  ++_stats.games;
  _lastScore = 0;
  // Each new game takes the next seed, so games differ; one still frame follows before planning
  // resumes.
  StartGame(++_seed);
  PlanWait(1);
}

}  // namespace long_play
