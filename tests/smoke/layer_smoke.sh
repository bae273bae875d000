#!/usr/bin/env bash
# The layer window on the desktop back end under Xvfb: starts the layer smoke program on SDL,
# photographs the screen with ImageMagick and checks the windoid at its place and the desktop
# around it; then drags the windoid by its title bar with xdotool, photographs it again at its
# new place; double-clicks the grip of the drawer docked at the left, photographs it closed, and
# ends the program with q. Skipped (77) when a tool is missing, unless CI=true.
#   layer_smoke.sh PROGRAM DATA-FILE WORK-FOLDER
set -uo pipefail
source "$(dirname "$0")/smoke_support.sh"
work=$3
smoke_prepare_layer_program "$1" "$2" "$work"
smoke_xvfb '
  smoke_start_layer_program "Layer smoke"
  read -r _ left top right bottom < <(grep "^WINDOID " "$SMOKE_WORK/log")
  read -r _ dleft dtop _ dbottom < <(grep "^DRAWER " "$SMOKE_WORK/log")
  read -r _ gx gy < <(grep "^GRIP " "$SMOKE_WORK/log") || { echo "no grip" >&2; kill $pid; exit 1; }
  # The first drawing: the windoid and the open drawer.
  smoke_shoot_after "^GRIP " shot.png $((left + 2)) $((top + 2)) "#2060C0" $((dleft + 30)) $((dtop + 40)) "#C06020"
  # The drag: press on the title bar; once the drag has begun, move in steps, each one waited
  # for until the windoid follows: its picture, which lets the desktop show through, covers
  # its far corner past where that was.
  followed() {  # x y
    import -window root "$SMOKE_WORK/dragging.png" &&
      [ "$(smoke_probe "$SMOKE_WORK/dragging.png" $1 $2)" != "$(smoke_probe "$SMOKE_WORK/shot.png" $1 $2)" ]
  }
  xdotool mousemove "$gx" "$gy" mousedown 1
  smoke_until 30 "the drag" grep -q "^TRACKING" "$SMOKE_WORK/log"
  for step in 1 2 3 4 5 6; do
    xdotool mousemove "$((gx + step * 25))" "$((gy + step * 15))"
    smoke_until 30 "the windoid at drag step $step" followed $((right - 3 + step * 25)) $((bottom - 3 + step * 15))
  done
  xdotool mouseup 1
  smoke_shoot_after "^MOVED " moved.png $((left + 152)) $((top + 92)) "#2060C0" $((right + 147)) $((bottom + 87)) "#2060C0"
  read -r _ dx dy < <(grep "^DRAWERGRIP " "$SMOKE_WORK/log") || { echo "no drawer grip" >&2; kill $pid; exit 1; }
  xdotool mousemove "$dx" "$dy" click --repeat 2 --delay 60 1
  smoke_shoot_after "^DRAWERSTATE 0 " drawer-closed.png 3 $(((dtop + dbottom) / 2 - 25)) "#8A8A8A"
  smoke_quit_with_q $pid "$SMOKE_WORK/log"
'
status=$?
log=$work/log
fail() { smoke_fail_showing "layer smoke: $*" "$log" "$work/errors"; }
smoke_check_run $status "$log" fail
read -r _ left top right bottom < <(grep '^WINDOID ' "$log") || fail "no windoid place"

probe() { smoke_probe "${shot:-$work/shot.png}" "$1" "$2"; }
luminance() {
  local c=${1#\#}
  echo $(( (16#${c:0:2} + 16#${c:2:2} + 16#${c:4:2}) / 3 ))
}
windoid='#2060C0'
# The windoid's fill inside it, at its corners and its centre.
for point in "$((left + 2)) $((top + 2))" "$(((left + right) / 2)) $(((top + bottom) / 2))" \
             "$((right - 3)) $((bottom - 3))"; do
  read -r x y <<<"$point"
  [ "$(probe "$x" "$y")" = "$windoid" ] || fail "windoid at $x,$y: $(probe "$x" "$y")"
done
# Beside it the desktop: not the windoid, and its gradient darker at the top than one texture
# tile lower down.
beside=$(probe $((right + 40)) $(((top + bottom) / 2)))
[ "$beside" != "$windoid" ] || fail "the desktop beside the windoid has the windoid's colour"
x=$((right + 60))
high=$(luminance "$(probe "$x" 4)")
low=$(luminance "$(probe "$x" $((4 + 5 * 128)))")
[ "$low" -gt $((high + 10)) ] || fail "desktop ramp: top $high, bottom $low"
# Dragged by its title bar 150 right and 90 down: the content is there in the second picture,
# and the desktop where its top-left corner was.
read -r _ mleft mtop mright mbottom < <(grep '^MOVED ' "$log") || fail "the drag did not move the windoid"
[ "$mleft" -eq $((left + 150)) ] && [ "$mtop" -eq $((top + 90)) ] ||
  fail "moved to $mleft,$mtop instead of $((left + 150)),$((top + 90))"
shot=$work/moved.png
for point in "$((mleft + 2)) $((mtop + 2))" "$(((mleft + mright) / 2)) $(((mtop + mbottom) / 2))" \
             "$((mright - 3)) $((mbottom - 3))"; do
  read -r x y <<<"$point"
  [ "$(probe "$x" "$y")" = "$windoid" ] || fail "moved windoid at $x,$y: $(probe "$x" "$y")"
done
[ "$(probe $((left + 2)) $((top + 2)))" != "$windoid" ] || fail "the windoid is still at its old place"
# The drawer docked open at the left shows its colour and its grip in the first picture; after
# the double click on the grip it is closed: the desktop where its content was, the tab at the
# left edge.
read -r _ dleft dtop dright dbottom < <(grep '^DRAWER ' "$log") || fail "no drawer place"
read -r _ gx gy < <(grep '^DRAWERGRIP ' "$log") || fail "no drawer grip"
drawer='#C06020'
shot=$work/shot.png
[ "$dleft" -eq 0 ] && [ "$((dright - dleft))" -eq 120 ] || fail "drawer at $dleft..$dright instead of open at the left"
middle=$(((dtop + dbottom) / 2))
[ "$(probe $((dleft + 30)) $((dtop + 40)))" = "$drawer" ] || fail "open drawer: $(probe $((dleft + 30)) $((dtop + 40)))"
[ "$(probe "$((gx - 2))" "$((gy - 15))")" = '#B0B0B0' ] || fail "the grip: $(probe "$((gx - 2))" "$((gy - 15))")"
grep -q '^DRAWERSTATE 0 ' "$log" || fail "the double click on the grip did not close the drawer"
shot=$work/drawer-closed.png
[ "$(probe $((dleft + 30)) $((dtop + 40)))" != "$drawer" ] || fail "the closed drawer still shows its content"
[ "$(probe 3 "$((middle - 25))")" = '#8A8A8A' ] || fail "the tab of the closed drawer: $(probe 3 "$((middle - 25))")"
echo "layer smoke: passed"
