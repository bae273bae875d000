#!/usr/bin/env bash
# The built program opening the resource files of its command line, headless.
#   program_documents.sh PROGRAM COMPILER WORK-FOLDER
# A file of three types opens in its window at the first stagger point: titled with its path
# (the title's text is longer by as much as the path), its first type row selected, "3" types.
# A damaged file before a good one: the alert comes up once in the middle, Return answers it,
# and the program goes on to open the good file. Ctrl+Q ends every run with status 0. The
# pictures stay in the work folder's "shots"; the files lie in a folder of a fixed short name,
# so that their whole paths fit in the title bar.
# With desktop, the program runs on SDL under Xvfb with the sample file instead: its window is
# photographed with import, the first type row is probed, and Ctrl+Q ends it with status 0.
# Skipped (77) when a tool is missing, unless CI=true.
#   program_documents.sh PROGRAM COMPILER WORK-FOLDER [desktop]
set -uo pipefail
program=$1
compiler=$2
work=$3
mode=${4:-headless}
source "$(dirname "$0")/program_support.sh"
source "$(dirname "$0")/../smoke/smoke_support.sh"
[ "$mode" = desktop ] && smoke_require_tools Xvfb xauth mcookie xdotool import convert
program_prepare
mkdir -p "$work/sources"
files=$(mktemp -d /tmp/tvl.XXXXXX) || exit 1
trap 'rm -rf "$files"' EXIT

cat >"$work/sources/sample.dsrc" <<'SOURCE'
resource 'STR#' 1000 name "Names"
"one"
"two"
resource 'TEXT' 1
41 42 43
resource 'ICON' 5 protected
00 01
resource 'ICON' 7
00 01 02
SOURCE
sample="$files/Sample.rsr"
program_build "$work/sources" "$sample" "sample file"
long="$files/Sample-of-a-much-longer-name.rsr"
cp "$sample" "$long"
damaged="$files/Damaged.rsr"
printf 'not a resource file' >"$damaged"
cp "$damaged" "$work/damaged.copy"

if [ "$mode" = desktop ]; then
  smoke_prepare_program "$program" "$work" "$sample"
  # The window comes once the start is through; then its first type row shows selected.
  smoke_xvfb '
    smoke_start_program
    smoke_until 60 "the selected first type row" smoke_screen_shows shots/desktop.png 88 120 "#00FFFF"
    smoke_quit_with $pid "$SMOKE_WORK/desktop.log" ctrl+q key ctrl+q
  '
  smoke_check_run $? "$work/desktop.log" program_fail
  row=$(smoke_probe "$work/shots/desktop.png" 88 120)
  [ "$row" = "#00FFFF" ] || program_fail "the first type row is $row, not selected"
  content=$(smoke_probe "$work/shots/desktop.png" 300 95)
  [ "$content" = "#E4E2DE" ] || program_fail "the window's content beside the buttons is $content"
  echo "program documents: desktop passed"
  exit 0
fi

# The window's content at (20, 80): its background beside the buttons, the type list with its
# first row selected, the resource list; the desktop beyond it.
cat >"$work/window.script" <<'SCRIPT'
settle
wait 400
settle
shot SHOT
probe 300 95 #E4E2DE
probe 88 120 #00FFFF
probe 60 200 #DEDEF7
probe 300 200 #DEDEF7
probe 700 400 #4D4D5E
key ctrl+q
expect-exit 100
SCRIPT
sed 's/SHOT/window/' "$work/window.script" >"$work/short.script"
sed 's/SHOT/window-long/' "$work/window.script" >"$work/long.script"
program_run window "$work/short.script" "$sample"
program_run window-long "$work/long.script" "$long"

# The title's white text above the content: where it starts and how wide it is.
title_box() {  # picture -> "WIDTH LEFT"
  convert "$1" -crop 600x16+32+61 +repage -colorspace Gray -threshold 75% -format '%@' info: |
    sed 's/^\([0-9]*\)x[0-9]*+\([0-9]*\)+.*/\1 \2/'
}
read -r short_width short_left < <(title_box "$work/shots/window.png")
read -r long_width long_left < <(title_box "$work/shots/window-long.png")
[ "$short_left" -le 8 ] || program_fail "the title starts at $short_left"
[ "$long_left" = "$short_left" ] || program_fail "the titles start at $short_left and $long_left"
# Between 4 and 10 pixels a character: the whole path, and the longer one's further characters.
within() {  # pixels characters
  [ "$1" -ge $((4 * $2)) ] && [ "$1" -le $((10 * $2)) ]
}
within "$short_width" ${#sample} || program_fail "a title of $short_width pixels for ${#sample} characters"
within $((long_width - short_width)) $((${#long} - ${#sample})) ||
  program_fail "the longer path's title is $((long_width - short_width)) pixels wider"

# The alert in the middle, answered; then the good file's window at the first stagger point.
cat >"$work/damaged.script" <<'SCRIPT'
settle
wait 400
settle
shot damaged-alert
probe 470 420 #EDEDED
probe 800 420 #EDEDED
key return
settle
shot damaged-answered
probe 640 420 #4D4D5E 40
probe 300 95 #E4E2DE
probe 88 120 #00FFFF
key ctrl+q
expect-exit 100
SCRIPT
program_run damaged "$work/damaged.script" "$damaged" "$sample"
cmp -s "$damaged" "$work/damaged.copy" || program_fail "the damaged file was changed"
echo "program documents: passed"
