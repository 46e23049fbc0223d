#!/usr/bin/env bash
# The game-over notice in the real game: life drains to 0 while nothing scores (about a minute),
# the notice comes as a second window when the next piece is dealt: icon, text and OK, captioned
# Pipvane, still on top after another program's window is raised over it. A click on OK
# dismisses it; life is full again and play goes on. Usage: game_over_test.sh <pipvane>
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/notice_checks.sh"

start_display
start_game
point_cell 3 3

# A screenshot every half second, until the clock's deadline: a full life lasts about 58 s of frames.
life_gone() {
  shoot
  [ "$(life_bar)" -eq 0 ] && return 0
  sleep 0.5
  return 1
}
check "life drains to 0 while nothing scores" wait_until 150 life_gone
# A notice would come within a frame or two: a moment's grace shows that none does.
sleep 1
check "life at 0 with a piece in hand shows no notice yet" no_notice
check "  ... and the game keeps running" running

# Placing empties the hand; the next piece is dealt 31 frames later, and with it the notice.
if place_until_notice; then
  pass "the notice comes as a second window titled Pipvane"
else
  give_up "the notice comes as a second window titled Pipvane (the game: $(game_state))" "$WORK/game.log"
fi
find_notice
viewable() { xwininfo -id "$1" | grep -q IsViewable; }
check "the notice is on the screen" viewable "$NOTICE"
check "  ... and the game is still running" running
check "its caption is Pipvane (WM_NAME)" caption_is WM_NAME Pipvane
check "  ... and (_NET_WM_NAME)" caption_is _NET_WM_NAME Pipvane
shoot_notice
keep notice
check "it shows the information icon" shows_icon
check "  ... the text" shows_text
check "  ... and the OK button" shows_button

# Another program's window, raised over the whole game and given the focus. The deadlines from
# here on bite only when something is wrong: a loaded machine can take seconds.
xmessage -geometry "900x700+$((WIN_X - 50))+$((WIN_Y - 50))" -name cover "another program" &
COVER_PID=$!
found_cover() { cover=$(xdotool search --onlyvisible --name '^cover$' 2>/dev/null | head -n1); [ -n "$cover" ]; }
wait_until 20 found_cover || true
if [ -n "$cover" ]; then
  xdotool windowactivate --sync "$cover" 2>/dev/null || xdotool windowraise "$cover"
  xdotool windowraise "$cover"
fi
check "another window comes up" test -n "$cover"
check "the notice is still the top window" wait_until 30 notice_on_top
shoot_notice
check "  ... and still shows its icon and its button" eval "shows_icon && shows_button"

xdotool mousemove --sync $((NOTICE_X + OK_X)) $((NOTICE_Y + OK_Y))
sleep 0.1
xdotool mousedown 1
sunk() {
  shoot_notice
  button_sunk
}
check "OK looks pressed while the button is held on it" wait_until 30 sunk
xdotool mouseup 1
check "a click on OK dismisses the notice" wait_until 30 no_notice
kill "$COVER_PID" 2>/dev/null || true
wait "$COVER_PID" 2>/dev/null || true
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
check "the game draws again with its life refilled" wait_until 30 refilled_life

# Play goes on: the piece dealt with the notice follows the pointer and can be placed.
point_cell 6 6
shoot
keep dealt
check "the piece dealt with the notice follows the pointer" cell_solid 6 6
release_left
point 560 560
score_changed() { differ 20 432 20 432 48 16 "$WORK/dealt.png" "$SHOT" shape; }
check "and it can be placed: the score changes" soon score_changed
check "no second notice" no_notice

hold_escape
wait_for_exit "$(date +%s%N)"
check "Escape ends the game (status $EXIT_STATUS)" test "$EXIT_STATUS" = 0
finish
