#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
jobs=$(nproc)

# Everything the run keeps for itself (logs, the tests' temporary folders) goes in one folder of
# its own, removed at the end, also when a step fails or the run is stopped.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pipvane-test.XXXXXX")
# The tests read nothing of the user's shell or desktop session: every variable but a few goes,
# and the run sets what its tests need itself. A session's servers and choices (its bus, sound
# server, Wayland display, input method, SDL_*) and a shell's (WM, CC, CXXFLAGS, GTEST_*,
# LD_PRELOAD, BASH_ENV, the locale) would otherwise change what the builds and tests answer.
keep=" PATH PWD TERM USER LOGNAME PIPVANE_KEEP_DISPLAY "
if [ -n "${PIPVANE_KEEP_DISPLAY:-}" ]; then
  export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
  keep+="DISPLAY XAUTHORITY "
fi
for name in $(compgen -e); do
  [[ $keep == *" $name "* ]] || unset "$name" 2>/dev/null || true
done
for name in $(declare -Fx | awk '{print $3}'); do unset -f "$name"; done
export LANG=C.UTF-8 TMPDIR=$scratch
# The tests' programs (window managers, GL drivers, sound libraries, dialogs) keep their logs,
# caches and settings in a home of the run's own.
export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share \
    XDG_STATE_HOME=$HOME/.local/state
mkdir -m 0700 "$HOME"
xvfb_pid=""
wm_pid=""
finish() {
  trap - EXIT INT TERM
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
trap 'echo "test.sh: interrupted"; exit 130' INT
trap 'echo "test.sh: terminated"; exit 143' TERM

# One X server (with a small window manager) for the tests that open real windows; the server
# picks a free display number itself.
if [ -z "${PIPVANE_KEEP_DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 300); do [ -s "$scratch/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break; sleep 0.1; done
  if [ ! -s "$scratch/display" ]; then
    echo "test.sh: the X server (Xvfb) did not start:"
    cat "$scratch/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$scratch/display")"
  openbox >"$scratch/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
  if ! wmctrl -m >/dev/null 2>&1; then
    echo "test.sh: the window manager (openbox) did not start:"
    cat "$scratch/openbox.log"
    exit 1
  fi
fi

status=0
results=$scratch/results
touch "$results"
run() { echo "== $*"; "$@" || status=1; }
# Runs a command inside a build folder; a failure still fails the whole run.
run_in() { local dir=$1; shift; echo "== (in $dir) $*"; (cd "$dir" && "$@") | tee -a "$results" || status=1; }

run cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
run cmake --build build -j "$jobs"
run_in build ctest --output-on-failure -j "$jobs" -LE 'fuzz|sanitize-skip'

run cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIPVANE_SANITIZE=ON -DPIPVANE_BENCH=OFF
run cmake --build build-asan -j "$jobs"
# The runtime's __tls_get_addr hook (GCC 12, clang 14) mistakes a thread-local block that malloc
# placed 16 bytes into a page for an old glibc header and records a garbage range; the leak
# checker then crashes scanning it as a process exits ("Tracer caught signal 11"), failing a
# test that passed. Without the hook those blocks are still scanned, as the heap chunks they are.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
run_in build-asan ctest --output-on-failure -j "$jobs" -LE 'fuzz|sanitize-skip'

# Only the fuzzers are built with clang: nothing else of that tree runs.
run cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DPIPVANE_FUZZ=ON -DPIPVANE_TESTS=ON -DPIPVANE_BENCH=OFF
fuzzers=$(cd build-fuzz && ctest -N -L fuzz | awk '/Test +#/ {print $3}')
run cmake --build build-fuzz -j "$jobs" --target $fuzzers
run_in build-fuzz ctest --output-on-failure -j "$jobs" -L fuzz

# One closing line over every ctest run above.
grep -hoE '[0-9]+ tests failed out of [0-9]+' "$results" |
  awk '{ failed += $1; total += $6 } END { printf "%d passed, %d failed\n", total - failed, failed }'
exit $status
