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

toolbar "$work/expected-source" Pointer Pencil "Rubber"
program_build "$work/expected-source" "$work/expected.rsr" "expected file"
smoke_prepare_program "$program" "$work" "$file"
cp "$file" "$work/Tools.original"
# The editor, below the resource window, shows its third field white at y 490-510 when it is
# open; a double click on "Eraser" selects the word and frames it. Once the new name is saved
# the field shows it: ink at its start, and other pixels there than before the edit.
export SMOKE_NAME_BOX=80x14+196+494
smoke_xvfb '
  smoke_open_first_row 400 500 "#FFFFFF"
  xdotool mousemove 212 500 click --repeat 2 --delay 80 1
  smoke_until 30 "the selected name" smoke_screen_shows selected.png 200 494 "#00FFFF"
  xdotool type --delay 60 "Rubber"
  xdotool key Return ctrl+s
  smoke_until 30 "the saved file" smoke_file_changed "$SMOKE_FILE" "$SMOKE_WORK/Tools.original"
  name_shows() {
    local picture=$SMOKE_WORK/mapped-desktop.png changed
    import -window root "$picture" || return 1
    [ "$(smoke_dark_pixels "$picture" "$SMOKE_NAME_BOX")" -gt 40 ] || return 1
    changed=$(compare -metric AE -extract "$SMOKE_NAME_BOX" "$SMOKE_WORK/editor.png" "$picture" null: 2>&1)
    [ "${changed%% *}" -gt 0 ] 2>/dev/null
  }
  smoke_until 30 "the new name in the third field" name_shows
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
smoke_check_run $? "$work/desktop.status" program_fail
program_unpack "$file" "$work/saved"
program_unpack "$work/expected.rsr" "$work/expected"
diff -r "$work/expected" "$work/saved" >"$work/diff.log" 2>&1 || program_fail "the saved toolbar differs: $(cat "$work/diff.log")"
echo "program mapped: desktop passed"
