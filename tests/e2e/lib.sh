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
# Choices a script may make after sourcing this, never read from the environment: the window
# manager (openbox or fluxbox), the X screen (WIDTHxHEIGHTxDEPTH) and the seconds the game's
# window is waited for (scaled).
WINDOW_MANAGER=openbox
XVFB_SCREEN=1280x1024x24
WINDOW_WAIT=30

# Every deadline below is stretched by this factor: the sanitizer build's game runs slower.
TIME_SCALE=${PIPVANE_TIME_SCALE:-1}
scaled() { awk -v s="$1" -v f="$TIME_SCALE" 'BEGIN { printf "%.10g", s * f }'; }
now_ms() { local t=${EPOCHREALTIME//[^0-9]/}; echo $((10#$t / 1000)); }

# A runtime folder and a home of the test's own, so that what the sound and desktop libraries
# keep there starts empty and goes with the test, whatever the host has.
export XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home"
mkdir -m 0700 "$XDG_RUNTIME_DIR" "$HOME"

# Each process the test starts leads a process group of its own (setsid keeps the pid), so that
# stopping it also stops what it started, such as a tracer's child. (CTest's timeout kills the
# script's whole tree of processes; its traps don't run then.)
stop_group() {  # stop_group pid: TERM, then KILL what is left after a few seconds
  local pid=$1 tries=50
  [ -n "$pid" ] || return 0
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || return 0
  while kill -0 -- "-$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  stop_group "$GAME_PID"
  stop_group "$WM_PID"
  stop_group "$XVFB_PID"
  wait 2>/dev/null || true
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
# A command that stops the script (set -e) says so, so that no run ends red without a FAIL line.
set -E
trap '[[ $- != *e* ]] || echo "FAIL: stopped at line $LINENO by: $BASH_COMMAND"' ERR
trap 'echo "FAIL: interrupted"; exit 130' INT
trap 'echo "FAIL: terminated"; exit 143' TERM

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
# A step the rest of the script can't go without failed: a FAIL line, the log that tells why, the end.
give_up() {  # give_up what [log file]
  fail "$1"
  if [ -n "${2:-}" ] && [ -s "$2" ]; then sed 's/^/  | /' "$2"; fi
  exit 1
}

# Polls a command every 0.1 s until it holds or the (scaled) seconds have passed by the clock, so
# that slow polls on a loaded machine don't stretch the wait.
wait_until() {  # wait_until seconds command...
  local deadline=$(($(now_ms) + $(scaled "$1" | awk '{ printf "%d", $1 * 1000 }')))
  shift
  while true; do
    "$@" && return 0
    [ "$(now_ms)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# X clients that would wait for ever on a wedged server, or for a click when given no window,
# are given a deadline and refuse an empty argument.
xdotool() {
  local arg
  for arg in "$@"; do
    [ -n "$arg" ] || { echo "xdotool $*: an empty argument (no window?)" >&2; return 1; }
  done
  timeout "$(scaled 60)" xdotool "$@"
}
xwininfo() {
  local arg previous="" chosen=""
  for arg in "$@"; do
    case "$previous" in -id | -name) [ -n "$arg" ] && chosen=yes ;; esac
    [ "$arg" = -root ] && chosen=yes
    previous=$arg
  done
  [ -n "$chosen" ] || { echo "xwininfo $*: no window named" >&2; return 1; }
  timeout "$(scaled 30)" xwininfo "$@"
}

# Our own server, so no other test's window or pointer gets in the way. Xvfb picks a free number;
# -r turns the keyboard's auto-repeat off, so a key held while the machine is busy stays one press.
start_display() {
  local numberFile="$WORK/display"
  : >"$numberFile"  # a number left by an earlier server must not be read as this one's
  setsid Xvfb -displayfd 3 -r -screen 0 "$XVFB_SCREEN" -nolisten tcp 3>"$numberFile" \
    2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  # Generous waits: on a loaded two-core machine many of these servers start at once.
  wait_until 60 test -s "$numberFile" || give_up "Xvfb did not start" "$WORK/xvfb.log"
  export DISPLAY=":$(head -n1 "$numberFile")"
  wait_until 60 xdpyinfo >/dev/null 2>&1 || give_up "Xvfb does not answer on $DISPLAY" "$WORK/xvfb.log"
  case "$WINDOW_MANAGER" in
    openbox) ;;
    fluxbox)
      # A home of its own holding every file it would otherwise copy in there at its first start;
      # no toolbar, so nothing of its own lies over the windows under test.
      local dir="$WORK/fluxbox/.fluxbox"
      mkdir -p "$dir"
      printf '%s\n' "session.configVersion: 13" "session.keyFile: $dir/keys" "session.menuFile: $dir/menu" \
        "session.appsFile: $dir/apps" "session.styleFile: /usr/share/fluxbox/styles/Squared_for_Debian" \
        "session.screen0.toolbar.visible: false" >"$dir/init"
      cp /etc/X11/fluxbox/keys "$dir/keys"
      : >"$dir/menu"; : >"$dir/apps"; : >"$dir/overlay"; : >"$dir/windowmenu"
      ;;
    *) give_up "no such window manager to start: $WINDOW_MANAGER" ;;
  esac
  # A window manager that could not connect has ended: it is started again while the wait lasts.
  start_wm() {
    if [ -z "$WM_PID" ] || ! kill -0 "$WM_PID" 2>/dev/null; then
      case "$WINDOW_MANAGER" in
        openbox) setsid openbox >>"$WORK/openbox.log" 2>&1 & ;;
        fluxbox) HOME="$WORK/fluxbox" setsid fluxbox -rc "$WORK/fluxbox/.fluxbox/init" >>"$WORK/fluxbox.log" 2>&1 & ;;
      esac
      WM_PID=$!
    fi
    wmctrl -m >/dev/null 2>&1
  }
  WM_PID=""
  wait_until 60 start_wm || give_up "$WINDOW_MANAGER did not start on $DISPLAY" "$WORK/$WINDOW_MANAGER.log"
}

