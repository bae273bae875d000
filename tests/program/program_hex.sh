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
mkdir -p "$work/sources"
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

smoke_prepare_program "$program" "$work" "$file"
cp "$file" "$work/Bytes.original"
# The hex column shows white once the editor is open.
smoke_xvfb '
  smoke_open_first_row 200 600 "#FFFFFF"
  xdotool mousemove 300 434 click 1
  xdotool type --delay 80 "c3a9"
  xdotool key ctrl+s
  smoke_until 30 "the saved file" smoke_file_changed "$SMOKE_FILE" "$SMOKE_WORK/Bytes.original"
  import -window root "$SMOKE_WORK/hex-desktop.png"
  smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
'
smoke_check_run $? "$work/desktop.status" program_fail
[ "$(saved_bytes)" = "41424344C3A9" ] || program_fail "the saved bytes are $(saved_bytes), not 41424344C3A9"
# The editor in the picture: the white hex column with dark digits in its first row.
ink=$(smoke_dark_pixels "$work/hex-desktop.png" 120x12+70+428)
[ "$ink" -gt 40 ] || program_fail "no digits in the hex column of the picture ($ink dark pixels)"
echo "program hex: desktop passed"
