#!/usr/bin/env bash
# The game started with some of its standard streams closed, as a launcher may do, with the
# default sound driver on a machine that may have no sound card: the window opens, a placement
# is taken, Escape ends it with status 0, and nothing is said on the streams left open. With no
# sound server to be had, nothing is made in its home either.
# Usage: closed_streams_test.sh <pipvane> stderr|stdio
source "$(dirname "$0")/lib.sh"
# The sanitizer build's leak check would list the suppressions it used on stderr.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
closed=$2
case "$closed" in
  stderr) closing='2>&-' ;;
  stdio) closing='<&- >&-' ;;
  *) echo "stderr or stdio, not $closed"; exit 2 ;;
esac
unset SDL_AUDIODRIVER AUDIODEV

# start_game runs $GAME; this stand-in closes the streams and becomes the game.
real_game=$GAME
GAME="$WORK/closed-$closed"
# A home of the game's alone: the test's own tools keep their caches in the test's home.
mkdir "$WORK/game-home"
printf '#!/bin/sh\nHOME=%s exec %s %s\n' "'$WORK/game-home'" "'$real_game'" "$closing" >"$GAME"
chmod +x "$GAME"

start_display
start_game
pass "the window opened and the board shows (closed: $closed)"
check "a placement is taken: the score changes" place_and_see_score 4 4
quit_by_escape
check "Escape ends the game with status 0 (got $EXIT_STATUS)" test "$EXIT_STATUS" = 0
check "nothing was said on the streams left open" test ! -s "$WORK/game.log"
[ -s "$WORK/game.log" ] && head -n 20 "$WORK/game.log"
if [ -z "${PULSE_SERVER:-}" ] && [ ! -e "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && ! command -v pulseaudio >/dev/null; then
  made=$(find "$WORK/game-home" -mindepth 1 -print)
  check "no sound server: nothing made in the home${made:+: $made}" test -z "$made"
fi
finish
