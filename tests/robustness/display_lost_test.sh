#!/usr/bin/env bash
# The X display goes away under the running game, the server alone or, as when a session ends,
# the window manager and then the server: the game ends within a few seconds instead of running
# on, or spinning, without a window.
# Usage: display_lost_test.sh <pipvane> server|session
source "$(dirname "$0")/lib.sh"
how=$2

start_display
start_game
point_cell 3 3
case "$how" in
  server) ;;
  session) kill "$WM_PID"; WM_PID="" ;;
  *) echo "server or session, not $how"; exit 2 ;;
esac
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=""
start=$(date +%s%N)
wait_until 10 eval '! running' || true
check "the game ends once its display is gone ($how)" eval '! running'
if running; then
  echo "still running after 10 s, CPU time $(ps -o time= -p "$GAME_PID")"
  kill -9 "$GAME_PID"
fi
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
echo "ended after $((($(date +%s%N) - start) / 1000000)) ms"
finish
