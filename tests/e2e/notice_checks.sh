# Checks of the game-over notice for the end-to-end scripts; source it after lib.sh.
# Layout of the notice's client area, in its own pixels.
NOTICE_W=184
NOTICE_H=108
OK_X=92  # the middle of OK
OK_Y=78
NOTICE_BG="232 232 232"
ICON_BLUE="40 104 200"
BUTTON_FACE="210 210 210"
BUTTON_SUNK="176 176 176"
NOTICE=""
NOTICE_X=0
NOTICE_Y=0

# Finds the notice window and where its client area lies on the screen.
find_notice() {
  NOTICE=$(notice_windows | head -n1)
  [ -n "$NOTICE" ] || return 1
  eval "$(xwininfo -id "$NOTICE" | awk '/Absolute upper-left X/ {print "NOTICE_X=" $4} /Absolute upper-left Y/ {print "NOTICE_Y=" $4}')"
}

# Screenshot of the notice's client area into $SHOT.
shoot_notice() {
  SHOTS=$((SHOTS + 1))
  SHOT="$WORK/notice-$SHOTS.png"
  import -window root -crop "${NOTICE_W}x${NOTICE_H}+$NOTICE_X+$NOTICE_Y" +repage "$SHOT"
}
near() {  # near "r g b" x y w h: the rectangle's mean lies within 12 of the colour
  [ "$(away "$1" "$2" "$3" "$4" "$5")" -le 12 ]
}
# The icon's disc and its white letter, left of the text.
shows_icon() { near "$ICON_BLUE" 20 34 6 6 && near "255 255 255" 30 31 4 6; }
# Dark glyphs on the light ground where the text stands, and none in the margin beside it.
shows_text() {
  [ "$(distance "$(mean 64 24 104 16)" "$NOTICE_BG")" -gt 40 ] && near "$NOTICE_BG" 64 4 104 10
}
# OK: a raised face with a dark label.
shows_button() {
  near "$BUTTON_FACE" 56 70 10 10 && [ "$(distance "$(mean 84 70 16 16)" "$BUTTON_FACE")" -gt 40 ]
}
button_sunk() { near "$BUTTON_SUNK" 56 70 10 10; }
# The game's life bar refilled: it was empty, a placement here buys back a pixel at most, and a
# full life (500 pixels) drains by about 9 a second of frames, so more than half of it can only be
# the refill. A loaded machine may take seconds to shoot and measure the first frame after the notice.
refilled_life() {
  shoot
  [ "$(life_bar)" -ge 260 ]
}
# What the notice's caption is, as the window manager reads it.
caption_is() {  # caption_is property title
  [ "$(xprop -id "$NOTICE" "$1" | sed -n 's/.* = "\(.*\)"$/\1/p')" = "$2" ]
}
# What the window manager holds of the notice: modal and above the others, transient for the game.
modal_and_above() {
  local state
  state=$(xprop -id "$NOTICE" _NET_WM_STATE) || return 1
  [[ $state == *_NET_WM_STATE_MODAL* && $state == *_NET_WM_STATE_ABOVE* ]]
}
transient_for_game() { [ "$(xprop -id "$NOTICE" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$WID")" ]; }

# Another program's window over the whole game, in a colour of its own, raised and given the focus.
COVER=""
COVER_PID=""
COVER_COLOUR="255 0 255"
found_cover() { COVER=$(xdotool search --onlyvisible --name '^cover$' 2>/dev/null | head -n1); [ -n "$COVER" ]; }
# Where the window manager stacks a window: its place in the list from the bottom, or nothing.
stacking_place() {
  xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' |
    awk -v w="$(printf '0x%x' "$1")" '{ for (i = 5; i <= NF; i++) if ($i == w) print i }'
}
cover_listed_above_game() {
  local cover game
  cover=$(stacking_place "$COVER") && game=$(stacking_place "$WID") && [ -n "$cover" ] && [ -n "$game" ] &&
    [ "$cover" -gt "$game" ]
}
# Its right-hand part, beside the game's window, is on the screen.
cover_drawn() {
  local shot="$WORK/cover.png"
  import -window root -crop "10x10+$((WIN_X + 815))+$((WIN_Y + 300))" +repage "$shot" &&
    [ "$(away "$COVER_COLOUR" 0 0 10 10 "$shot")" -le 12 ]
}
# Returns once the window manager has taken the raise: fluxbox lists the cover above the game
# even where its layers keep the game above the cover, so the list tells only that the raise is done.
raise_cover() {
  if [ -z "$COVER_PID" ]; then
    xmessage -xrm "*background: magenta" -geometry "900x700+$((WIN_X - 50))+$((WIN_Y - 50))" -name cover \
      "another program" &
    COVER_PID=$!
    wait_until 20 found_cover || return 1
  fi
  xdotool windowactivate --sync "$COVER" 2>/dev/null || true
  xdotool windowraise "$COVER" || return 1
  wait_until 30 cover_listed_above_game && wait_until 30 cover_drawn
}
drop_cover() {
  [ -n "$COVER_PID" ] || return 0
  kill "$COVER_PID" 2>/dev/null || true
  wait "$COVER_PID" 2>/dev/null || true
  COVER_PID=""
  COVER=""
}
# The notice's own pixels on the screen: its icon and its button, not the cover's colour.
notice_shows() { shoot_notice && shows_icon && shows_button; }
game_covered() { shoot && near "$COVER_COLOUR" 300 300 40 40; }

# The top of the window manager's stacking order.
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}'; }
notice_on_top() { [ "$(top_window)" = "$NOTICE" ]; }

# Places the piece in hand, dealt upright, on empty cells of rows 1 and 4 (their partners above,
# in rows 0 and 3, never beside another piece) until a notice comes with the deal 31 frames after
# a placement, once life has run out. A double clears where it lands and its points buy back a
# little life, so its deal brings no notice: the next cell is tried. For a fresh board each time.
place_until_notice() {
  local cell
  for cell in 0 1 2 3 4 5 6 7; do
    point_cell $((cell % 4 * 2)) $((cell / 4 * 3 + 1))
    release_left
    wait_until 10 has_notice && return 0
  done
  return 1
}

# The game under test from a folder of its own beside the real game's resources, as it finds
# them beside itself.
use_game_beside() {  # use_game_beside <test game> <the real game>
  local dir="$WORK/game" real
  real=$(dirname "$(readlink -f "$2")")
  mkdir -p "$dir"
  cp "$1" "$dir/"
  ln -s "$real/Pips.png" "$dir/Pips.png"
  ln -s "$real/Resources" "$dir/Resources"
  GAME="$dir/$(basename "$1")"
}
