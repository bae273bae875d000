#!/usr/bin/env bash
# The built program moving a part of a window resource in the visual part editor.
#   program_part_editor.sh headless PROGRAM COMPILER WORK-FOLDER
#     The file's 'Wind' 200 opens in the part editor by a double click on its row; its rectangle
#     is pressed and dragged 100 right and 60 down, and the file saved: the saved tree has the
#     rectangle at (120, 80). The editor is photographed with the part at its new place.
#   program_part_editor.sh desktop PROGRAM COMPILER WORK-FOLDER
#     Under Xvfb on SDL: the same drag with xdotool; the photograph shows the rectangle's blue
#     edge at its new place and not at its old one, and the saved tree has it there. Skipped
#     (77) when a tool is missing, unless CI=true.
set -uo pipefail
source "$(dirname "$0")/../smoke/smoke_support.sh"
mode=$1
program=$2
compiler=$3
work=$4
source "$(dirname "$0")/program_support.sh"
program_prepare
mkdir -p "$work/sources"
cat >"$work/sources/tree.dsrc" <<'SOURCE'
resource 'Wind' 200 name "Tree" tagged
PCls {
 ClsN "TGWWindoidPart"
 PExt ''''
 RClN "TGWWindoidPart"
 Wind {
  PIDT 'wind'
  PInT {
   }
  PPsT 0,0
  PSzT 300,200
  PVrs 1
  ImgT {
   }
  tile 0
  DynS 0
  Chld {
   PCls {
    ClsN "TGWRectPart"
    PExt ''''
    RClN "TGWRectPart"
    RctP {
     PIDT 'rct1'
     PInT {
      }
     PPsT 20,20
     PSzT 60,40
     PVrs 1
     Colr {
      RedT 0
      GrnT 0
      BluT 65535
      }
     Sunk 0
     ThkB 0
     Thkn 4
     }
    }
   }
  CInN 1
  WInf {
   WndT 1
   Clos 0
   Resz 0
   RLim 20,20,32767,32767
   Flt 0
   Togl 0
   Zoom 0
   Dock 0
   ClkS 0
   Titl "Tree"
   Bnds 100,100,400,300
   SzSt 1
   Dokd 0
   GrwS 0
   IniV 0
   }
  WinL 'docu'
  CanD 0
  WVrs 1
  Ador 1
  }
 }
SOURCE
file="$work/Tree.rsr"
"$compiler" build "$work/sources" "$file" >"$work/compiler.log" 2>&1 || program_fail "no test file"
# The saved tree as text (the compiler gives it as hex when it is not in its strict form).
saved_tree() {
  rm -rf "$work/unpacked"
  "$compiler" unpack "$file" "$work/unpacked" >>"$work/compiler.log" 2>&1 || program_fail "the saved file does not unpack"
  local source="$work/unpacked/Wind_200.dsrc"
  if head -1 "$source" | grep -q ' hex$'; then
    sed 1d "$source" | tr -d ' \n' | xxd -r -p | tr -d '\r'
  else
    sed 1d "$source"
  fi
}
rect_place() {
  saved_tree | grep -A4 "PIDT 'rct1'\|PIDT 1919120433" | sed -n 's/^ *PPsT //p'
}
[ "$(rect_place)" = "20,20" ] || program_fail "the test file has the rectangle at $(rect_place)"

# The resource row lies at (300, 119); the editor shows the root's content from (70, 445), the
# rectangle's blue frame from (90, 465) to (150, 505).
if [ "$mode" = headless ]; then
  cat >"$work/drag.script" <<'SCRIPT'
settle
wait 400
settle
click 300 119 2
settle
wait 100
settle
move 110 480
down
wait 4
move 114 484
wait 4
move 150 510
wait 4
move 190 530
wait 4
move 210 540
wait 4
up
settle
shot part-editor-dragged
probe 249 544 #0000FF
probe 149 484 #E9E9DC 24
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
  program_run drag "$work/drag.script" "$file"
  [ "$(rect_place)" = "120,80" ] || program_fail "the saved rectangle is at $(rect_place), not 120,80"
  echo "program part editor: headless passed"
  exit 0
fi

smoke_prepare_program "$program" "$work" "$file"
# The editor is open once its root part shows. The editor follows the mouse by looking at it,
# so each move of the drag waits until the rectangle's right edge has followed it (pressed 40
# pixels left of it, 9 below its top).
smoke_xvfb '
  smoke_open_first_row 200 600 "#EAEADC"
  xdotool mousemove 110 480 mousedown 1
  for p in "114 484" "150 510" "190 530" "210 540"; do
    set -- $p
    xdotool mousemove $1 $2
    smoke_until 30 "the frame at the drag to ($1, $2)" smoke_screen_shows dragging.png $(($1 + 39)) $(($2 + 4)) "#0000FF"
  done
  xdotool mouseup 1
  cp "$SMOKE_FILE" "$SMOKE_WORK/Tree.before-save"
  smoke_until 30 "the dropped rectangle" smoke_screen_shows part-editor-desktop.png 249 544 "#0000FF"
  xdotool key ctrl+s
  smoke_until 30 "the saved file" smoke_file_changed "$SMOKE_FILE" "$SMOKE_WORK/Tree.before-save"
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
smoke_check_run $? "$work/desktop.status" program_fail
picture="$work/part-editor-desktop.png"
[ "$(smoke_probe "$picture" 249 544)" = "#0000FF" ] || program_fail "no blue edge at the new place: $(smoke_probe "$picture" 249 544)"
[ "$(smoke_probe "$picture" 149 484)" != "#0000FF" ] || program_fail "the blue edge is still at the old place"
[ "$(rect_place)" = "120,80" ] || program_fail "the saved rectangle is at $(rect_place), not 120,80"
echo "program part editor: desktop passed"
