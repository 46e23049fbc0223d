# Shared by the robustness scripts, over the end-to-end helpers: a copy of the game's folder to
# damage, its peak memory, its sound device, a placement that proves input is taken, and quitting.
# Source it with the game's executable as $1.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$1"

# The game's folder, copied so that damage never reaches the build's own files.
copy_game() {
  cp -r "$(dirname "$GAME")" "$WORK/game"
  GAME="$WORK/game/$(basename "$GAME")"
}

# Peak resident memory of the running game in kB.
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$GAME_PID/status"; }

# SDL runs a thread of its own for an open sound device.
sound_open() { cat /proc/"$GAME_PID"/task/*/comm 2>/dev/null | grep -q '^SDLAudio'; }

# The score under the board, 0 at the start, cut as its lit shape.
SCORE_AT="20 432 48 16"
score_shape() { cut "$SHOT" $SCORE_AT "$1" shape; }
score_changed() {
  shoot
  score_shape "$WORK/score-now.png"
  [ "$(compare -metric AE "$WORK/score-before.png" "$WORK/score-now.png" null: 2>&1 || true)" != 0 ]
}

# Lays the piece in hand on an empty cell and waits until the score shows the 5 points of a
# placement; a release that fell between two frames on a slow machine is tried once more.
place_and_see_score() {  # place_and_see_score column row
  shoot
  score_shape "$WORK/score-before.png"
  point_cell "$1" "$2"
  local hold
  for hold in 0.1 0.4; do
    xdotool mousedown 1
    settle "$hold"
    xdotool mouseup 1
    wait_until 5 score_changed && return 0
  done
  echo "  no score after a placement at ($1, $2); the game: $(game_state)"
  return 1
}

# Holds Escape until the game has ended, so that a slow frame can't miss it.
quit_by_escape() {
  xdotool windowactivate --sync "$WID" 2>/dev/null || true
  hold_escape
  wait_for_exit "$(date +%s%N)"
}

# Every pixel of a rectangle of the last screenshot holds the board's colour.
all_board() {  # all_board x y w h
  [ "$(convert "$SHOT" -crop "${3}x${4}+$1+$2" +repage -fuzz 2% -fill black -opaque "rgb(${BOARD// /,})" \
    -format '%[max]' info:)" = 0 ]
}

# Ends the window manager, which leaves the game's window where it was. Under a flood of
# synthetic clicks on a client window the manager's own grab and replay of each click loses
# some of them, so the storms are sent without it.
drop_window_manager() {
  stop_group "$WM_PID"
  wait "$WM_PID" 2>/dev/null || true
  WM_PID=""
  wait_until 10 eval '! wmctrl -m >/dev/null 2>&1' || true
  window_origin || give_up "the game's window went away with the window manager (the game: $(game_state))" \
    "$WORK/game.log"
}
