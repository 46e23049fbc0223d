#!/usr/bin/env bash
# The game-over notice within seconds, from the game started with a life of 1: Return pressed
# while it is up dismisses it (a Return already held when it came does not), then play goes on
# with a full life, a window raised over the game covers it, and Escape ends the game with 0; a
# second run shows the notice modal and still on top of a window raised over it, and ends with 0
# on SIGTERM, a third on the window's close request. Under the given window manager (openbox
# unless named).
# Usage: notice_test.sh <short_life_game> <pipvane> [openbox|fluxbox]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/notice_checks.sh"
WINDOW_MANAGER=${3:-openbox}
use_game_beside "$1" "$2"

start_display

# -- Return --
start_game
# Down before the notice comes, so it is the player's last key, not a press made on the notice.
xdotool keydown Return
check "the notice comes with a deal once life is gone" place_until_notice
find_notice
check "  ... as a window of its own, captioned Pipvane" caption_is _NET_WM_NAME Pipvane
xdotool windowactivate --sync "$NOTICE" 2>/dev/null || xdotool windowfocus --sync "$NOTICE"
xdotool keyup Return
sleep 0.5
check "the Return held from before does not dismiss it" has_notice
key Return
check "Return pressed and released dismisses it" wait_until 30 no_notice
check "the game draws again with its life refilled" wait_until 30 refilled_life
# The notice kept above must not leave the game window above the others once it is gone.
if raise_cover; then
  check "a window raised over the game afterwards covers it" wait_until 10 game_covered
else
  fail "no window could be raised over the game"
fi
drop_cover
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
hold_escape
wait_for_exit "$(date +%s%N)"
check "then Escape ends the game (status $EXIT_STATUS)" test "$EXIT_STATUS" = 0

# -- SIGTERM --
start_game
place_until_notice || { fail "no notice in the SIGTERM run"; finish; }
find_notice
check "the window manager holds the notice modal and above the others" wait_until 10 modal_and_above
check "  ... and transient for the game's window" transient_for_game
if raise_cover; then
  check "a window raised over the notice does not hide it: its icon and OK still show" wait_until 10 notice_shows
else
  fail "no window could be raised over the notice"
fi
drop_cover
start=$(date +%s%N)
kill -TERM "$GAME_PID"
wait_for_exit "$start"
check "SIGTERM during the notice ends the game (status $EXIT_STATUS, ${ENDED_MS} ms)" test "$EXIT_STATUS" = 0

# -- close request --
start_game
place_until_notice || { fail "no notice in the close run"; finish; }
start=$(date +%s%N)
wmctrl -i -c "$WID"
wait_for_exit "$start"
check "the game window's close request during the notice ends the game (status $EXIT_STATUS, ${ENDED_MS} ms)" \
  test "$EXIT_STATUS" = 0
finish
