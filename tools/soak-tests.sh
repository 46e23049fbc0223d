#!/usr/bin/env bash
# Runs ./test.sh several times in a row under a competing load, to show the suite holds on a busy
# machine: (a) on two cores (taskset -c 0,1) with both kept busy by two pinned busy loops, (b) on
# every core it may use with one busy loop per core. Prints each run's wall time and result, then a summary.
# The build folders are reused, so a run measures the tests rather than a full build.
# Usage: tools/soak-tests.sh [runs (default 5)] [two-cores|all-cores|both (default both)] [--clean]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
modes=(two-cores all-cores)
clean=""
for arg in "$@"; do
  case "$arg" in
    --clean) clean=yes ;;
    two-cores | all-cores) modes=("$arg") ;;
    both) modes=(two-cores all-cores) ;;
    [0-9]*) runs=$arg ;;
    *) echo "usage: $0 [runs] [two-cores|all-cores|both] [--clean]" >&2; exit 2 ;;
  esac
done

logs=out/soak-$(date +%Y%m%d-%H%M%S)
mkdir -p "$logs"
load=()
stop_load() {
  [ ${#load[@]} -eq 0 ] || kill "${load[@]}" 2>/dev/null || true
  [ ${#load[@]} -eq 0 ] || wait "${load[@]}" 2>/dev/null || true
  load=()
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The cores this script may run on (all of them, unless it was started under taskset).
usable_cores() {
  local part
  for part in $(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status | tr ',' ' '); do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

# Busy loops, each pinned to one core.
start_load() {  # start_load core...
  local core
  for core in "$@"; do
    taskset -c "$core" bash -c 'while :; do :; done' &
    load+=($!)
  done
}

if [ -n "$clean" ]; then
  echo "== removing build, build-asan and build-fuzz for a clean build"
  rm -rf build build-asan build-fuzz
fi

summary=()
for mode in "${modes[@]}"; do
  case "$mode" in
    two-cores) start_load 0 1; prefix=(taskset -c 0,1) ;;
    all-cores) start_load $(usable_cores); prefix=() ;;
  esac
  passed=0 total_s=0 slowest=0
  for run in $(seq "$runs"); do
    log=$logs/$mode-$run.log
    start=$(date +%s)
    if "${prefix[@]}" ./test.sh >"$log" 2>&1; then result=passed; passed=$((passed + 1)); else result=FAILED; fi
    seconds=$(($(date +%s) - start))
    total_s=$((total_s + seconds))
    [ "$seconds" -gt "$slowest" ] && slowest=$seconds
    echo "$mode run $run: $result in $((seconds / 60)) min $((seconds % 60)) s ($(tail -n1 "$log"))"
    if [ "$result" = FAILED ]; then
      grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Exception|Subprocess)' "$log" | sed 's/^/    /' || true
    fi
  done
  stop_load
  summary+=("$mode: $passed of $runs runs passed, mean $((total_s / runs / 60)) min $((total_s / runs % 60)) s, slowest $((slowest / 60)) min $((slowest % 60)) s")
done

echo "== summary (logs in $logs)"
printf '%s\n' "${summary[@]}"
