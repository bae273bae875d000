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

smoke_require_tools xvfb-run Xvfb xauth xdotool import convert
export SMOKE_PROGRAM=$program SMOKE_WORK=$work SMOKE_TEXT=$text
export SMOKE_SUPPORT="$(cd "$(dirname "$0")/../smoke" && pwd)/smoke_support.sh"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SMOKE_SUPPORT"
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_TEXT" >"$SMOKE_WORK/desktop.log" 2>&1 &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name Tarvolin >/dev/null || { echo "no window" >&2; kill $pid; exit 1; }
  # The text field shows white once the splash has gone and the document is open.
  for _ in $(seq 120); do
    import -window root "$SMOKE_WORK/opened.png"
    [ "$(smoke_probe "$SMOKE_WORK/opened.png" 300 300)" = "#FFFFFF" ] && break
    sleep 0.25
  done
  xdotool mousemove 300 300 click 1
  sleep 0.5
  xdotool type --delay 60 " typed on the desktop"
  sleep 0.5
  xdotool key ctrl+s
  for _ in $(seq 60); do
    sleep 0.25
    grep -q "typed on the desktop" "$SMOKE_TEXT" && break
  done
  import -window root "$SMOKE_WORK/text-desktop.png"
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
status=$?
[ $status -eq 0 ] || program_fail "the run under Xvfb failed ($status)"
[ "$(cat "$text")" = "start typed on the desktop" ] || program_fail "the file holds '$(cat "$text")'"
grep -qx "exit 0" "$work/desktop.status" || program_fail "Ctrl+Q: $(cat "$work/desktop.status")"
# The typed words in the window: dark text pixels on the first line after "start", where the
# opened window had none.
words() {  # picture -> dark pixels there
  convert "$1" -crop 180x14+110+118 +repage -colorspace Gray -threshold 50% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
[ "$(words "$work/opened.png")" -eq 0 ] || program_fail "text after 'start' before typing"
ink=$(words "$work/text-desktop.png")
[ "$ink" -gt 100 ] || program_fail "no typed words in the picture ($ink dark pixels)"
echo "program text: desktop passed"
