#!/usr/bin/env bash
# The built program editing the bytes of a resource of a type without an editor of its own.
#   program_hex.sh headless PROGRAM COMPILER WORK-FOLDER
#     The file's 'ABCD' resource (41 42 43 44) opens in the hex editor by a double click on its
#     row. Hex digits typed at the end of the hex column, letters typed in the character column,
#     an undo and a redo, then Ctrl+S: the file holds exactly the bytes the edits give. A
#     selection made in the character column is photographed: its fill, the hex twin's outline
#     and the divider of the row numbers are probed.
#   program_hex.sh desktop PROGRAM COMPILER WORK-FOLDER
#     Under Xvfb on SDL: the same file opens; hex digits typed with xdotool are saved as bytes;
#     the screen is photographed with the editor. Skipped (77) when a tool is missing, unless
#     CI=true.
set -uo pipefail
source "$(dirname "$0")/../smoke/smoke_support.sh"
mode=$1
program=$2
compiler=$3
work=$4
source "$(dirname "$0")/program_support.sh"
program_prepare
mkdir -p "$work/sources" "$work/home"
cat >"$work/sources/bytes.dsrc" <<'SOURCE'
resource 'ABCD' 128 name "Bytes" hex
41 42 43 44
SOURCE
file="$work/Bytes.rsr"
program_build "$work/sources" "$file" "test file"
# The saved resource's bytes as upper-case hex, from the file read back by the compiler.
saved_bytes() {
  program_unpack "$file" "$work/unpacked"
  sed 1d "$work/unpacked"/ABCD_128.dsrc | tr -d ' \n' | tr a-f A-F
}
[ "$(saved_bytes)" = "41424344" ] || program_fail "the test file holds $(saved_bytes)"

# The resource row lies at (300, 119); the editor's content starts at (50, 400): the hex column
# at (50, 428) with its divider at x 67 and its digits from x 70, the character column at
# (454, 428). Cells are 6 pixels wide (the monospace face), rows 12 high: a click right of the
# bytes puts the caret at the end.
if [ "$mode" = headless ]; then
  program_editor_script "$work/edit.script" <<'SCRIPT'
click 300 434
type "7e"
settle
click 580 434
type "xy"
settle
key ctrl+z
settle
key ctrl+y
settle
click 463 434
key shift+right
key shift+right
key shift+right
settle
shot hex-editor
probe 462 428 #0000FF
probe 476 428 #0000FF
probe 100 428 #0000FF
probe 67 600 #000000
probe 68 600 #FFFFFF
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
  program_run edit "$work/edit.script" "$file"
  [ "$(saved_bytes)" = "414243447E7879" ] || program_fail "the saved bytes are $(saved_bytes), not 414243447E7879"
  echo "program hex: headless passed"
  exit 0
fi

smoke_require_tools xvfb-run Xvfb xauth xdotool import convert
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TARVOLIN_RUNTIME_DIR="$work/runtime"
export SMOKE_PROGRAM=$program SMOKE_WORK=$work SMOKE_FILE=$file
export SMOKE_SUPPORT="$(cd "$(dirname "$0")/../smoke" && pwd)/smoke_support.sh"
cp "$file" "$work/Bytes.original"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SMOKE_SUPPORT"
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_FILE" >"$SMOKE_WORK/desktop.log" 2>&1 &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name Tarvolin >/dev/null || { echo "no window" >&2; kill $pid; exit 1; }
  # The resource window covers the desktop there once the splash has gone and the file is open.
  for _ in $(seq 120); do
    import -window root "$SMOKE_WORK/opened.png"
    desk=$(smoke_probe "$SMOKE_WORK/opened.png" 1200 700)
    [ "$(smoke_probe "$SMOKE_WORK/opened.png" 250 250)" != "$desk" ] && break
    sleep 0.25
  done
  sleep 1
  xdotool mousemove 300 119 click --repeat 2 --delay 80 1
  # The hex column shows white once the editor is open.
  for _ in $(seq 80); do
    sleep 0.25
    import -window root "$SMOKE_WORK/editor.png"
    [ "$(smoke_probe "$SMOKE_WORK/editor.png" 200 600)" = "#FFFFFF" ] && break
  done
  xdotool mousemove 300 434 click 1
  sleep 0.5
  xdotool type --delay 80 "c3a9"
  sleep 0.5
  xdotool key ctrl+s
  for _ in $(seq 60); do
    sleep 0.25
    cmp -s "$SMOKE_FILE" "$SMOKE_WORK/Bytes.original" || break
  done
  sleep 0.5
  import -window root "$SMOKE_WORK/hex-desktop.png"
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
status=$?
[ $status -eq 0 ] || program_fail "the run under Xvfb failed ($status)"
grep -qx "exit 0" "$work/desktop.status" || program_fail "Ctrl+Q: $(cat "$work/desktop.status")"
[ "$(saved_bytes)" = "41424344C3A9" ] || program_fail "the saved bytes are $(saved_bytes), not 41424344C3A9"
# The editor in the picture: the white hex column with dark digits in its first row.
ink=$(convert "$work/hex-desktop.png" -crop 120x12+70+428 +repage -colorspace Gray -threshold 50% -negate \
  -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$ink" -gt 40 ] || program_fail "no digits in the hex column of the picture ($ink dark pixels)"
echo "program hex: desktop passed"
