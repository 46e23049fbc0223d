#!/usr/bin/env bash
# The real game on an X screen of 30-bit colour, where SDL's software renderer can't draw into
# the window: another renderer shows the game, and it plays and quits as anywhere else.
# Usage: deep_colour_test.sh <pipvane>
source "$(dirname "$0")/lib.sh"

# start_display's own server, given a screen of 10 bits a channel in place of its usual one.
XVFB_SCREEN=1024x768x30

# Here the game draws through Mesa, whose drivers, unloaded at exit, leave their static memory
# looking leaked; the leak check is left to the tests on the usual screen.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_display
check "the screen is 30 bits deep" test "$(xdpyinfo | awk '/depth of root window/ {print $5}')" = 30
start_game
check "the board is drawn" bare 300 300 40 40
piece_at() { shoot && cell_solid "$@"; }
point_cell 2 5
wait_until 10 piece_at 2 5 || true
check "the piece follows the pointer" cell_solid 2 5
check "the rest of the board stays bare" cell_bare 6 1

start=$(date +%s%N)
hold_escape
wait_for_exit "$start"
check "Escape ends the game (status $EXIT_STATUS)" test "$EXIT_STATUS" = 0
check "nothing said on the way (${WORK}/game.log)" bash -c "! grep -q 'could not be opened' '$WORK/game.log'"
finish
