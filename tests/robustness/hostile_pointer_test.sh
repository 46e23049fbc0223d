#!/usr/bin/env bash
# The real game under pointer input no player means to give: the pointer far outside the window,
# a drag released above and left of it, storms of hundreds of turns, several in every frame. The game
# keeps answering, lays nothing it should not, and turns its piece by exactly the presses sent.
# Usage: hostile_pointer_test.sh <pipvane>
source "$(dirname "$0")/lib.sh"

start_display
start_game

# The whole board bare but the 3 x 3 cells around (6, 6), where the piece in hand and its ghost lie.
board_bare() { all_board 0 0 384 240 && all_board 0 240 240 144; }
# Where the window has gone the screen is black, which would pass for a bare board and a piece:
# the board's far corner must show too.
board_shows() { bare 340 340 40 40 || { echo "  (no board; the game: $(game_state))"; return 1; }; }
shoot
score_shape "$WORK/score-before.png"

# The pointer far outside the window, clicks there, and back. (Only the left button: the others
# open the window manager's menus on the desktop, which would take the pointer.)
xdotool mousemove 0 0 click 1 mousemove 1279 1023 click 1 mousemove 0 1023 click 1
# The piece back at the pointer shows the game has taken what came before.
point_cell 6 6
soon cell_solid 6 6 || true
check "after clicks far outside the window the board still shows" board_shows
check "  ... and they lay nothing" board_bare
check "  ... and score nothing" eval '! score_changed'

# A drag that starts on the board and ends far above and left of the window: SDL reports the
# release at negative positions, which name no cell.
point_cell 0 0
xdotool mousedown 1
settle 0.2
xdotool mousemove 0 0
settle 0.2
xdotool mouseup 1
settle 0.3
point_cell 6 6
soon cell_solid 6 6 || true
check "after a release far above and left of the window the board still shows" board_shows
check "  ... and it lays nothing" board_bare
check "  ... and scores nothing" eval '! score_changed'
check "the game still takes a placement" place_and_see_score 2 2

# Beside the board, on the centre of a cell, the piece in hand covers its ghost; its second half
# shows on one side of it: up for angle 0, then clockwise.
CX=600
CY=312
SIDES=("0 -1" "1 0" "0 1" "-1 0")
# The angle the picture shows, or "none" unless exactly one side holds a half.
shown_angle() {
  shoot
  local i found=none count=0 dx dy
  for i in 0 1 2 3; do
    read -r dx dy <<<"${SIDES[$i]}"
    if lit $((CX + 48 * dx - 8)) $((CY + 48 * dy - 8)) 16 16; then
      found=$i
      count=$((count + 1))
    fi
  done
  [ "$count" = 1 ] && echo "$found" || echo none
}
# Waits until the picture shows the angle twice in a row.
shows_angle() {  # shows_angle angle
  [ "$(shown_angle)" = "$1" ] && [ "$(shown_angle)" = "$1" ]
}

drop_window_manager
point "$CX" "$CY"
wait_until 10 eval '[ "$(shown_angle)" != none ]'
angle=$(shown_angle)
check "the piece in hand shows one angle from 0 to 3 (got $angle)" test "$angle" != none

storm() {  # storm turns what...: sends it, then checks the new angle
  local turns=$1 what=$2
  shift 2
  "$@"
  angle=$(((angle + turns + 4000) % 4))
  if wait_until 10 shows_angle "$angle"; then
    pass "$what turn the piece to angle $angle"
  else
    fail "$what turn the piece to angle $angle: the picture shows $(shown_angle)"
  fi
}
# Two presses in every frame, as fast as a hand on a mouse or a keyboard can give: faster, the
# server would give a key's release and next press one time stamp, which SDL takes for the
# keyboard's own repeat, adding no hit.
storm 401 "401 right clicks" xdotool click --repeat 401 --delay 8 3
storm 202 "202 presses of Space" xdotool key --repeat 202 --delay 8 --repeat-delay 0 space
storm -299 "299 presses of Z" xdotool key --repeat 299 --delay 8 --repeat-delay 0 z

check "after the storms the game still takes a placement" place_and_see_score 5 5
quit_by_escape
check "Escape ends the game with status 0 (got $EXIT_STATUS)" test "$EXIT_STATUS" = 0
finish
