#!/usr/bin/env bash
# The built program opening a text file of its command line as a text document.
#   program_text.sh headless PROGRAM WORK-FOLDER
#     A click into the text, typing and Ctrl+S write the file as typed; Ctrl+Q then ends the
#     program with 0 without a question. A second run types more and closes the window: the
#     save-changes question comes up in the middle, Escape keeps the window, and at Ctrl+Q the
#     question again, whose Return saves before the program ends with 0.
#   program_text.sh desktop PROGRAM WORK-FOLDER
#     Under Xvfb on SDL: xdotool clicks into the text, types a line and presses Ctrl+S; the
#     screen is photographed with the line in the window, the file holds it, and Ctrl+Q ends
#     the program with 0 without a question. Skipped (77) when a tool is missing, unless CI=true.
set -uo pipefail
source "$(dirname "$0")/../smoke/smoke_support.sh"
mode=$1
program=$2
work=$3
source "$(dirname "$0")/program_support.sh"
program_prepare
mkdir -p "$work/home"
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TARVOLIN_RUNTIME_DIR="$work/runtime"
text="$work/notes.txt"
printf 'start' >"$text"

if [ "$mode" = headless ]; then
  run() {  # name script
    program_run "$1" "$2" "$text"
  }
  # The text field lies below the find field, from (68, 116); a click below the text puts the
  # caret at its end.
  cat >"$work/save.script" <<'SCRIPT'
settle
wait 400
settle
probe 300 300 #FFFFFF
click 300 300
type " line one"
settle
key ctrl+s
settle
shot text-saved
key ctrl+q
expect-exit 100
SCRIPT
  run save "$work/save.script"
  [ "$(cat "$text")" = "start line one" ] || program_fail "the file holds '$(cat "$text")'"

  cat >"$work/ask.script" <<'SCRIPT'
settle
wait 400
settle
click 300 300
type "x"
settle
key ctrl+w
settle
shot text-asked
probe 640 390 #EDEDED
probe 470 420 #EDEDED
key escape
settle
probe 640 390 #4C4C5C
probe 470 420 #FFFFFF
key ctrl+q
settle
probe 640 390 #EDEDED
key return
expect-exit 100
SCRIPT
  run ask "$work/ask.script"
  [ "$(cat "$text")" = "start line onex" ] || program_fail "the answer Save left '$(cat "$text")'"
  echo "program text: headless passed"
  exit 0
fi

smoke_prepare_program "$program" "$work" "$text"
# The text field shows white once the splash has gone and the document is open.
smoke_xvfb '
  smoke_start_program
  smoke_until 60 "the text field" smoke_screen_shows opened.png 300 300 "#FFFFFF"
  xdotool mousemove 300 300 click 1
  xdotool type --delay 60 " typed on the desktop"
  xdotool key ctrl+s
  smoke_until 30 "the saved text" grep -q "typed on the desktop" "$SMOKE_FILE"
  import -window root "$SMOKE_WORK/text-desktop.png"
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
smoke_check_run $? "$work/desktop.status" program_fail
[ "$(cat "$text")" = "start typed on the desktop" ] || program_fail "the file holds '$(cat "$text")'"
# The typed words in the window: dark text pixels on the first line after "start", where the
# opened window had none.
[ "$(smoke_dark_pixels "$work/opened.png" 180x14+110+118)" -eq 0 ] || program_fail "text after 'start' before typing"
ink=$(smoke_dark_pixels "$work/text-desktop.png" 180x14+110+118)
[ "$ink" -gt 100 ] || program_fail "no typed words in the picture ($ink dark pixels)"
echo "program text: desktop passed"
