// Present pacing: sleeps to absolute due times, never spins.
#include "platform/sdl/frame_pacer.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace platform::sdl {
namespace {
constexpr int64_t kNanosPerSecond = 1000000000;
}

int64_t MonotonicNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

void SleepUntilNanos(int64_t due) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(due / kNanosPerSecond);
  ts.tv_nsec = static_cast<long>(due % kNanosPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

FramePacer::FramePacer(int hertz, Clock now, Sleeper sleepUntil)
    : _now(std::move(now)), _sleepUntil(std::move(sleepUntil)) {
  SetRate(hertz);
}

void FramePacer::SetRate(int hertz) {
  _hertz = hertz > 0 ? hertz : 60;
  _started = false;
}

void FramePacer::Wait() {
  const int64_t now = _now();
  // Frame n is due at start + n s / hertz, computed whole so no rounding error builds up.
  int64_t due = _start + (_frames + 1) * kNanosPerSecond / _hertz;
  if (!_started || now > due) {
    _started = true;
    _start = now;
    _frames = 0;
    due = now + kNanosPerSecond / _hertz;
  }
  _sleepUntil(due);
  ++_frames;
  if (_frames == _hertz) {  // a whole second: rebase so the product never grows
    _start += kNanosPerSecond;
    _frames = 0;
  }
}

}  // namespace platform::sdl
