#!/usr/bin/env bash
# The real game from a copy of its folder with one resource damaged, or with no sound to be had:
# it opens its window, draws the board, texts and life bar, takes a placement, quits with status 0
# on Escape, says nothing, and peaks at no more memory than a run with good files. With a sound
# device, a piece is turned and laid, and each of those two cues is heard if its file is good and
# not heard if it is damaged: a damaged cue was refused, not loaded.
# A deflate bomb of a sheet starts no slower than good files, within a generous factor.
# Usage: damaged_run_test.sh <pipvane> <damage_resources> <damage> <device|no-device|no-audio> <peak file>
# The damage "none" with a device records the good run's peak in <peak file>; the others compare.
source "$(dirname "$0")/lib.sh"
# The sanitizer build's leak check would list the suppressions it used on stderr.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
TOOL=$2
DAMAGE=$3
SOUND=$4
PEAK_FILE=$5
# Above the good run's peak, what a damaged run may take: the runs differ by a few hundred kB.
# Under AddressSanitizer, whose allocator holds freed memory back for a while, they differ by
# megabytes (4.1 MB was seen for a run with no sound device).
MARGIN_KB=4096
if ldd "$GAME" 2>/dev/null | grep -q libasan; then MARGIN_KB=8192; fi

# What the game plays, as SDL's disk driver writes it: the 48 kHz 16-bit stereo the game asks for,
# in real time, silence as zeros, through a stdio buffer of a few kB.
PLAYED="$WORK/played.raw"
BYTES_A_SECOND=192000
case "$SOUND" in
  # A device that plays into a file, so that every cue file is decoded, good or damaged, and what
  # is played can be listened to.
  device) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$PLAYED" ;;
  # The sound library is there but its device is not.
  no-device) export SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0 ;;
  # No sound library that SDL knows of.
  no-audio) export SDL_AUDIODRIVER=no-such-driver ;;
  *) echo "device, no-device or no-audio, not $SOUND"; exit 2 ;;
esac

# The largest sheet the decoder takes is inflated twice, by the bound check and by libpng: some
# 1.5 s of a quiet core before the window, many times that on a loaded one.
[ "$DAMAGE" = huge-sheet ] && WINDOW_WAIT=120
GOOD_SOUNDS="$(dirname "$GAME")/Resources/Sounds"
start_display
copy_game
"$TOOL" "$WORK/game" "$DAMAGE" || { echo "could not damage the copy ($DAMAGE)"; exit 1; }
started=$(date +%s%N)
start_game
start_ms=$((($(date +%s%N) - started) / 1000000))
pass "the window opened and the board shows after $start_ms ms ($DAMAGE, sound: $SOUND)"

shoot
case "$DAMAGE" in
  sheet-*) check "no tile is drawn: the damaged sheet gave nothing" dark 690 0 80 400 ;;
  *) check "the previews are drawn from the sheet" lit 706 26 36 84 ;;
esac
check "the board square shows" bare 8 8 40 40 && check "  ... to its far corner" bare 340 340 40 40
check "the score shows" lit 20 432 8 16
check "the cleared count shows" lit 400 432 8 16
# Full is 500 pixels; a slow start may already have drained some.
bar=$(life_bar)
check "the life bar shows (got $bar pixels)" test "$bar" -ge 250
if [ "$SOUND" = device ]; then
  check "the sound device is open, so the cues were decoded" sound_open
else
  check "the game runs silent: no sound device is open" eval '! sound_open'
fi

played_bytes() { stat -c %s "$PLAYED" 2>/dev/null || echo 0; }
# Bytes from..to of what was played are silence.
silent() { cmp -s -i "$1:0" -n $(($2 - $1)) "$PLAYED" /dev/zero; }
# A cue lasts under half a second (the cues' own test holds them to that). Once the output has
# grown by a second and the driver's buffers past the moment the game shows that it played one,
# all of it has been written.
CUE_SPAN=$((BYTES_A_SECOND + 65536))
LISTENED=0
# Whether the game played anything after LISTENED, the end of the last listening, up to a cue's
# span from now: 0 heard, 1 silence, 2 the device stopped writing. LISTENED moves to that end.
listen() {
  local from=$LISTENED to
  to=$(($(played_bytes) + CUE_SPAN))
  wait_until 60 eval '[ "$(played_bytes)" -ge '"$to"' ]' || return 2
  LISTENED=$to
  silent "$from" "$to" && return 1
  return 0
}
# A cue damaged in the copy (changed, emptied, gone, or no file at all) must not be heard, a good
# one must.
damaged() { ! { [ -f "$WORK/game/Resources/Sounds/$1" ] && cmp -s "$WORK/game/Resources/Sounds/$1" "$GOOD_SOUNDS/$1"; }; }
hear() {  # hear cue what-plays-it [heard]: listens, unless told what listening found
  local heard=${3:-}
  if [ -z "$heard" ]; then
    heard=0
    listen || heard=$?
  fi
  if [ "$heard" = 2 ]; then
    fail "the sound device stopped writing at $(played_bytes) bytes, listening for $1"
  elif damaged "$1"; then
    check "$1, damaged, is not heard when $2" test "$heard" = 1
  else
    check "$1 is heard when $2" test "$heard" = 0
  fi
}
# The piece at the pointer on cell (4, 4) and the cells around it, where it turns. (It is laid on
# another cell: xdotool's mousemove --sync to where the pointer already is waits for many seconds.)
AROUND_PIECE="96 96 96 96 288 288"
turned() { shoot && differ $AROUND_PIECE "$WORK/before-turn.png" "$SHOT"; }

