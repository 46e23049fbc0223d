#!/usr/bin/env bash
# The game-over notice in the real game: life drains to 0 while nothing scores (about a minute),
# the notice comes as a second window when the next piece is dealt, and once it is dismissed
# life is full again and play goes on. Usage: game_over_test.sh <pipvane>
source "$(dirname "$0")/lib.sh"

start_display
start_game
point_cell 3 3

# A screenshot a second: a full life lasts about 58 s of frames.
life_gone() {
  local seconds
  for seconds in $(seq 150); do
    shoot
    [ "$(life_bar)" -eq 0 ] && return 0
    sleep 1
  done
  return 1
}
check "life drains to 0 while nothing scores" life_gone
sleep 1
check "life at 0 with a piece in hand shows no notice yet" no_notice
check "  ... and the game keeps running" running

# Placing empties the hand; the next piece is dealt 31 frames later, and with it the notice.
shoot
keep before
release_left
check "the notice comes as a second window titled Pipvane" wait_until 5 has_notice
notice=$(notice_windows | head -n1)
viewable() { xwininfo -id "$1" | grep -q IsViewable; }
check "the notice is on the screen" viewable "$notice"
check "  ... and the game is still running" running

xdotool windowfocus --sync "$notice"
sleep 0.2
xdotool key Return
check "Return dismisses the notice" wait_until 5 no_notice
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
sleep 0.5
shoot
bar=$(life_bar)
check "life is full again after the notice ($bar pixels)" test "$bar" -ge 480

# Play goes on: the piece dealt with the notice follows the pointer and can be placed.
point_cell 6 6
shoot
keep dealt
check "the piece dealt with the notice follows the pointer" cell_solid 6 6
release_left
point 560 560
sleep 1
shoot
check "and it can be placed: the score changes" \
  differ 20 432 20 432 48 16 "$WORK/dealt.png" "$SHOT" shape
check "no second notice" no_notice

hold_escape
wait_for_exit "$(date +%s%N)"
check "Escape ends the game (status $EXIT_STATUS)" test "$EXIT_STATUS" = 0
finish
