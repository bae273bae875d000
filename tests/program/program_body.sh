#!/usr/bin/env bash
# The built program editing a skin, headless.
#   program_body.sh PROGRAM COMPILER WORK-FOLDER
# A file holding a skin of three slices and its image opens; a double click on the skin's row
# opens its editor. At zoom 2 a drag moves the bottom-right corner of rectangle 2, Ctrl+Z and
# Ctrl+Y undo and redo it, and Ctrl+S saves: the file's skin then differs from the one before
# only in slice 2's rectangle. A second run drags row 1 below row 3 and then rectangle 3 (the
# moved slice): the saved skin holds the slices in their new order, each with its own rectangle,
# and only the moved one changed. The picture of the window at zoom 2 stays in the work folder's shots.
set -uo pipefail
program=$1
compiler=$2
work=$3
source "$(dirname "$0")/program_support.sh"
program_prepare
mkdir -p "$work/sources" "$work/before" "$work/after"
{
  echo "resource 'UImg' 3001 name \"Skin image\" image"
  echo "color g #C8D8E8"
  echo "color s #98A8B8"
  for y in $(seq 40); do
    if [ $((y % 8)) -eq 0 ]; then printf 'row %s\n' "$(printf 's%.0s' $(seq 60))"; else printf 'row %s\n' "$(printf 'g%.0s' $(seq 60))"; fi
  done
  cat <<'SOURCE'

resource 'Body' 3000 name "Skin" tagged
Body {
 BImg {
  Imag 3001
 }
 Slce {
  Rect 2,2,17,22
  Cstr {
   SLft 1
   SRig 0
   STop 1
   SBot 0
  }
  Func 33
 }
 Slce {
  Rect 5,30,35,55
  Func 0
 }
 Slce {
  Rect 22,10,38,28
  Func 2
 }
}
SOURCE
} >"$work/sources/skin.dsrc"
skin="$work/Skin.rsr"
program_build "$work/sources" "$skin" "skin file"
cp "$skin" "$work/Skin.original"

run() {  # name script
  program_run "$1" "$2" "$skin"
}
# The skin's slices as saved, on one line: each 'Rect' (top, left, bottom, right) and 'Func'.
slices() {  # folder
  program_unpack "$skin" "$1"
  grep -rh "Rect\|Func" "$1" | tr -d ' ' | paste -sd' '
}
before=$(slices "$work/before")

# The resource row at (300, 119) opens the editor, whose content starts at (85, 160): the list
# at (93, 168), the display at (537, 168), Zoom In at (585, 638). At zoom 2 rectangle 2 lies at
# (597, 178)-(647, 238), its bottom-right square from (642, 233); dragged to (621, 212) it ends
# there, red as the selected one, with its square from (616, 207). Rectangle 1's frame and
# corner squares are black, from (541, 172).
program_editor_script "$work/edit.script" <<'SCRIPT'
click 585 638
settle
click 620 200
settle
move 645 236
down
wait 4
move 640 230
wait 4
move 630 220
wait 4
move 621 212
wait 4
up
settle
key ctrl+z
settle
key ctrl+y
settle
shot body-editor
probe 610 178 #FF0000
probe 557 172 #000000
probe 543 174 #000000
probe 618 209 #FF0000
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run edit "$work/edit.script"
after=$(slices "$work/after")
expected=${before/Rect5,30,35,55/Rect5,30,22,42}
[ "$after" = "$expected" ] || program_fail "the saved slices are '$after', not '$expected'"

# The editor opens behind the resource window: a click on its background between the buttons
# brings it to the front. Row 1 (at y 175) is dragged below row 3 (y 207); then rectangle 3 of
# the display, now slice 1's
# {2, 2, 22, 17} at zoom 1 from (539, 170), moved by (10, 5).
cp "$work/Skin.original" "$skin"
program_editor_script "$work/move.script" <<'SCRIPT'
click 400 645
settle
move 170 175
down
wait 4
move 170 190
wait 4
move 170 205
wait 4
move 170 214
wait 4
up
settle
move 551 181
down
wait 4
move 556 184
wait 4
move 561 186
wait 4
up
settle
shot body-moved
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run move "$work/move.script"
moved=$(slices "$work/moved")
expected="Rect5,30,35,55 Func0 Rect22,10,38,28 Func2 Rect7,12,22,32 Func33"
[ "$moved" = "$expected" ] || program_fail "after the row move the slices are '$moved', not '$expected'"
echo "program body: passed"