if [ "$SOUND" = device ]; then
  LISTENED=$(played_bytes)
  check "nothing is heard before a cue is played" silent 0 "$LISTENED"
fi
# A turn is seen by the piece it turns, which a damaged sheet leaves undrawn.
if [ "$SOUND" = device ] && [[ $DAMAGE != sheet-* ]]; then
  point_cell 4 4
  check "the piece in hand shows at the pointer" soon eval '! cell_bare 4 4'
  cp "$SHOT" "$WORK/before-turn.png"
  right_click
  check "a right click turns the piece" wait_until 10 turned
  hear blip1.wav "the piece turns"
fi
# A double clears itself as it is laid, and its match cue sounds with the place cue. Where that
# could be taken for a damaged place cue, the cleared count under the board tells, and the next
# piece is laid, on the board the double left empty, until one is not a double.
CLEARED_AT="400 432 48 16"
first=yes
judged=""
for cell in "2 3" "5 2" "2 5" "5 5" "3 4"; do
  read -r column row <<<"$cell"
  if [ -z "$first" ]; then
    echo "  (the piece laid cleared itself, as a double does, and its match cue sounded: the next is laid)"
    point_cell "$column" "$row"
    check "the next piece shows at the pointer" soon eval "! cell_bare $column $row"
  fi
  first=""
  shoot
  cut "$SHOT" $CLEARED_AT "$WORK/cleared-before.png" shape
  check "a placement is taken: the score changes" place_and_see_score "$column" "$row"
  [ "$SOUND" = device ] || break
  heard=""
  if damaged place.wav; then
    heard=0
    listen || heard=$?
    shoot
    cut "$SHOT" $CLEARED_AT "$WORK/cleared-after.png" shape
    [ "$heard" = 0 ] && differ 0 0 0 0 48 16 "$WORK/cleared-before.png" "$WORK/cleared-after.png" && continue
  fi
  hear place.wav "the piece is laid" "$heard"
  judged=yes
  break
done
[ "$SOUND" != device ] || [ -n "$judged" ] || fail "every piece laid was a double: the place cue was never told apart"
peak=$(peak_kb)
quit_by_escape
check "Escape ends the game with status 0 (got $EXIT_STATUS)" test "$EXIT_STATUS" = 0
# Neither damage nor a missing device is the player's business: no library's chatter either,
# but for SDL's notice of the disk driver that this test chose (its two lines, which SDL's
# versions word a little differently).
grep -v -E "^[A-Z]+: +(You are using the SDL disk i/o audio driver!|Writing to file \[${PLAYED//./\\.}\].*)$" \
  "$WORK/game.log" >"$WORK/said.log" || true
check "nothing was said on stdout or stderr" test ! -s "$WORK/said.log"
[ -s "$WORK/said.log" ] && head -n 20 "$WORK/said.log"

if [ "$DAMAGE" = none ] && [ "$SOUND" = device ]; then
  echo "$peak" >"$PEAK_FILE"
  echo "$start_ms" >"$PEAK_FILE.start_ms"
  pass "good files peak at $peak kB"
elif [ -s "$PEAK_FILE" ]; then
  good=$(cat "$PEAK_FILE")
  check "peak memory $peak kB, good files $good kB (+$MARGIN_KB kB allowed)" test "$peak" -le $((good + MARGIN_KB))
else
  fail "no peak of a good run in $PEAK_FILE to compare $peak kB with"
fi
# A sheet that only inflates beyond its picture is refused for what it is, before the work.
if [ "$DAMAGE" = sheet-bomb ]; then
  good_ms=$(cat "$PEAK_FILE.start_ms" 2>/dev/null || echo 0)
  check "the window showed after $start_ms ms, the good files' after $good_ms ms (3 x + 1 s allowed)" \
    test "$good_ms" -gt 0 -a "$start_ms" -le $((3 * good_ms + 1000))
fi
finish
