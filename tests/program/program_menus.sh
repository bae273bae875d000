#!/usr/bin/env bash
# The built program editing file types, a menu bar and a menu, headless.
#   program_menus.sh PROGRAM COMPILER WORK-FOLDER [desktop]
# Each run opens one file, double-clicks its resource and edits it: the file type's key is
# retyped, undone and redone in its field and committed with Return; the bar gets a new menu
# (undone and redone by the window's commands) whose id is then changed the same way; the
# menu's last item is renamed, its typing undone and redone. Ctrl+S saves, and the file then
# holds exactly the bytes of that edit. Pictures of the three editors stay in WORK/shots.
# With "desktop" the menu is renamed on the desktop back end under Xvfb instead, by xdotool.
set -uo pipefail
program=$1
compiler=$2
work=$3
mode=${4:-headless}
source "$(dirname "$0")/program_support.sh"
program_prepare
mkdir -p "$work/ft" "$work/mb" "$work/mn"

cat >"$work/ft/ft.dsrc" <<'SOURCE'
resource 'FTYP' 128 fields
int16 2
code 'TEXT'
cstring "Text files"
int16 1
code 'ttro'
int16 1
code 'txt\x00'
code 'PNGf'
cstring "Images"
int16 2
code 'PNGf'
code 'JPEG'
int16 1
code 'png\x00'
SOURCE
cat >"$work/mb/mb.dsrc" <<'SOURCE'
resource 'MBAR' 128
menus 128 129 130

resource 'CMNU' 128
title "File"
item "Open"

resource 'CMNU' 129
title "Edit"
item "Undo"

resource 'CMNU' 130
title "View"
item "Zoom"
SOURCE
# A menu in its canonical form, the menu and all items but Quit (item 5) enabled: Open/O with
# the check mark, Save with Shift+S and the diamond, a divider, Recent opening submenu 200,
# Quit with Shift+Alt+Q, Close with W; commands 101-106.
menu_head='00 80 00 00 00 00 00 00 00 00 00 00 00 5F 04 46 69 6C 65 06 4F 70 65 6E 2F 4F 00 00 12 00 00 00
00 65 04 53 61 76 65 00 93 13 00 00 00 00 00 66 01 2D 00 00 00 00 00 00 00 00 06 52 65 63 65 6E 74 00
1B C8 00 00 00 00 00 68 04 51 75 69 74 00 11 00 00 00 00 00 00 69'
printf "resource 'CMNU' 128 hex\n%s\n%s\n" "$menu_head" "05 43 6C 6F 73 65 00 57 00 00 00 00 00 6A 00 00 00" \
  >"$work/mn/mn.dsrc"
# "Close all": four bytes longer; the length rule now leaves two spare bytes after the end.
renamed="$menu_head 09 43 6C 6F 73 65 20 61 6C 6C 00 57 00 00 00 00 00 6A 00 00 00"

for kind in ft mb mn; do
  program_build "$work/$kind" "$work/$kind.rsr" "$kind file"
done

