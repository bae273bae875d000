#!/usr/bin/env bash
# The built program editing the texts of a toolbar with the mapped-string editor.
#   program_mapped.sh headless PROGRAM COMPILER WORK-FOLDER
#     A file holding a 'TBAR' of three tools opens; a double click on its row opens the editor.
#     The second tool's name is replaced in its field and committed with Return, Ctrl+Z undoes
#     and Ctrl+Y redoes it, and Ctrl+S saves: the saved 'TBAR' is the one the compiler builds
#     with only that name changed. The picture of the editor stays in the work folder; probes
#     check a label's and a field's ink at their places.
#   program_mapped.sh desktop PROGRAM COMPILER WORK-FOLDER
#     Under Xvfb on SDL: xdotool opens the editor, replaces the third tool's name, commits it
#     and saves; the screen is photographed with the new name in its field and the saved file
#     holds it. Skipped (77) when a tool is missing, unless CI=true.
set -uo pipefail
source "$(dirname "$0")/../smoke/smoke_support.sh"
mode=$1
program=$2
compiler=$3
work=$4
source "$(dirname "$0")/program_support.sh"
program_prepare

# The toolbar source with the three tool names given.
toolbar() {  # folder name1 name2 name3
  mkdir -p "$1"
  {
    echo "resource 'TBAR' 128 name \"Tools\" fields"
    echo 'pstring "Drawing"'
    echo 'int16 2 3'
    local command=100 key=65 image=3001 name
    for name in "$2" "$3" "$4"; do
      echo "int32 $command"
      echo "pstring \"$name\""
      echo "int16 $key -1 1 1 $image"
      command=$((command + 1)) key=$((key + 1)) image=$((image + 1))
    done
  } >"$1/tools.dsrc"
}
file="$work/Tools.rsr"
toolbar "$work/source" Pointer Pencil Eraser
program_build "$work/source" "$file" "file from $work/source"

if [ "$mode" = headless ]; then
  toolbar "$work/expected-source" Pointer "Brush tool" Eraser
  program_build "$work/expected-source" "$work/expected.rsr" "expected file"
  # The resource row at (300, 119) opens the editor below the resource window, its content
  # from (50, 400): the rows 28 apart from y 404, the fields from x 194, row 2's at y 462-482.
  # A double click on "Pencil" selects the word. The probes: ink of "Tool Bar Title :" and the
  # window's background beside it; ink of the new name's "B" and the field's white after it.
  program_editor_script "$work/edit.script" <<'SCRIPT'
click 212 472 2
settle
type "Brush tool"
key return
settle
key ctrl+z
settle
key ctrl+y
settle
shot mapped-editor
probe 87 412 #1C1B1B 48
probe 150 412 #E4E2DE 8
probe 197 469 #050505 48
probe 400 472 #FFFFFF
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
  program_run edit "$work/edit.script" "$file"
  program_unpack "$file" "$work/saved"
  program_unpack "$work/expected.rsr" "$work/expected"
  diff -r "$work/expected" "$work/saved" >"$work/diff.log" 2>&1 || program_fail "the saved toolbar differs: $(cat "$work/diff.log")"
  echo "program mapped: headless passed"
  exit 0
fi

smoke_require_tools xvfb-run Xvfb xauth xdotool import convert
toolbar "$work/expected-source" Pointer Pencil "Rubber"
program_build "$work/expected-source" "$work/expected.rsr" "expected file"
export SMOKE_PROGRAM=$program SMOKE_WORK=$work SMOKE_FILE=$file
export SMOKE_SUPPORT="$(cd "$(dirname "$0")/../smoke" && pwd)/smoke_support.sh"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SMOKE_SUPPORT"
  HOME="$SMOKE_WORK" XDG_CONFIG_HOME="$SMOKE_WORK/config" TARVOLIN_RUNTIME_DIR="$SMOKE_WORK/runtime" \
    TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_FILE" >"$SMOKE_WORK/desktop.log" 2>&1 &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name Tarvolin >/dev/null || { echo "no window" >&2; kill $pid; exit 1; }
  # The resource row shows once the splash has gone and the document is open.
  for _ in $(seq 120); do
    import -window root "$SMOKE_WORK/opened.png"
    [ "$(smoke_probe "$SMOKE_WORK/opened.png" 300 119)" != "$(smoke_probe "$SMOKE_WORK/opened.png" 300 300)" ] && break
    sleep 0.25
  done
  sleep 1
  xdotool mousemove 300 119 click --repeat 2 --delay 80 1
  # The editor, below the resource window, shows its third field white at y 490-510 when it
  # is open; a double click on "Eraser" selects the word.
  for _ in $(seq 80); do
    sleep 0.25
    import -window root "$SMOKE_WORK/editor.png"
    [ "$(smoke_probe "$SMOKE_WORK/editor.png" 400 500)" = "#FFFFFF" ] && break
  done
  xdotool mousemove 212 500 click --repeat 2 --delay 80 1
  sleep 0.5
  xdotool type --delay 60 "Rubber"
  xdotool key Return
  sleep 0.5
  xdotool key ctrl+s
  sleep 1
  import -window root "$SMOKE_WORK/mapped-desktop.png"
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
status=$?
[ $status -eq 0 ] || program_fail "the run under Xvfb failed ($status)"
grep -qx "exit 0" "$work/desktop.status" || program_fail "Ctrl+Q: $(cat "$work/desktop.status")"
program_unpack "$file" "$work/saved"
program_unpack "$work/expected.rsr" "$work/expected"
diff -r "$work/expected" "$work/saved" >"$work/diff.log" 2>&1 || program_fail "the saved toolbar differs: $(cat "$work/diff.log")"
# The new name in the picture: ink at the start of the third field, and other pixels there than
# before the edit.
name_box=80x14+196+494
ink=$(convert "$work/mapped-desktop.png" -crop $name_box +repage -colorspace Gray -threshold 50% -negate \
  -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$ink" -gt 40 ] || program_fail "no name in the third field of the picture ($ink dark pixels)"
changed=$(compare -metric AE -extract $name_box "$work/editor.png" "$work/mapped-desktop.png" null: 2>&1)
[ "${changed%% *}" -gt 0 ] 2>/dev/null || program_fail "the third field looks as before the edit ($changed)"
echo "program mapped: desktop passed"
