#!/usr/bin/env bash
# Playing the real game as a player would: the board, the piece at the pointer with its ghost, the
# previews, turning by button and keys, placing, a refused release, the score and the life bar.
# Usage: play_test.sh <pipvane>
source "$(dirname "$0")/lib.sh"

start_display
start_game

# The pointer near the bottom-right corner of cell (2, 4): the piece, centred on the pointer,
# covers the right part of its ghost, whose left strip shows alone.
point 143 239
piece_and_ghost() { solid 150 170 8 80 && faint 100 150 10 84; }
soon piece_and_ghost || true
keep first
check "the board is a 384 x 384 square at the top-left corner" \
  bare 0 0 1 1 && check "  ... to its last pixel" bare 383 383 1 1
check "  ... and not beyond it" dark 384 0 16 384 && check "  ... nor below it" dark 0 384 384 16
check "the piece is drawn at the pointer" solid 150 170 8 80
check "its ghost shows faintly on the cell under the pointer" faint 100 150 10 84
for i in 0 1 2; do
  check "preview $((i + 1)) is drawn in the column at the right" lit 706 $((26 + 111 * i)) 36 84
done
check "the previews stand apart" dark 706 118 36 10
check "the score and the cleared count read 0" lit 20 432 8 16
check "  ... the cleared count" lit 400 432 8 16
# Life drains by 500 pixels in about 58 s of frames, no faster than 9 pixels a second, from a
# full bar when the game starts.
bar=$(life_bar "$WORK/first-frame.png")
least=$((498 - (FIRST_FRAME_MS * 9 + 999) / 1000))
check "the life bar starts full: 500 pixels (got $bar, $FIRST_FRAME_MS ms after the start)" \
  test "$bar" -ge "$least" -a "$bar" -le 501

# Life drains while nothing scores (checked early: a slow machine's run of this script may outlast
# a life).
early=$bar
drained() { late=$(life_bar) && [ "$late" -lt $((early - 5)) ]; }
late=$early
soon drained || true
check "the life bar shrinks while nothing scores ($early, then $late pixels)" test "$late" -lt $((early - 5))

# The piece follows the pointer.
point_cell 5 6
check "the piece has followed the pointer" soon cell_solid 5 6
check "  ... and left its old place" bare 150 170 8 80

# Turning: the first half stays on the pointer's cell, the second goes round it.
partner_at() {  # partner_at column row: of the piece at cell (2, 4)
  local c r ok=0
  shoot
  for c in "1 4" "3 4" "2 3" "2 5"; do
    set -- $c
    if [ "$1 $2" = "$PARTNER" ]; then cell_solid "$1" "$2" || ok=1; else cell_bare "$1" "$2" || ok=1; fi
  done
  cell_solid 2 4 || ok=1
  return $ok
}
point_cell 2 4
PARTNER="2 3" check "the piece is dealt upright, its second half above" wait_until 10 partner_at
right_click
PARTNER="3 4" check "the right button turns it clockwise" wait_until 10 partner_at
key x
PARTNER="2 5" check "X turns it clockwise" wait_until 10 partner_at
key space
PARTNER="1 4" check "Space turns it clockwise" wait_until 10 partner_at
key z
PARTNER="2 5" check "Z turns it counter-clockwise" wait_until 10 partner_at
# Shift is held across frames on both sides of the click, so the frame that counts it sees Shift.
xdotool keydown Shift_L
settle
right_click
xdotool keyup Shift_L
PARTNER="3 4" check "Shift with the right button turns it counter-clockwise" wait_until 10 partner_at

# A release beside the board is refused: the piece stays in hand and nothing scores. That the
# piece then follows the pointer further down shows the game has taken the release.
point 420 100
soon lit 400 84 10 30 || true
keep beside
release_left
point 420 250
moved_down() { lit 400 234 10 30 && dark 400 84 10 30; }
check "a release beside the board keeps the piece at the pointer" soon moved_down
check "  ... and scores nothing" same_pixels 20 432 20 432 48 16 "$WORK/first.png" "$SHOT" shape

