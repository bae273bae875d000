#!/usr/bin/env bash
# The menu bar on the desktop back end under Xvfb: starts the menu bar smoke program on SDL,
# clicks its second title with xdotool, photographs the screen with ImageMagick and checks the
# title's popup at its place; then presses Escape, photographs again and checks that the popup
# is gone, and ends the program with q. Skipped (77) when a tool is missing, unless CI=true.
#   menu_bar_smoke.sh PROGRAM DATA-FILE WORK-FOLDER
set -uo pipefail
source "$(dirname "$0")/smoke_support.sh"
work=$3
smoke_prepare_layer_program "$1" "$2" "$work"
smoke_xvfb '
  smoke_start_layer_program "Menu bar smoke"
  read -r _ left top right bottom < <(grep "^TITLE " "$SMOKE_WORK/log") || { echo "no title" >&2; kill $pid; exit 1; }
  # The first drawing: the menu bar at its left end.
  smoke_shoot_after "^TITLE " before.png 2 12 "#AAAAAA"
  xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
  smoke_until 30 "the line POPUP" grep -q "^POPUP " "$SMOKE_WORK/log"
  read -r _ left top right bottom < <(grep "^POPUP " "$SMOKE_WORK/log")
  x=$((left + 2))
  y=$(((top + bottom) / 2))
  # The popup panel beside its rows; after Escape the desktop as it was before.
  smoke_until 30 "the open popup" smoke_screen_shows open.png $x $y "#E6E6E6"
  xdotool key Escape
  smoke_shoot_after "^CLOSED" closed.png $x $y "$(smoke_probe "$SMOKE_WORK/before.png" $x $y)"
  smoke_quit_with_q $pid "$SMOKE_WORK/log"
'
status=$?
log=$work/log
fail() { smoke_fail_showing "menu bar smoke: $*" "$log" "$work/errors"; }
smoke_check_run $status "$log" fail
read -r _ tleft ttop tright tbottom < <(grep '^TITLE ' "$log") || fail "no title place"
read -r _ left top right bottom < <(grep '^POPUP ' "$log") || fail "the click opened no popup"
grep -q '^CLOSED' "$log" || fail "Escape did not close the popup"
[ "$top" -ge $((tbottom - 4)) ] && [ "$left" -ge $((tleft - 10)) ] || fail "the popup at $left,$top is not below its title"

luminance() {
  local c=${1#\#}
  echo $(( (16#${c:0:2} + 16#${c:2:2} + 16#${c:4:2}) / 3 ))
}
# The popup's light panel beside its rows, where the desktop was dark before and is again.
x=$((left + 2))
y=$(((top + bottom) / 2))
before=$(luminance "$(smoke_probe "$work/before.png" $x $y)")
open=$(luminance "$(smoke_probe "$work/open.png" $x $y)")
closed=$(luminance "$(smoke_probe "$work/closed.png" $x $y)")
[ "$open" -gt 200 ] || fail "no popup panel at $x,$y: luminance $open"
[ "$before" -lt 150 ] && [ "$closed" -lt 150 ] || fail "the desktop at $x,$y: before $before, after Escape $closed"
echo "menu bar smoke: passed"
