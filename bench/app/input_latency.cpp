// From a pointer move to the piece shown at its new cell, as an X client sees it: starts the game
// on $DISPLAY, moves the pointer through XTest between two board cells and reads the window's
// pixels until the piece covers the new cell. Prints the median and the 95th percentile.
//
// Usage: bench_input_latency [game executable] [trials, default 50]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kCell = 48;
constexpr int kProbe = 8;  // the square read at a cell's centre

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SleepMs(double ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(static_cast<int64_t>(ms * 1e6) % 1000000000)};
  nanosleep(&ts, nullptr);
}

// The viewable 800 x 600 window titled "Pipvane" under `parent`, or 0.
Window FindGame(Display* dpy, Window parent) {
  Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attrs;
    if (XFetchName(dpy, children[i], &name) && name && std::strcmp(name, "Pipvane") == 0 &&
        XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable && attrs.width == 800 &&
        attrs.height == 600) {
      found = children[i];
    }
    if (name) XFree(name);
    if (!found) found = FindGame(dpy, children[i]);
  }
  if (children) XFree(children);
  return found;
}

// The probe square at the centre of a cell, one byte triple per pixel; empty when it can't be read.
std::vector<int> Probe(Display* dpy, Window win, int cellX, int cellY) {
  const int x = cellX * kCell + kCell / 2 - kProbe / 2;
  const int y = cellY * kCell + kCell / 2 - kProbe / 2;
  XImage* image = XGetImage(dpy, win, x, y, kProbe, kProbe, AllPlanes, ZPixmap);
  std::vector<int> out;
  if (!image) return out;
  for (int j = 0; j < kProbe; ++j) {
    for (int i = 0; i < kProbe; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      const auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          ++shift;
        }
        return mask ? static_cast<int>(((p >> shift) & mask) * 255 / mask) : 0;
      };
      out.push_back(channel(image->red_mask));
      out.push_back(channel(image->green_mask));
      out.push_back(channel(image->blue_mask));
    }
  }
  XDestroyImage(image);
  return out;
}

double Distance(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / a.size();
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * (v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string game = argc > 1 ? argv[1] : PIPVANE_GAME_DIR "/pipvane";
  const int trials = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "the X server has no XTest\n");
    return 1;
  }

  pid_t pid = 0;
  char* args[] = {const_cast<char*>(game.c_str()), nullptr};
  if (posix_spawn(&pid, game.c_str(), nullptr, nullptr, args, environ) != 0) {
    std::fprintf(stderr, "can't start %s\n", game.c_str());
    return 1;
  }
  auto finish = [&](int status) {
    kill(pid, SIGTERM);  // SDL turns it into the close request
    waitpid(pid, nullptr, 0);
    XCloseDisplay(dpy);
    return status;
  };

  const Window root = DefaultRootWindow(dpy);
  Window win = 0;
  for (double deadline = NowMs() + 30000; !win && NowMs() < deadline; SleepMs(50)) win = FindGame(dpy, root);
  if (!win) {
    std::fprintf(stderr, "no game window within 30 s\n");
    return finish(1);
  }
  int originX = 0, originY = 0;
  Window child;
  XTranslateCoordinates(dpy, win, root, 0, 0, &originX, &originY, &child);

  // Two cells far enough apart that the piece and its ghost at one never reach the other.
  const int cells[2][2] = {{1, 5}, {6, 2}};
  auto pointAt = [&](const int* cell) {
    XTestFakeMotionEvent(dpy, -1, originX + cell[0] * kCell + kCell / 2, originY + cell[1] * kCell + kCell / 2,
                         CurrentTime);
    XFlush(dpy);
  };
  pointAt(cells[0]);
  SleepMs(1000);  // the first frames drawn and the piece at the first cell

  std::vector<double> latencies;
  uint32_t seed = 12345;
  for (int t = 0; t < trials; ++t) {
    const int* to = cells[(t + 1) % 2];
    // A pause of 100 to 200 ms, so the moves fall at every point of the frame.
    seed = seed * 1664525u + 1013904223u;
    SleepMs(100 + (seed >> 8) % 100000 / 1000.0);
    const std::vector<int> before = Probe(dpy, win, to[0], to[1]);
    const double start = NowMs();
    pointAt(to);
    double shown = -1;
    while (NowMs() - start < 1000) {
      if (Distance(Probe(dpy, win, to[0], to[1]), before) > 30) {
        shown = NowMs() - start;
        break;
      }
      SleepMs(0.2);
    }
    if (shown < 0) {
      std::fprintf(stderr, "trial %d: the piece never showed at (%d, %d)\n", t, to[0], to[1]);
      return finish(1);
    }
    latencies.push_back(shown);
  }

  std::printf("game                   %s\n", game.c_str());
  std::printf("trials                 %zu\n", latencies.size());
  std::printf("pointer to piece shown median %.1f ms, p95 %.1f ms (min %.1f, max %.1f)\n",
              Percentile(latencies, 0.5), Percentile(latencies, 0.95),
              *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()));
  return finish(0);
}
