#!/usr/bin/env bash
# The X display goes away under the running game, the server alone or, as when a session ends,
# the window manager and then the server: each time the game ends promptly with a non-zero
# status and at most one line of its own, instead of running on, spinning or hanging. The loss
# comes at a different moment after the first frame in each attempt, so that a fault which
# strikes one run in three can't pass them all.
# Usage: display_lost_test.sh <pipvane> server|session
source "$(dirname "$0")/lib.sh"
how=$2
case "$how" in
  server | session) ;;
  *) echo "server or session, not $how"; exit 2 ;;
esac

# Seconds from the first frame to the loss, one attempt each.
DELAYS="0 0.05 0.1 0.2 0.35 0.5 0.8 1.1 1.5 2"
# How long an attempt waits for the game to end before it calls it hung.
DEADLINE_S=10

attempt=0
for delay in $DELAYS; do
  attempt=$((attempt + 1))
  start_display
  start_game
  # Some attempts lose the display while the pointer is moving over the window.
  if [ $((attempt % 2)) = 0 ]; then
    xdotool mousemove $((WIN_X + 100)) $((WIN_Y + 100)) mousemove $((WIN_X + 200)) $((WIN_Y + 150)) || true
  fi
  sleep "$delay"
  if [ "$how" = session ]; then
    kill "$WM_PID"
    WM_PID=""
  fi
  kill "$XVFB_PID"
  start=$(date +%s%N)
  wait_until "$DEADLINE_S" eval '! running' || true
  ended_ms=$((($(date +%s%N) - start) / 1000000))
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  if running; then
    fail "attempt $attempt ($how lost ${delay} s after the first frame): still running after $DEADLINE_S s," \
      "CPU time $(ps -o time= -p "$GAME_PID")"
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
    continue
  fi
  set +e
  wait "$GAME_PID"
  status=$?
  set -e
  GAME_PID=""
  lines=$(wc -l <"$WORK/game.log")
  check "attempt $attempt ($how lost ${delay} s after the first frame): ended after $ended_ms ms with status $status" \
    test "$status" != 0
  check "  ... saying at most one line (got $lines)" test "$lines" -le 1
  [ "$lines" -le 1 ] || cat "$WORK/game.log"
  [ -n "$WM_PID" ] && { kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; WM_PID=""; }
done
head -n1 "$WORK/game.log"
finish