# The resource's bytes as saved, as hex digits on one line.
saved() {  # kind type
  program_unpack "$work/$1.rsr" "$work/$1-after"
  local file
  file=$(grep -l "resource '$2'" "$work/$1-after"/*) || program_fail "no '$2' in the saved $1"
  cat "$file"
}
hexof() {  # the body of a hex resource
  grep -v "^resource\|^#" | tr -d ' \n' | tr 'a-f' 'A-F'
}

if [ "$mode" = desktop ]; then
  source "$(dirname "$0")/../smoke/smoke_support.sh"
  smoke_prepare_program "$program" "$work" "$work/mn.rsr"
  cp "$work/mn.rsr" "$work/mn.original"
  # The same places as headless: the resource row, the last item's row and the text field. The
  # editor shows its title field white; the last row, once clicked, in the selection colour.
  smoke_xvfb '
    smoke_open_first_row 600 258 "#FFFFFF"
    xdotool mousemove 200 364 click 1
    smoke_until 30 "the selected last item" smoke_screen_shows selected.png 95 357 "#35359B"
    xdotool mousemove 700 345 click 1 key End
    xdotool type --delay 60 " all"
    xdotool key ctrl+s
    smoke_until 30 "the saved file" smoke_file_changed "$SMOKE_FILE" "$SMOKE_WORK/mn.original"
    import -window root "$SMOKE_WORK/shots/menu-editor-desktop.png"
    smoke_quit_with $pid "$SMOKE_WORK/desktop.status" ctrl+q key ctrl+q
  '
  smoke_check_run $? "$work/desktop.status" program_fail
  menu=$(saved mn CMNU)
  [ "$(hexof <<<"$menu")" = "$(tr -d ' \n' <<<"$renamed")" ] || program_fail "the saved menu is: $menu"
  # The selected last row in the list colour; its key label's ink ends 4 pixels from the right.
  picture="$work/shots/menu-editor-desktop.png"
  [ "$(smoke_probe "$picture" 95 357)" = "#35359B" ] || program_fail "no selected row in the picture"
  label=$(smoke_count_colour "$picture" 40x14+349+358 '#35359B')
  [ "$label" -lt 500 ] || program_fail "no key label on the row ($label of 560 pixels plain)"
  [ "$(smoke_count_colour "$picture" 4x14+389+358 '#35359B')" -eq 56 ] || program_fail "ink past the label's edge"
  echo "program menus: desktop passed"
  exit 0
fi

# The file-type editor opens below the resource window, its key field at (548, 418). The key is
# replaced by 'WORK', whose last two characters are undone and typed again as "D'"; the last
# step is undone and redone, and Return commits 'WORD'.
program_editor_script "$work/ft.script" <<'SCRIPT'
click 590 418
settle
key end
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
type "'WORK'"
settle
key ctrl+z
settle
key ctrl+z
settle
type "D'"
settle
key ctrl+z
settle
key ctrl+y
settle
key return
settle
shot file-type-editor
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
program_run ft "$work/ft.script" "$work/ft.rsr"
types=$(saved ft FTYP)
grep -q "code 'WORD'" <<<"$types" || program_fail "the saved key is not 'WORD': $types"
grep -q "'TEXT'" <<<"$types" && program_fail "the old key is still saved: $types"
[ "$(grep -c "code 'PNGf'" <<<"$types")" -eq 2 ] || program_fail "the second type changed: $types"

# The menubar editor: its rows at (110, 441), (110, 465), (110, 489); 'New menu' at (117, 738).
# With no row targeted the new menu goes before the last; the window's undo and redo take it
# out (no fourth row's field below the third) and put it back. Its id field then becomes 300:
# Return commits it, and undo gives 0 back.
cat >"$work/mb.script" <<'SCRIPT'
settle
wait 400
settle
click 60 135
settle
click 300 119 2
settle
wait 100
settle
click 117 738
settle
key ctrl+z
settle
probe 110 514 #FFFFFF
key ctrl+y
settle
click 220 489
settle
key end
key backspace
type "300"
key return
settle
key ctrl+z
settle
shot menubar-editor
probe 110 514 #393952
probe 110 538 #FFFFFF
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
program_run mb "$work/mb.script" "$work/mb.rsr"
bar=$(saved mb MBAR)
[ "$(grep -v '^resource\|^#' <<<"$bar" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')" = "menus 128 129 0 130" ] ||
  program_fail "the saved bar is: $bar"

# The menu editor's rows start at (93, 251), 21 pixels apart, 300 wide; the item text field is
# at (596, 345). The last row is selected and renamed "Close all": its last typing step is undone
# and redone, and a "!" typed after it undone.
program_editor_script "$work/mn.script" <<'SCRIPT'
click 200 364
settle
click 700 345
settle
key end
type " all"
settle
key ctrl+z
settle
key ctrl+y
settle
type "!"
settle
key ctrl+z
settle
click 200 322
settle
shot menu-editor
probe 105 256 #202020
probe 95 323 #35359B
probe 390 343 #DEDEF7
key ctrl+s
settle
key ctrl+q
expect-exit 100
SCRIPT
program_run mn "$work/mn.script" "$work/mn.rsr"
menu=$(saved mn CMNU)
[ "$(hexof <<<"$menu")" = "$(tr -d ' \n' <<<"$renamed")" ] || program_fail "the saved menu is: $menu"
echo "program menus: passed"
