// Figures for the whole game on a real display (run it under X): start-up to the first presented
// frame, peak memory, and the CPU share of the process while a game is played at 60 fps.
// Each figure comes from a fresh child process; nothing passes or fails.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/startup.h"
#include "platform/system.h"

// posix_spawn takes the environment explicitly; handing on this one lets each child and the
// untouched game reach the same display as this process.
extern char** environ;

namespace {

using platform::sdl::MonotonicNanos;

// Counted by CountingGraphics::Flip; PlayingInput derives every scripted click and pointer cell
// from it, so the script advances once per presented frame.
int gFrames = 0;         // frames presented
int64_t gFirstFrame = 0;  // when the first one was
// Child sets it: 1 for a start-up run, so Escape already reads held after the first Flip; for 20
// seconds of play it is 1 + 20 * 60 = 1201.
int gEndFrame = 1;       // Escape is held from this frame on

// The real drawing layer, counting presented frames.
class CountingGraphics final : public platform::IGraphics {
 public:
  // Only a reference is kept; the wrapped layer must outlive this object, as it does inside Child,
  // where the game runs to its end on the same stack frame.
  explicit CountingGraphics(platform::IGraphics& real) : _real(real) {}
  platform::ImageRef LoadImage(const std::string& path, int w, int h, int first, int count,
                               int flags) override {
    return _real.LoadImage(path, w, h, first, count, flags);
  }
  int OpenWindow(int w, int h, int depth, int hertz, int flags) override {
    return _real.OpenWindow(w, h, depth, hertz, flags);
  }
  void SetBlend(int mode) override { _real.SetBlend(mode); }
  void SetColor(int r, int g, int b) override { _real.SetColor(r, g, b); }
  void SetAlpha(float a) override { _real.SetAlpha(a); }
  void SetScale(float x, float y) override { _real.SetScale(x, y); }
  void DrawRect(float x, float y, float w, float h) override { _real.DrawRect(x, y, w, h); }
  void DrawImage(const platform::ImageRef& image, float x, float y, int cell) override {
    _real.DrawImage(image, x, y, cell);
  }
  void DrawText(const std::string& text, float x, float y) override { _real.DrawText(text, x, y); }
  void Cls() override { _real.Cls(); }
  // Counts after the real present returns, so the first frame's stamp includes the time the first
  // presentation took.
  void Flip() override {
    _real.Flip();
    // The pre-increment makes the stamp happen exactly once, on the first presented frame.
    if (++gFrames == 1) gFirstFrame = MonotonicNanos();
  }

 private:
  platform::IGraphics& _real;
};

// The real input, still drained by every query, with a player's hand on the mouse: every 45
// frames it picks a cell, sometimes turns, holds the left button for 3 frames and lets go.
class PlayingInput final : public platform::IInput {
 public:
  explicit PlayingInput(platform::IInput& real) : _real(real) {}
  // The real query is still made so the real input is drained as usual; only Escape is replaced,
  // by the frame count, and every other key passes through.
  int KeyDown(int key) override {
    int real = _real.KeyDown(key);
    return key == platform::KEY_ESCAPE ? (gFrames >= gEndFrame ? 1 : 0) : real;
  }
  int KeyHits(int key) override { return _real.KeyHits(key); }
  // Left is held on phases 20, 21 and 22 of each 45-frame cycle, three frames in a row; any other
  // button reads as up.
  int MouseDown(int button) override {
    _real.MouseDown(button);
    int phase = gFrames % 45;
    return button == platform::MOUSE_LEFT && phase >= 20 && phase < 23 ? 1 : 0;
  }
  // A right-button hit comes at phase 10 only, once per frame however often it is asked (_turned
  // remembers the frame), and only in every third cycle: cycles 0, 3, 6 give hits at frames 10,
  // 145, 280.
  int MouseHits(int button) override {
    _real.MouseHits(button);
    int phase = gFrames % 45;
    if (button != platform::MOUSE_RIGHT || phase != 10 || _turned == gFrames) return 0;
    _turned = gFrames;
    return (gFrames / 45) % 3 == 0 ? 1 : 0;
  }
  // The centre of the chosen 48-pixel cell; cell 3 gives 3 * 48 + 24 = 168.
  int MouseX() override {
    _real.MouseX();
    return Cell(0) * 48 + 24;
  }
  int MouseY() override {
    _real.MouseY();
    return Cell(1) * 48 + 24;
  }
  int CloseRequested() override { return _real.CloseRequested(); }

