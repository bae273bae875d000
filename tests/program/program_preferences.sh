#!/usr/bin/env bash
# The built program's own preferences, headless.
#   program_preferences.sh PROGRAM WORK-FOLDER
# The first run opens the preferences from the application menu, chooses "Keep without asking"
# for an editor's changes, confirms and quits: its preferences file holds the program's five
# values after the framework's, the rule as 2. The second run opens the dialog again and shows
# that choice: the popup's face is the one the first run showed after choosing, not the
# default's. Both runs end with status 0 on Ctrl+Q.
set -uo pipefail
program=$1
work=$2
source "$(dirname "$0")/program_support.sh"
program_prepare
preferences="$work/config/Tarvolin Software/Tarvolin/Tarvolin Preferences"

# The application menu's title and its "Preferences..." item; the dialog's editor-changes popup,
# its second item once open, and OK.
open="click 52 12
settle
click 60 58
settle"
cat >"$work/choose.script" <<SCRIPT
settle
key space
settle
$open
shot preferences-default
probe 480 425 #EDEDED 8
click 700 409
settle
shot preferences-popup
click 670 441
settle
click 672 480
settle
probe 640 380 #4D4D5E 40
$open
shot preferences-chosen
key escape
settle
key ctrl+q
expect-exit 100
SCRIPT
program_run choose "$work/choose.script"
[ -s "$preferences" ] || program_fail "no preferences file"
tail -n 6 "$preferences" | tr -d '\r' | tr '\n' '|' | grep -qx ' TvSt 2| TvSE 2| Mont 65537| AppP 0| AppF 0| }|' ||
  program_fail "the preferences do not end with the program's five values: $(tail -n 6 "$preferences" | tr -d '\r' | tr '\n' '|')"

cat >"$work/again.script" <<SCRIPT
settle
key space
settle
$open
shot preferences-again
key escape
settle
key ctrl+q
expect-exit 100
SCRIPT
program_run again "$work/again.script"

# The popup's face: how many of its pixels differ between two pictures.
face_difference() {  # picture picture
  convert "$work/shots/$1.png" -crop 210x16+598+401 +repage "$work/face-a.png"
  convert "$work/shots/$2.png" -crop 210x16+598+401 +repage "$work/face-b.png"
  compare -metric AE "$work/face-a.png" "$work/face-b.png" null: 2>&1
}
[ "$(face_difference preferences-default preferences-chosen)" -gt 50 ] ||
  program_fail "choosing did not change the popup"
[ "$(face_difference preferences-chosen preferences-again)" = 0 ] ||
  program_fail "the second start does not show the choice"
echo "program preferences: passed"
