#!/usr/bin/env bash
# The real game from a copy of its folder with one resource damaged, or with no sound to be had:
# it opens its window, draws the board, texts and life bar, takes a placement, quits with status 0
# on Escape, says nothing, and peaks at no more memory than a run with good files.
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

case "$SOUND" in
  # A device that plays into nothing, so that every cue file is decoded, good or damaged.
  device) export SDL_AUDIODRIVER=dummy ;;
  # The sound library is there but its device is not.
  no-device) export SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0 ;;
  # No sound library that SDL knows of.
  no-audio) export SDL_AUDIODRIVER=no-such-driver ;;
  *) echo "device, no-device or no-audio, not $SOUND"; exit 2 ;;
esac

# The largest sheet the decoder takes is inflated twice, by the bound check and by libpng: some
# 1.5 s of a quiet core before the window, many times that on a loaded one.
[ "$DAMAGE" = huge-sheet ] && WINDOW_WAIT=120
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

check "a placement is taken: the score changes" place_and_see_score 2 3
peak=$(peak_kb)
quit_by_escape
check "Escape ends the game with status 0 (got $EXIT_STATUS)" test "$EXIT_STATUS" = 0
# Neither damage nor a missing device is the player's business: no library's chatter either.
check "nothing was said on stdout or stderr" test ! -s "$WORK/game.log"
[ -s "$WORK/game.log" ] && head -n 20 "$WORK/game.log"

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