 private:
  // A multiplicative hash of the cycle number, so the cell stays put for all 45 frames of a cycle;
  // the unsigned product wraps modulo 2^32 and bits 13 and up pick one of 8 cells. Cycle 0 gives
  // cell 0; cycle 1 gives 2654435761 >> 13 = 324027, and 324027 % 8 = 3.
  int Cell(int axis) const {
    uint32_t move = static_cast<uint32_t>(gFrames / 45) * 2654435761u + static_cast<uint32_t>(axis);
    return static_cast<int>((move >> 13) % 8u);
  }
  platform::IInput& _real;
  // The frame on which a right-button hit was last reported; -1 matches no frame.
  int _turned = -1;
};

// The real system but for the notice, which would stop the run until someone dismissed it.
class CountingSystem final : public platform::ISystem {
 public:
  explicit CountingSystem(platform::ISystem& real) : _real(real) {}
  void SetAppTitle(const std::string& title) override { _real.SetAppTitle(title); }
  const std::string& AppTitle() const override { return _real.AppTitle(); }
  // The notice is counted and not shown; the count ends up in the child's printed line.
  void Notify(const std::string&) override { ++notices; }
  uint32_t Millisecs() override { return _real.Millisecs(); }
  int notices = 0;

 private:
  platform::ISystem& _real;
};

// User plus system CPU time of this process, seconds and microseconds added separately.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in kilobytes; the callers divide by 1024 for megabytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One game in this process: start-up only (seconds 0), or that many seconds of play.
int Child(int argc, char** argv, int64_t launched, int seconds) {
  // The platform's start-up comes before its layers are taken for wrapping; a non-zero status ends
  // the child, and the parent then reads no line.
  if (int status = platform::sdl::Start(argc, argv)) return status;
  // The game's folder, not this program's, holds what the game loads.
  if (chdir(PIPVANE_GAME_DIR) != 0) return 1;
  CountingGraphics graphics(platform::Graphics());
  PlayingInput input(platform::Input());
  CountingSystem system(platform::System());
  // From here on every platform call of the game goes through the three wrappers, which live until
  // Child returns.
  platform::SetGraphics(&graphics);
  platform::SetInput(&input);
  platform::SetSystem(&system);
  // Assumes the pacing holds 60 frames a second, so the number of seconds turns into a frame
  // count.
  gEndFrame = seconds == 0 ? 1 : 1 + seconds * 60;

  // The first frame's time is taken there; play is measured from it to the end.
  double cpuAtFirst = 0;
  int64_t wallAtFirst = 0;
  StartUnits();
  // Seeded from the clock, so each child plays a different game.
  StartGame(platform::Millisecs());
  // This first pass is kept out of the play figures and stamps gFirstFrame. In a start-up run it
  // already sees Escape held, yet the loop below still runs one more pass, so such a run presents
  // two frames.
  RunFrame();
  cpuAtFirst = CpuSeconds();
  wallAtFirst = MonotonicNanos();
  while (!RunFrame()) {
  }
  const double wall = (MonotonicNanos() - wallAtFirst) / 1e9;
  const double cpu = CpuSeconds() - cpuAtFirst;
  // One line of seven fields in the order ChildResult holds them: start-up as milliseconds from
  // the parent's launch stamp to the first present, peak kilobytes, frames after the first, wall
  // and CPU seconds of play, notices and the score.
  std::printf("%.2f %ld %d %.2f %.2f %d %d\n", (gFirstFrame - launched) / 1e6, PeakKilobytes(),
              gFrames - 1, wall, cpu, system.notices, Player->Score());
  // stdout is a pipe here and so fully buffered; flushing puts the line out before the game's
  // objects are torn down.
  std::fflush(stdout);
  return 0;
}

struct ChildResult {
  double startupMs = 0;
  long peakKb = 0;
  int frames = 0;
  double wall = 0, cpu = 0;
  int notices = 0, score = 0;
};

// Runs this program again as a child with the launch stamp and the play length, reads the first
// line of its stdout and reaps it. False when the pipe or spawn fails, no line arrives, or fewer
// than seven fields parse.
bool Spawn(const char* self, int seconds, ChildResult& result) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Stamped just before the spawn, so start-up includes process creation and loading.
  const std::string launched = std::to_string(MonotonicNanos());
  const std::string length = std::to_string(seconds);
  char* childArgv[] = {const_cast<char*>(self), const_cast<char*>("--child"),
                       const_cast<char*>(launched.c_str()), const_cast<char*>(length.c_str()),
                       nullptr};
  pid_t pid;
  // /proc/self/exe starts this same executable whatever path argv[0] holds.
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end so fgets sees end of file when a child exits without writing,
  // instead of waiting for ever.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  char line[256] = {};
  FILE* out = fdopen(fds[0], "r");
  const bool got = std::fgets(line, sizeof line, out) != nullptr;
  std::fclose(out);
  int status = 0;
  waitpid(pid, &status, 0);
  // All seven conversions must succeed for the result to count.
  return got && std::sscanf(line, "%lf %ld %d %lf %lf %d %d", &result.startupMs, &result.peakKb,
                            &result.frames, &result.wall, &result.cpu, &result.notices,
                            &result.score) == 7;
}

