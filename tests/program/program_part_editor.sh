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
mkdir -p "$work/sources" "$work/home"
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

smoke_require_tools xvfb-run Xvfb xauth xdotool import convert
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TARVOLIN_RUNTIME_DIR="$work/runtime"
export SMOKE_PROGRAM=$program SMOKE_WORK=$work SMOKE_FILE=$file
export SMOKE_SUPPORT="$(cd "$(dirname "$0")/../smoke" && pwd)/smoke_support.sh"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SMOKE_SUPPORT"
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_FILE" >"$SMOKE_WORK/desktop.log" 2>&1 &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name Tarvolin >/dev/null || { echo "no window" >&2; kill $pid; exit 1; }
  for _ in $(seq 120); do
    import -window root "$SMOKE_WORK/opened.png"
    desk=$(smoke_probe "$SMOKE_WORK/opened.png" 1200 700)
    [ "$(smoke_probe "$SMOKE_WORK/opened.png" 250 250)" != "$desk" ] && break
    sleep 0.25
  done
  sleep 1
  xdotool mousemove 300 119 click --repeat 2 --delay 80 1
  # The editor is open once the rectangle'"'"'s blue edge shows.
  for _ in $(seq 80); do
    sleep 0.25
    import -window root "$SMOKE_WORK/editor.png"
    [ "$(smoke_probe "$SMOKE_WORK/editor.png" 149 484)" = "#0000FF" ] && break
  done
  xdotool mousemove 110 480 mousedown 1
  sleep 0.3
  for p in "114 484" "150 510" "190 530" "210 540"; do
    xdotool mousemove $p
    sleep 0.2
  done
  xdotool mouseup 1
  sleep 1
  import -window root "$SMOKE_WORK/part-editor-desktop.png"
  cp "$SMOKE_FILE" "$SMOKE_WORK/Tree.before-save"
  xdotool key ctrl+s
  for _ in $(seq 60); do
    sleep 0.25
    cmp -s "$SMOKE_FILE" "$SMOKE_WORK/Tree.before-save" || break
  done
  sleep 0.5
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
status=$?
[ $status -eq 0 ] || program_fail "the run under Xvfb failed ($status)"
picture="$work/part-editor-desktop.png"
[ "$(smoke_probe "$picture" 249 544)" = "#0000FF" ] || program_fail "no blue edge at the new place: $(smoke_probe "$picture" 249 544)"
[ "$(smoke_probe "$picture" 149 484)" != "#0000FF" ] || program_fail "the blue edge is still at the old place"
[ "$(rect_place)" = "120,80" ] || program_fail "the saved rectangle is at $(rect_place), not 120,80"
echo "program part editor: desktop passed"