game_window() { xdotool search --onlyvisible --name '^Pipvane$' 2>/dev/null | head -n1; }
# A search made while some other window is destroyed can miss them all, so the id is kept from
# the search that found it rather than searched for again.
found_window() { WID=$(game_window); [ -n "$WID" ]; }

# Where the game's window lies on the screen.
window_origin() {
  local geometry
  geometry=$(xwininfo -id "$WID") || return 1
  WIN_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  WIN_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  [ -n "$WIN_X" ] && [ -n "$WIN_Y" ]
}

# Each thread of a process: its name, state, nice level and the kernel call it waits in.
threads_of() {  # threads_of pid
  local task
  for task in /proc/"$1"/task/*; do
    echo -n "$(cat "$task/comm") $(awk '{ sub(/.*\) /, ""); print $1, "nice=" $17 }' "$task/stat")" \
      "$(cat "$task/wchan"), "
  done 2>/dev/null
}

# What became of the game, for a failure to tell: still running (with its state and CPU time
# so far, what each thread is doing, whether the window manager and the X server still run, and
# the windows on the screen), or ended, and how.
game_state() {
  local running wm=ended server=ended
  [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null && server=running
  if running=$(ps -o stat=,time= -p "$GAME_PID" 2>/dev/null); then
    [ -n "$WM_PID" ] && kill -0 "$WM_PID" 2>/dev/null && wm=running
    echo "running, state and CPU time: $running; threads: $(threads_of "$GAME_PID")window manager: $wm;" \
      "X server: $server; windows: $(xdotool search --onlyvisible --name . 2>/dev/null |
      while read -r w; do xdotool getwindowname "$w" 2>/dev/null; done | tr '\n' ',' | head -c 300)"
  else
    local status=0 how
    wait "$GAME_PID" 2>/dev/null || status=$?
    how="with status $status"
    [ "$status" -gt 128 ] && [ "$status" -ne 255 ] && how="by signal $((status - 128))"
    echo "ended $how; X server: $server"
  fi
}

# Starts the game from an empty folder that is not its own and waits for its first frame, the
# window for WINDOW_WAIT seconds (scaled).
start_game() {
  mkdir -p "$WORK/elsewhere"
  GAME_STARTED_MS=$(now_ms)
  (cd "$WORK/elsewhere" && exec setsid "$GAME") >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
  wait_until "$WINDOW_WAIT" found_window || give_up "no game window ($(game_state))" "$WORK/game.log"
  window_origin || give_up "the game's window went away" "$WORK/game.log"
  xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID" || true
  wait_until 30 shows_board || give_up "the board never showed" "$WORK/game.log"
}

# The first screenshot that shows the board is kept as first-frame.png, taken FIRST_FRAME_MS after
# the game was started.
GAME_STARTED_MS=0
FIRST_FRAME_MS=0
shows_board() {
  shoot
  [ "$(mean 300 300 40 40)" = "$BOARD" ] || return 1
  FIRST_FRAME_MS=$(($(now_ms) - GAME_STARTED_MS))
  keep first-frame
}

# A fresh screenshot shows what the command checks; soon: it does within 10 s (scaled).
shows() { shoot && "$@"; }
soon() { wait_until 10 shows "$@"; }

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
# waits a few frames (more where the game runs slower); a press and a release within one frame
# would not place anything.
settle() { sleep "$(scaled "${1:-0.1}")"; }
point() {  # point x y, in the game's pixels
  xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + $2))
  settle
}
point_cell() { point $(($1 * 48 + 24)) $(($2 * 48 + 24)); }
# A busy machine can stretch a frame past any fixed wait: the game's main thread blocks a few times
# a frame (presenting, pacing), so a dozen of its voluntary context switches take a few frames.
context_switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$GAME_PID/status" 2>/dev/null || echo 0; }
some_frames() {
  local from
  from=$(context_switches)
  settle
  wait_until 5 eval '[ $(($(context_switches) - from)) -ge 12 ] || ! running' || true
}
release_left() {
  xdotool mousedown 1
  some_frames
  xdotool mouseup 1
  some_frames
}
right_click() {
  xdotool click 3
  settle
}
key() {
  xdotool key "$@"
  settle
}
# Escape must be down when the frame loop's end test looks, so it is held across frames until
# the game has ended (at most 10 s, scaled).
hold_escape() {
  xdotool keydown Escape
  settle
  wait_until 10 ended_or_notice_dismissed || true
  xdotool keyup Escape || true
}
# A script that runs longer than a life (about a minute of frames without a score) meets the
# game-over notice with its next piece; the notice holds the game until it is dismissed.
# Focused first, so that the key comes through the server's own input (XTest) as a player's does,
# not as an event sent to the window.
dismiss_notice() {
  local box
  for box in $(notice_windows); do
    echo "  (the game-over notice came up: dismissed, and play goes on)"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" Return || true
  done
}
# Escape held from before the notice came does not count on it: it is let go while the notice is
# dismissed, and held again.
ended_or_notice_dismissed() {
  running || return 0
  if has_notice; then
    xdotool keyup Escape || true
    dismiss_notice
    xdotool keydown Escape || true
  fi
  return 1
}
# As shows, for a script that may outlast a life: a notice is dismissed first.
shows_past_notice() { dismiss_notice && shows "$@"; }

# The game has not ended (an ended child that is not yet reaped counts as ended).
running() {
  local state
  state=$(ps -o stat= -p "$GAME_PID" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# Waits up to 5 s (scaled) for the game to end; sets EXIT_STATUS ("running" if it did not),
# ENDED_MS, the milliseconds since the given start (from date +%s%N), and RUNQUEUE_MS, how long of
# that the game's main thread stood ready but waited for a processor (a busy machine's share).
EXIT_STATUS=""
ENDED_MS=0
RUNQUEUE_MS=0
runqueue_ns() { awk '{print $2}' "/proc/$GAME_PID/schedstat" 2>/dev/null; }
wait_for_exit() {
  local limit first last now
  limit=$(scaled 5000)
  local deadline=$(($(now_ms) + ${limit%.*}))
  first=$(runqueue_ns) || true
  last=$first
  while running && [ "$(now_ms)" -lt "$deadline" ]; do
    now=$(runqueue_ns) || true
    [ -n "$now" ] && last=$now
    sleep 0.02
  done
  ENDED_MS=$((($(date +%s%N) - $1) / 1000000))
  RUNQUEUE_MS=$(((${last:-0} - ${first:-0}) / 1000000))
  if running; then
    EXIT_STATUS=running
    echo "  (the game: $(game_state))"
    return
  fi
  set +e
  wait "$GAME_PID"
  EXIT_STATUS=$?
  set -e
  GAME_PID=""
  # An unexpected status is explained by what the game said last.
  if [ "$EXIT_STATUS" != 0 ] && [ -s "$WORK/game.log" ]; then tail -n 20 "$WORK/game.log" | sed 's/^/  | /'; fi
}

# Windows titled "Pipvane" other than the game's: the notice (SDL's has no class, so only the
# title finds it). A window destroyed while xwininfo walks the tree ends the walk with an error
# and part of the tree, which says nothing either way: the walk is made again, and a walk that
# never completes fails. A server too wedged to answer in time is not asked again.
notice_windows() {
  local game tree status
  game=$(printf '0x%x' "$WID")
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    status=0
    tree=$(xwininfo -root -tree 2>/dev/null) || status=$?
    if [ "$status" = 0 ]; then
      awk -v game="$game" '/"Pipvane"/ && $1 != game {print $1}' <<<"$tree"
      return 0
    fi
    [ "$status" != 124 ] || break
  done
  echo "xwininfo did not walk the whole window tree (status $status)" >&2
  return 1
}
has_notice() { local boxes; boxes=$(notice_windows) && [ -n "$boxes" ]; }
no_notice() { local boxes; boxes=$(notice_windows) && [ -z "$boxes" ]; }

# What a screenshot shows in a board cell, for a failure to tell: solid (a tile at full strength),
# faint (a ghost), bare (the empty board) or, between those, the distance from the board's colour.
cell_state() {  # cell_state column row [file]
  local d
  d=$(away "$BOARD" $(($1 * 48 + 8)) $(($2 * 48 + 8)) 32 32 "${3:-}")
  if [ "$d" -gt 70 ]; then echo solid
  elif [ "$d" -le 3 ]; then echo bare
  elif [ "$d" -gt 8 ] && [ "$d" -lt 60 ]; then echo faint
  else echo "unclear ($d from the board)"
  fi
}

# Pictures that explain a failure outlive the test's folder: they go to a folder beside it (the
# build's folder for the tests' temporary files), named in the output.
KEPT=""
keep_pictures() {  # keep_pictures file...
  if [ -z "$KEPT" ]; then
    KEPT=$(mktemp -d "$(dirname "$WORK")/pipvane-$NAME-kept.XXXXXX")
    echo "  (pictures kept in $KEPT)"
  fi
  cp "$@" "$KEPT/"
}