// CPU seconds a process has used so far, from /proc.
double ProcessCpuSeconds(pid_t pid) {
  // The command name in parentheses may hold spaces, so fields are read after the last ')'; close
  // + 2 skips ") " and lands on field 3. Fields 14 and 15, utime and stime, are clock ticks: 250
  // ticks at 100 per second are 2.5 s. An unreadable file gives 0.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) {
      stime = std::atol(field.c_str());
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessPeakKilobytes(pid_t pid) {
  // VmHWM is the peak resident size in kilobytes; atol skips the padding after the tag and stops
  // at " kB". Returns 0 when the line is absent.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The game itself, untouched, left at its board: CPU share over seconds 2 to 12, then SIGTERM.
void MeasureRealGame() {
  const std::string game = std::string(PIPVANE_GAME_DIR) + "/pipvane";
  char* gameArgv[] = {const_cast<char*>(game.c_str()), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, game.c_str(), nullptr, nullptr, gameArgv, environ) != 0) {
    std::printf("the game itself               could not be started\n");
    return;
  }
  // The first two seconds are left out so the game's own start-up is not in the share.
  sleep(2);
  const double cpu0 = ProcessCpuSeconds(pid);
  const int64_t wall0 = MonotonicNanos();
  sleep(10);
  const double cpu = ProcessCpuSeconds(pid) - cpu0;
  const double wall = (MonotonicNanos() - wall0) / 1e9;
  // Read before the kill, while the process's /proc entry still exists.
  const long peak = ProcessPeakKilobytes(pid);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Shows "exit N" when the game ended itself on SIGTERM, otherwise "killed".
  std::printf("the game itself, idle         CPU %.1f %% of one core over %.0f s, peak memory %.1f MB"
              " (SIGTERM: %s)\n",
              100 * cpu / wall, wall, peak / 1024.0,
              WIFEXITED(status) ? ("exit " + std::to_string(WEXITSTATUS(status))).c_str()
                                : "killed");
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode needs both the launch stamp and the length after the flag.
  if (argc > 3 && std::strcmp(argv[1], "--child") == 0)
    return Child(argc, argv, std::atoll(argv[2]), std::atoi(argv[3]));
  // Play length from the first argument, at least 1 second, 20 by default; a non-number reads as 0
  // and so becomes 1.
  const int playSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  const int runs = 5;
  std::vector<double> startups;
  long startupPeak = 0;
  for (int run = 0; run < runs; ++run) {
    ChildResult result;
    if (!Spawn(argv[0], 0, result)) {
      std::fprintf(stderr, "start-up run %d gave nothing (is there a display?)\n", run);
      return 1;
    }
    startups.push_back(result.startupMs);
    startupPeak = std::max(startupPeak, result.peakKb);
  }
  // With five sorted runs the median is index 2.
  std::sort(startups.begin(), startups.end());
  std::printf("start-up to first frame       median %.1f ms, best %.1f, worst %.1f (%d runs, from spawn)\n",
              startups[runs / 2], startups.front(), startups.back(), runs);
  std::printf("peak memory after first frame %.1f MB\n", startupPeak / 1024.0);

  ChildResult play;
  if (!Spawn(argv[0], playSeconds, play)) {
    std::fprintf(stderr, "the played game gave nothing\n");
    return 1;
  }
  // The rate divides the frames after the first by the wall time from the first: 1200 frames over
  // 20.0 s is 60.0 fps.
  std::printf("played game                   %d frames in %.2f s (%.1f fps), score %d, %d notice(s)\n",
              play.frames, play.wall, play.frames / play.wall, play.score, play.notices);
  std::printf("  CPU share of the process    %.1f %% of one core (%.2f s CPU)\n",
              100 * play.cpu / play.wall, play.cpu);
  std::printf("  peak memory                 %.1f MB\n", play.peakKb / 1024.0);
  // Runs last, after every measured child has been reaped.
  MeasureRealGame();
  return 0;
}
