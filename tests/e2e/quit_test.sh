#!/usr/bin/env bash
# Quitting the real game: Escape held, or the window manager's close request, ends it at once
# with status 0, and it leaves no file behind. Usage: quit_test.sh <pipvane> escape|close [limit ms]
source "$(dirname "$0")/lib.sh"
how=$2
limit_ms=$(scaled "${3:-3000}")
limit_ms=${limit_ms%.*}

start_display
touch "$WORK/before"
start_game
point_cell 3 3
settle 0.5
check "the game is running" running

case "$how" in
  escape) xdotool keydown Escape ;;
  close) wmctrl -i -c "$WID" ;;
  *) echo "escape or close, not $how"; exit 2 ;;
esac
# Timed from the moment the request has reached the server: starting the X client is not the game's.
wait_for_exit "$(date +%s%N)"
[ "$how" = escape ] && xdotool keyup Escape
check "quit by $how ends the game (status $EXIT_STATUS)" test "$EXIT_STATUS" = 0
# The time the game stood waiting for a processor on a busy machine is not the game's.
check "within ${limit_ms} ms (${ENDED_MS} ms, of which ${RUNQUEUE_MS} ms waiting for a processor)" \
  test $((ENDED_MS - RUNQUEUE_MS)) -lt "$limit_ms"
written=$(find "$WORK/elsewhere" "$(dirname "$GAME")" -mindepth 1 -newer "$WORK/before" -print)
check "no file written${written:+: $written}" test -z "$written"
finish
