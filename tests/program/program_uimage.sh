#!/usr/bin/env bash
# The built program editing a UI image.
#   program_uimage.sh headless PROGRAM COMPILER WORK-FOLDER
# A file holding a white 16 x 16 'UImg' with a black square outline opens; a double click on its
# row opens the editor. The zoom tool enlarges it to 16, a fast pencil stroke draws an
# L-shaped line, the bucket fills the square's inside; Ctrl+Z and Ctrl+Y undo and redo the
# fill, and Ctrl+S saves: the saved image holds exactly the expected pixels. A second run lifts
# a selection, moves it, switches to the composite and saves: the pixels are saved at their new
# place. The pictures of the editor stay in the work folder's shots.
#   program_uimage.sh desktop PROGRAM COMPILER WORK-FOLDER
#     Under Xvfb on SDL: xdotool double-clicks the row, drags the pencil across the image at
#     zoom 1 and presses Ctrl+S: the saved image holds the stroke, and the photographed screen
#     shows it.
set -uo pipefail
mode=$1
program=$2
compiler=$3
work=$4
source "$(dirname "$0")/../smoke/smoke_support.sh"
source "$(dirname "$0")/program_support.sh"
program_prepare
mkdir -p "$work/sources"
# w white, k black: the square's outline from (8, 8) to (13, 13).
picture() {
  for y in $(seq 0 15); do
    row=""
    for x in $(seq 0 15); do
      if [ "$y" -ge 8 ] && [ "$y" -le 13 ] && [ "$x" -ge 8 ] && [ "$x" -le 13 ] &&
         { [ "$y" -eq 8 ] || [ "$y" -eq 13 ] || [ "$x" -eq 8 ] || [ "$x" -eq 13 ]; }; then
        row="${row}k"
      else
        row="${row}w"
      fi
    done
    echo "row $row"
  done
}
{
  echo "resource 'UImg' 3000 name \"Picture\" image"
  echo "color w #FFFFFF"
  echo "color k #000000"
  picture
} >"$work/sources/picture.dsrc"
image="$work/Picture.rsr"
program_build "$work/sources" "$image" "image file"
cp "$image" "$work/Picture.original"

run() {  # name script
  program_run "$1" "$2" "$image"
}
# The saved image's rows, as the compiler unpacks them, with its own colour names: '.' for the
# first colour met (white) and 'a' for the second (black).
rows() {  # folder
  program_unpack "$image" "$1"
  grep -h "^row\|^color" "$1"/*.dsrc | tr '\n' ' '
}

if [ "$mode" = desktop ]; then
  smoke_prepare_program "$program" "$work" "$image"
  # The row at (300, 119) opens the editor, whose picture starts at (93, 272) at zoom 1, pixel
  # (2, 2) white at (95, 274). The pencil's stroke goes from there to pixel (12, 2); the
  # pressed pixel shows before the mouse moves. The editor follows the mouse by looking at it,
  # so each move waits until the stroke reaches it.
  smoke_xvfb '
    smoke_open_first_row 95 274 "#FFFFFF"
    xdotool mousemove 95 274 mousedown 1
    for x in 95 100 105; do
      xdotool mousemove $x 274
      smoke_until 30 "the stroke at ($x, 274)" smoke_screen_shows stroke.png $x 274 "#000000"
    done
    xdotool mouseup 1 key ctrl+s
    smoke_until 30 "the saved file" smoke_file_changed "$SMOKE_FILE" "$SMOKE_WORK/Picture.original"
    import -window root "$SMOKE_WORK/uimage-desktop.png"
    smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
  '
  smoke_check_run $? "$work/desktop.status" program_fail
  [ "$(smoke_probe "$work/uimage-desktop.png" 100 274)" = "#000000" ] || program_fail "no stroke on the screen"
  [ "$(smoke_probe "$work/uimage-desktop.png" 100 276)" = "#FFFFFF" ] || program_fail "the stroke is wider than a pixel"
  expected="color . #FFFFFF color a #000000 row ................ row ................ row ..aaaaaaaaaaa... row ................ row ................ row ................ row ................ row ................ row ........aaaaaa.. row ........a....a.. row ........a....a.. row ........a....a.. row ........a....a.. row ........aaaaaa.. row ................ row ................ "
  after=$(rows "$work/after")
  [ "$after" = "$expected" ] || program_fail "the saved image is '$after', not '$expected'"
  echo "program uimage: desktop passed"
  exit 0
fi

# The row at (300, 119) opens the editor: its tool popup at (200, 218) with the items Pencil,
# Bucket and Zoom at (165, 236), (165, 281) and (165, 296); the pixel part from (93, 272). At
# zoom 16 pixel (x, y) has its centre at (101 + 16x, 280 + 16y).
# A script that opens the editor and zooms in four times from pixel (0, 0), to 16, before the
# steps on standard input.
zoomed_script() {  # file
  { printf 'click 200 218\nsettle\nclick 165 296\nsettle\n'
    for _ in 1 2 3 4; do printf 'click 101 280\nsettle\n'; done
    cat; } | program_editor_script "$1"
}
zoomed_script "$work/edit.script" <<'SCRIPT'
shot uimage-zoom-16
click 200 218
settle
click 165 236
settle
move 117 296
down
wait 4
move 197 296
wait 4
move 197 344
wait 4
up
settle
click 200 218
settle
click 165 281
settle
click 261 440
settle
key ctrl+z
settle
probe 261 440 #FFFFFF
key ctrl+y
settle
shot uimage-edited
probe 197 296 #000000
probe 165 296 #000000
probe 197 328 #000000
probe 261 440 #000000
probe 245 424 #000000
probe 149 328 #FFFFFF
probe 101 280 #FFFFFF
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run edit "$work/edit.script"
# Rows 1 to 4 with the stroke from (1, 1) to (6, 1) and down to (6, 4); the square filled.
expected="color . #FFFFFF color a #000000 row ................ row .aaaaaa......... row ......a......... row ......a......... row ......a......... row ................ row ................ row ................ row ........aaaaaa.. row ........aaaaaa.. row ........aaaaaa.. row ........aaaaaa.. row ........aaaaaa.. row ........aaaaaa.. row ................ row ................ "
after=$(rows "$work/after")
[ "$after" = "$expected" ] || program_fail "the saved image is '$after', not '$expected'"

# The selection tool (at (165, 311)) lifts the square's top-left quarter {8, 8, 11, 11} at zoom
# 16 and moves it three pixels left; the Show popup at (402, 218) switches to the composite (its
# first item at (367, 236)), and Ctrl+S saves while nothing else dropped the pixels.
cp "$work/Picture.original" "$image"
zoomed_script "$work/move.script" <<'SCRIPT'
click 200 218
settle
click 165 311
settle
move 229 408
down
wait 80
move 245 424
wait 4
move 261 440
wait 4
up
settle
move 245 424
down
wait 80
move 229 424
wait 4
move 197 424
wait 4
up
settle
shot uimage-floating
click 402 218
settle
click 367 236
settle
shot uimage-composite
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run move "$work/move.script"
# The quarter's three rows at columns 5 to 7, white where it was.
expected="color . #FFFFFF color a #000000 row ................ row ................ row ................ row ................ row ................ row ................ row ................ row ................ row .....aaa...aaa.. row .....a.......a.. row .....a.......a.. row ........a....a.. row ........a....a.. row ........aaaaaa.. row ................ row ................ "
moved=$(rows "$work/moved")
[ "$moved" = "$expected" ] || program_fail "after the move the saved image is '$moved', not '$expected'"
echo "program uimage: passed"
