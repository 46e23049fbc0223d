// Paces presenting to a fixed rate by absolute due times on the monotonic clock.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::sdl {

// Nanoseconds on CLOCK_MONOTONIC.
int64_t MonotonicNanos();
// Sleeps until the absolute monotonic time; returns at once when it has passed.
void SleepUntilNanos(int64_t due);

// Called right after a frame is shown, it sleeps until the next one is due. Due times follow each
// other by 1/hertz seconds, the fraction carried exactly, so `hertz` frames take one second. A
// frame shown after the next one was already due restarts the schedule from that moment: no
// catch-up burst after a stall.
class FramePacer {
 public:
  using Clock = std::function<int64_t()>;
  using Sleeper = std::function<void(int64_t)>;

  explicit FramePacer(int hertz, Clock now = MonotonicNanos, Sleeper sleepUntil = SleepUntilNanos);

  // Rates of 0 or below keep 60.
  void SetRate(int hertz);
  // Returns when the next frame is due. The first call starts the schedule.
  void Wait();

 private:
  Clock _now;
  Sleeper _sleepUntil;
  int64_t _hertz = 60;
  bool _started = false;
  int64_t _start = 0;   // when frame 0 of the schedule was shown
  int64_t _frames = 0;  // frames shown since _start
};

}  // namespace platform::sdl
