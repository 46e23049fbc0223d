# Shared by the end-to-end scripts: a private X server with a window manager, the game started
# from a folder of its own, real X input through xdotool, and screenshots read with ImageMagick.
# Source it with the game's executable as $1.
set -euo pipefail

GAME=$(readlink -f "$1")
NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pipvane-$NAME.XXXXXX")
FAILURES=0
XVFB_PID=""
WM_PID=""
GAME_PID=""
WID=""
WIN_X=0
WIN_Y=0
SHOT=""
SHOTS=0
BOARD="0 32 64"
BLACK="0 0 0"

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill "$GAME_PID" 2>/dev/null || true; fi
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
  # Keep the screenshot that failed beside the test's output.
  [ -n "$SHOT" ] && [ -f "$SHOT" ] && cp "$SHOT" "$PWD/$NAME-failed-$SHOTS.png" 2>/dev/null || true
}
pass() { echo "ok: $*"; }
check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# Polls a command every 0.1 s for up to the given seconds.
wait_until() {  # wait_until seconds command...
  local tries=$(($1 * 10))
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# Our own server, so no other test's window or pointer gets in the way. Xvfb picks a free number.
start_display() {
  local numberFile="$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberFile" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  # Generous waits: on a loaded two-core machine many of these servers start at once.
  wait_until 30 test -s "$numberFile" || { echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$numberFile")"
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wait_until 30 wmctrl -m >/dev/null 2>&1 || { echo "openbox did not start"; cat "$WORK/openbox.log"; exit 1; }
}

game_window() { xdotool search --onlyvisible --name '^Pipvane$' 2>/dev/null | head -n1; }
have_window() { [ -n "$(game_window)" ]; }

# Starts the game from an empty folder that is not its own and waits for its first frame.
start_game() {
  mkdir -p "$WORK/elsewhere"
  (cd "$WORK/elsewhere" && exec "$GAME") >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
  wait_until 10 have_window || { echo "no game window"; cat "$WORK/game.log"; exit 1; }
  WID=$(game_window)
  eval "$(xwininfo -id "$WID" | awk '/Absolute upper-left X/ {print "WIN_X=" $4} /Absolute upper-left Y/ {print "WIN_Y=" $4}')"
  xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
  wait_until 10 shows_board || { echo "the board never showed"; exit 1; }
}

shows_board() {
  shoot
  [ "$(mean 300 300 40 40)" = "$BOARD" ]
}

# Screenshot of the game's client area, 800 x 600.
shoot() {
  SHOTS=$((SHOTS + 1))
  SHOT="$WORK/shot-$SHOTS.png"
  import -window root -crop "800x600+$WIN_X+$WIN_Y" +repage "$SHOT"
}
keep() { cp "$SHOT" "$WORK/$1.png"; }

# Mean colour "r g b" (0 to 255) of a rectangle of a screenshot, the last one by default.
mean() {  # mean x y w h [file]
  convert "${5:-$SHOT}" -crop "${3}x${4}+$1+$2" +repage \
    -format '%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]' info:
}
# Euclidean distance between two colours "r g b" "r g b".
distance() { echo "$1 $2" | awk '{printf "%d", sqrt(($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2)}'; }
# How far a rectangle's mean lies from a colour.
away() {  # away "r g b" x y w h [file]
  distance "$(mean "$2" "$3" "$4" "$5" "${6:-}")" "$1"
}
# A tile drawn at full strength lies far from the board's colour; the ghost only a little.
solid() { [ "$(away "$BOARD" "$@")" -gt 70 ]; }
faint() { local d; d=$(away "$BOARD" "$@"); [ "$d" -gt 8 ] && [ "$d" -lt 60 ]; }
bare() { [ "$(away "$BOARD" "$@")" -le 3 ]; }
dark() { [ "$(away "$BLACK" "$@")" -le 3 ]; }
lit() { [ "$(away "$BLACK" "$@")" -gt 40 ]; }
# The inner 32 x 32 pixels of a board cell.
cell_solid() { solid $(($1 * 48 + 8)) $(($2 * 48 + 8)) 32 32 "${3:-}"; }
cell_bare() { bare $(($1 * 48 + 8)) $(($2 * 48 + 8)) 32 32 "${3:-}"; }

# Cuts a rectangle out of a screenshot into a file of its own; "shape" keeps only what is lit,
# so a text compares by its glyphs whatever colour the frame drew it in.
cut() {  # cut file x y w h out [shape]
  if [ "${7:-}" = shape ]; then
    convert "$1" -crop "${4}x${5}+$2+$3" +repage -colorspace gray -threshold 10% "$6"
  else
    convert "$1" -crop "${4}x${5}+$2+$3" +repage "$6"
  fi
}
# Two rectangles of two screenshots that hold the very same pixels (or the same lit shape).
same_pixels() {  # same_pixels x1 y1 x2 y2 w h file1 file2 [shape]
  local differing
  cut "$7" "$1" "$2" "$5" "$6" "$WORK/cut-a.png" "${9:-}"
  cut "$8" "$3" "$4" "$5" "$6" "$WORK/cut-b.png" "${9:-}"
  differing=$(compare -metric AE "$WORK/cut-a.png" "$WORK/cut-b.png" null: 2>&1 || true)
  [ "$differing" = "0" ]
}
differ() { ! same_pixels "$@"; }

# Width of the life bar: the lit pixels of its row.
life_bar() {
  convert "${1:-$SHOT}" -crop 520x1+0+460 +repage -colorspace gray -threshold 2% \
    -format '%[fx:int(mean*520+0.5)]' info:
}

# Real input. The game reads the pointer and buttons once a frame (1/60 s), so every action
# waits a few frames; a press and a release within one frame would not place anything.
point() {  # point x y, in the game's pixels
  xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + $2))
  sleep 0.1
}
point_cell() { point $(($1 * 48 + 24)) $(($2 * 48 + 24)); }
release_left() {
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.1
}
right_click() {
  xdotool click 3
  sleep 0.1
}
key() {
  xdotool key "$@"
  sleep 0.1
}
# Escape must be down when the frame loop's end test looks, so it is held across a few frames.
hold_escape() {
  xdotool keydown Escape
  sleep 0.1
  xdotool keyup Escape
}

# The game has not ended (an ended child that is not yet reaped counts as ended).
running() {
  local state
  state=$(ps -o stat= -p "$GAME_PID" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# Waits up to 5 s for the game to end; sets EXIT_STATUS ("running" if it did not) and ENDED_MS,
# the milliseconds since the given start (from date +%s%N).
EXIT_STATUS=""
ENDED_MS=0
wait_for_exit() {
  local tries=250
  while running && [ "$tries" -gt 0 ]; do
    sleep 0.02
    tries=$((tries - 1))
  done
  ENDED_MS=$((($(date +%s%N) - $1) / 1000000))
  if running; then
    EXIT_STATUS=running
    return
  fi
  set +e
  wait "$GAME_PID"
  EXIT_STATUS=$?
  set -e
  GAME_PID=""
}

# Windows titled "Pipvane" other than the game's: the notice (SDL's has no class, so only the
# title finds it).
notice_windows() {
  local game
  game=$(printf '0x%x' "$WID")
  xwininfo -root -tree | awk -v game="$game" '/"Pipvane"/ && $1 != game {print $1}'
}
has_notice() { [ -n "$(notice_windows)" ]; }
no_notice() { [ -z "$(notice_windows)" ]; }
