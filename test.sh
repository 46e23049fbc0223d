#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
jobs=$(nproc)

# One X server (with a small window manager) for the tests that open real windows.
if [ -z "${PIPVANE_KEEP_DISPLAY:-}" ]; then
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/tmp/pipvane-xvfb.log 2>&1 &
  xvfb_pid=$!
  trap 'kill $wm_pid $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/tmp/pipvane-openbox.log 2>&1 &
  wm_pid=$!
fi

status=0
run() { echo "== $*"; "$@" || status=1; }
# Runs a command inside a build folder; a failure still fails the whole run.
run_in() { local dir=$1; shift; echo "== (in $dir) $*"; (cd "$dir" && "$@") | tee -a "$results" || status=1; }
results=$(mktemp)

run cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
run cmake --build build -j "$jobs"
run_in build ctest --output-on-failure -j "$jobs" -LE 'fuzz|sanitize-skip'

run cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIPVANE_SANITIZE=ON -DPIPVANE_BENCH=OFF
run cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
run_in build-asan ctest --output-on-failure -j "$jobs" -LE 'fuzz|sanitize-skip'

if grep -q PIPVANE_FUZZ CMakeLists.txt && [ -d tests/fuzz ]; then
  run cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DPIPVANE_FUZZ=ON -DPIPVANE_TESTS=ON -DPIPVANE_BENCH=OFF
  run cmake --build build-fuzz -j "$jobs"
  run_in build-fuzz ctest --output-on-failure -L fuzz
fi

# One closing line over every ctest run above.
grep -hoE '[0-9]+ tests failed out of [0-9]+' "$results" |
  awk '{ failed += $1; total += $6 } END { printf "%d passed, %d failed\n", total - failed, failed }'
rm -f "$results"
exit $status
