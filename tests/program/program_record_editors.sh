#!/usr/bin/env bash
# The built program editing a string list, a resource as text and a component record.
#   program_record_editors.sh PROGRAM COMPILER WORK-FOLDER [desktop]
# Headless, each run opens a file of one resource on the command line and double-clicks its row
# (with Control held for the textual editor), edits, undoes and redoes the edit and saves with
# Ctrl+S: the saved resource is then exactly the one the edit gives, and nothing else in the
# file changed. The string list's edit is undone and redone by its commands, the others by the
# field's own undo. Pictures of each editor stay in the work folder's shots.
# With desktop, under Xvfb on SDL: xdotool opens the string list, types into row 2, commits it
# with a click into row 1 and saves with Ctrl+S; the file holds the typed text, the screen shows
# it in the row, and Ctrl+Q ends the program with 0. Skipped (77) when a tool is missing, unless
# CI=true.
set -uo pipefail
program=$1
compiler=$2
work=$3
mode=${4:-headless}
source "$(dirname "$0")/program_support.sh"
source "$(dirname "$0")/../smoke/smoke_support.sh"
program_prepare
mkdir -p "$work/sources"

zeros() { printf 'hex'; for _ in $(seq "$1"); do printf ' 00'; done; echo; }
# The component record of the file, its description field given: family, class, name, sub-family,
# version, version text, description, API version, each field padded to its size.
component() {  # description
  echo "code 'TRVL'"; echo "code 'rsrc'"; echo 'pstring "Editor"'; zeros 57
  echo 'pstring "Sub"'; zeros 60; echo "int32 7"; echo 'pstring "1.0"'; zeros 28
  echo "pstring \"$1\""; zeros $((255 - ${#1})); echo "int32 2"
}
# Builds the source into the file.
build() {  # name file
  program_build "$work/sources/$1" "$2" "$1 file"
}
source_of() {  # name
  rm -rf "$work/sources/$1" && mkdir -p "$work/sources/$1" && cat >"$work/sources/$1/r.dsrc"
}
# The file's resources, one line each with their digests.
listing() {  # file
  "$compiler" list "$1" 2>>"$work/compiler.log" || program_fail "$1 does not list"
}
# The saved file against the file the expected source builds.
expect_saved() {  # file expected-name what
  build "$2" "$work/$2.rsr"
  [ "$(listing "$1")" = "$(listing "$work/$2.rsr")" ] ||
    program_fail "the saved $3 is not the edited one: $(listing "$1") against $(listing "$work/$2.rsr")"
}
# A run whose script failed a step (a probe among them) fails here.
run() {  # name script file
  program_run "$@"
  ! grep -q "Tarvolin script:" "$work/$1.log" || program_fail "the $1 script failed"
}

if [ "$mode" = desktop ]; then
  smoke_require_tools Xvfb xauth mcookie xdotool import convert
  printf '%s\n' "resource 'STR#' 128 name \"Labels\"" '"First"' '"Second"' '"Third"' | source_of strings
  build strings "$work/Strings.rsr"
  printf '%s\n' "resource 'STR#' 128 name \"Labels\"" '"First"' '"Second typed"' '"Third"' | source_of strings-edited
  build strings-edited "$work/strings-edited.rsr"
  smoke_prepare_program "$program" "$work" "$work/Strings.rsr"
  cp "$work/Strings.rsr" "$work/Strings.original"
  # Row 2 of the editor shows white once it is open.
  smoke_xvfb '
    smoke_open_first_row 300 437 "#FFFFFF"
    xdotool mousemove 400 437 click 1 key End
    xdotool type --delay 60 " typed"
    xdotool mousemove 400 417 click 1 key ctrl+s
    smoke_until 30 "the saved file" smoke_file_changed "$SMOKE_FILE" "$SMOKE_WORK/Strings.original"
    import -window root "$SMOKE_WORK/shots/string-list-desktop.png"
    smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
  '
  smoke_check_run $? "$work/desktop.status" program_fail
  [ "$(listing "$work/Strings.rsr")" = "$(listing "$work/strings-edited.rsr")" ] ||
    program_fail "the saved string list is $(listing "$work/Strings.rsr")"
  # The typed word in row 2, after "Second": dark pixels where the opened list had none.
  [ "$(smoke_dark_pixels "$work/editor.png" 60x14+150+430)" -eq 0 ] || program_fail "text after 'Second' before typing"
  [ "$(smoke_dark_pixels "$work/shots/string-list-desktop.png" 60x14+150+430)" -gt 40 ] ||
    program_fail "no typed word in the picture"
  echo "program record editors: desktop passed"
  exit 0
fi

# The string list: row 2 typed into with two returns, committed by a click into row 1, Ctrl+Z
# and Ctrl+Y through the window's commands. Row 3's number moves down by the two new lines;
# the new third line shows in row 2.
printf '%s\n' "resource 'STR#' 128 name \"Labels\"" '"First"' '"Second"' '"Third"' | source_of strings
build strings "$work/Strings.rsr"
printf '%s\n' "resource 'STR#' 128 name \"Labels\"" '"First"' '"Second A\rB\rC"' '"Third"' | source_of strings-edited
cat >"$work/strings.script" <<SCRIPT
$program_open_row
click 400 437
settle
key end
type " A"
key return
type "B"
key return
type "C"
settle
click 400 417
settle
key ctrl+z
settle
shot string-list-undone
probe 88 455 #070707 60
probe 88 495 #FFFFFF 8
key ctrl+y
settle
shot string-list
probe 88 495 #070707 60
probe 88 455 #EDEDED 8
probe 101 460 #171717 60
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run strings "$work/strings.script" "$work/Strings.rsr"
expect_saved "$work/Strings.rsr" strings-edited "string list"

# Any resource as text: Control held at the double click. Typing at the end is undone and
# redone by the field; a find from the start and a second one select the second "two".
{ echo "resource 'DATA' 200 name \"Notes\" fields"; echo 'cstring "one two one two"'; } | source_of text
build text "$work/Text.rsr"
{ echo "resource 'DATA' 200 name \"Notes\" fields"; echo 'cstring "one two one two three"'; } | source_of text-edited
cat >"$work/text.script" <<SCRIPT
${program_open_row/click 300 119 2/keydown ctrl
click 300 119 2
keyup ctrl}
click 300 600
settle
type " three"
settle
key ctrl+z
settle
key ctrl+y
settle
click 60 444
settle
click 200 417
type "two"
settle
click 437 417
settle
wait 30
click 437 417
settle
shot textual-editor
probe 125 445 #00FFFF 8
probe 143 445 #00FFFF 8
probe 81 449 #FFFFFF 8
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run text "$work/text.script" "$work/Text.rsr"
expect_saved "$work/Text.rsr" text-edited "text"

# The component form: the description typed into, undone and redone by the field, committed
# by a click into the name field; the typed "!" shows in the form.
{ echo "resource 'COMP' 300 name \"Component\" fields"; component "About it"; } | source_of component
build component "$work/Component.rsr"
{ echo "resource 'COMP' 300 name \"Component\" fields"; component "About it!"; } | source_of component-edited
cat >"$work/component.script" <<SCRIPT
$program_open_row
click 450 587
settle
type "!"
settle
key ctrl+z
settle
shot component-undone
key ctrl+y
settle
click 400 476
settle
shot component-form
probe 213 584 #424242 60
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
run component "$work/component.script" "$work/Component.rsr"
expect_saved "$work/Component.rsr" component-edited "component record"
echo "program record editors: passed"