# Placing, on empty cells with nothing beside them, so that only a double can clear the piece
# (which the cleared count then shows) and the next piece is tried. The button is let go only once
# a frame has shown the piece following the pointer with the button down, so that the game sees
# the press and the release on different frames; the pointer stays on the cell until the score
# shows the placement's points, so that no later move is taken for the release's place. The board
# is judged once the next piece has come, when the placement's chain is over.
placed=""
seen=""
saw() {  # saw try: what the try's pictures show, for a failure to tell
  local t=$1 c=$2 r=$3 score=same cleared=same previews=stayed label=none
  differ 20 432 20 432 48 16 "$WORK/before-$t.png" "$WORK/after-$t.png" shape && score=changed
  differ 400 432 400 432 48 16 "$WORK/before-$t.png" "$WORK/after-$t.png" shape && cleared=changed
  same_pixels 700 131 700 20 48 96 "$WORK/before-$t.png" "$WORK/after-$t.png" && previews=moved
  # The label starts over the second cell, 64 pixels wide, and rises: its end shows beside the piece.
  differ $(((c + 2) * 48)) $(((r - 1) * 48)) $(((c + 2) * 48)) $(((r - 1) * 48)) 16 80 \
    "$WORK/before-$t.png" "$WORK/scored-$t.png" && label=seen
  echo "try $t at ($c, $r): in hand $(cell_state "$c" "$r" "$WORK/before-$t.png")/$(cell_state $((c + 1)) "$r" \
"$WORK/before-$t.png"); as the points came $(cell_state "$c" "$r" "$WORK/scored-$t.png")/$(cell_state $((c + 1)) \
"$r" "$WORK/scored-$t.png"), label $label; once the next piece came $(cell_state "$c" "$r" "$WORK/after-$t.png")/$(\
cell_state $((c + 1)) "$r" "$WORK/after-$t.png"); score $score, cleared count $cleared, previews $previews"
}
for try in 1 2 3 4 5 6; do
  column=$((((try - 1) % 4) * 2))
  row=$((1 + (try - 1) / 4 * 2))
  x=$((column * 48 + 24))
  y=$((row * 48 + 24))
  point "$x" "$y"
  over_cells() { cell_solid "$column" "$row" && cell_solid $((column + 1)) "$row"; }
  soon over_cells || true
  keep before-$try
  xdotool mousedown 1
  point $((x + 6)) $((y + 6))
  followed() {  # the piece's two halves drawn 6 pixels further right and down
    same_pixels $((x - 16)) $((y - 16)) $((x - 10)) $((y - 10)) 32 32 "$WORK/before-$try.png" "$SHOT" &&
      same_pixels $((x + 32)) $((y - 16)) $((x + 38)) $((y - 10)) 32 32 "$WORK/before-$try.png" "$SHOT"
  }
  held=yes
  soon followed || held=no
  keep held-$try
  xdotool mouseup 1
  points() { differ 20 432 20 432 48 16 "$WORK/before-$try.png" "$SHOT" shape; }
  taken=yes
  soon points || taken=no
  keep scored-$try
  point 560 560  # away from the board, so nothing covers the cells
  # On a machine slow enough for this script to outlast a life, the next piece comes with the notice.
  wait_until 10 shows_past_notice lit 540 540 16 16 || true
  keep after-$try
  seen="$seen$(saw "$try" "$column" "$row")
  the piece followed the pointer with the button down: $held; the release scored: $taken
"
  if same_pixels $((x - 16)) $((y - 16)) $((x - 16)) $((y - 16)) 32 32 "$WORK/before-$try.png" "$SHOT" &&
    same_pixels $((x + 32)) $((y - 16)) $((x + 32)) $((y - 16)) 32 32 "$WORK/before-$try.png" "$SHOT"; then
    placed=$try
    break
  fi
  # A double clears its two cells and counts them; anything else is a fault.
  cell_bare "$column" "$row" && cell_bare $((column + 1)) "$row" &&
    differ 400 432 400 432 48 16 "$WORK/before-$try.png" "$SHOT" shape || break
  echo "  (try $try: the piece cleared itself, as a double does; the next piece is tried)"
done
check "a placed domino lies in its two cells, as it showed in hand" test -n "$placed"
if [ -z "$placed" ]; then
  printf '%s' "$seen" | sed 's/^/  | /'
  keep_pictures "$WORK"/before-*.png "$WORK"/held-*.png "$WORK"/scored-*.png "$WORK"/after-*.png
fi
try=${placed:-$try}
check "  ... and nothing else appeared on the board" cell_bare 2 2
check "the score has changed" differ 20 432 20 432 48 16 "$WORK/before-$try.png" "$WORK/after-$try.png" shape
check "the previews moved up: the second is now the first" \
  same_pixels 700 131 700 20 48 96 "$WORK/before-$try.png" "$WORK/after-$try.png"
check "  ... and the third the second" \
  same_pixels 700 242 700 131 48 96 "$WORK/before-$try.png" "$WORK/after-$try.png"
check "the next piece is in hand, off the board at the pointer" lit 540 540 16 16

hold_escape
wait_for_exit "$(date +%s%N)"
check "Escape ends the game (status $EXIT_STATUS)" test "$EXIT_STATUS" = 0
finish
