#!/usr/bin/env bash
# The desktop back end under Xvfb: starts the smoke program on SDL, drives it with xdotool
# (clicks, the wheel, Ctrl+A, a held key that repeats after 250 ms, a held-button drag that the
# program polls until the button comes up, q), photographs the screen
# with ImageMagick and checks what the program received and drew, its dialog and palette above it. Skipped (77) when a tool is
# missing, unless CI=true.
#   platform_smoke.sh PROGRAM WORK-FOLDER
set -uo pipefail
source "$(dirname "$0")/smoke_support.sh"
program=$1
work=$2

smoke_require_tools Xvfb xauth mcookie xdotool import convert

rm -rf "$work"
mkdir -p "$work"
export SMOKE_PROGRAM=$program SMOKE_WORK=$work
export SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
smoke_xvfb '
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_WORK/ready" >"$SMOKE_WORK/log" 2>"$SMOKE_WORK/errors" &
  pid=$!
  smoke_wait_ready $pid "$SMOKE_WORK/ready"
  # The window must be mapped before input can reach it.
  smoke_until 10 "the window Smoke" smoke_window_shows Smoke
  # A second after the program took the first click keeps it out of the double click that
  # follows, however late the program takes it.
  xdotool mousemove 50 60 click 1
  smoke_wait_for_lines "^WM_LBUTTONUP " 1
  sleep 1
  xdotool click --repeat 2 --delay 80 1
  xdotool click 4
  xdotool click 5
  xdotool key ctrl+a
  # A held key: released once the program has seen it repeat.
  xdotool keydown a
  smoke_wait_for_lines "^WM_KEYDOWN 0x0100 65 " 3
  xdotool keyup a
  smoke_wait_for_lines "^WM_CHAR 0x0102 97 " 1
  # A drag in the right half, once the program follows it: held, moved in steps, released where
  # it ends.
  xdotool mousemove 900 400 mousedown 1
  smoke_wait_for_lines "^WM_LBUTTONDOWN " 3
  for step in 1 2 3 4 5; do
    sleep 0.05
    xdotool mousemove $((900 + step * 20)) $((400 + step * 10))
  done
  sleep 0.2
  xdotool mouseup 1
  smoke_wait_for_lines "^DRAG " 1
  # Photographed once the end of the drag is marked.
  for _ in $(seq 120); do
    import -window root "$SMOKE_WORK/shot.png"
    [ "$(smoke_probe "$SMOKE_WORK/shot.png" 1005 455)" = "#000000" ] && break
    sleep 0.25
  done
  smoke_quit_with_q $pid "$SMOKE_WORK/log"
' -screen 0 1280x800x24 -ardelay 250 -arinterval 30
status=$?
log=$work/log
fail() { smoke_fail_showing "smoke: $*" "$log" "$work/errors"; }
smoke_check_run $status "$log" fail

# Clicks: down, up, then the pair of the double click.
buttons=$(grep -E '^WM_LBUTTON(DOWN|UP|DBLCLK) ' "$log" | cut -d' ' -f1 | tr '\n' ' ')
[ "$buttons" = "WM_LBUTTONDOWN WM_LBUTTONUP WM_LBUTTONDOWN WM_LBUTTONUP WM_LBUTTONDBLCLK WM_LBUTTONUP WM_LBUTTONDOWN WM_LBUTTONUP " ] ||
  fail "button messages: $buttons"
# The drag: polled until the button came up, which ends it at its last position; the button-up
# stays queued for the window, after the drag.
[ "$(grep '^DRAG ' "$log")" = "DRAG 1000 450" ] || fail "drag: $(grep '^DRAG ' "$log")"
order=$(grep -E '^(DRAG|WM_LBUTTONUP) ' "$log" | tail -2 | cut -d' ' -f1 | tr '\n' ' ')
[ "$order" = "DRAG WM_LBUTTONUP " ] || fail "drag and button-up: $order"
# The wheel: one notch away from the user, then one toward; the delta is wParam's high word.
wheel=$(grep '^WM_MOUSEWHEEL ' "$log" | cut -d' ' -f3 | while read -r w; do
  d=$(( (w >> 16) & 0xFFFF )); [ $d -ge 32768 ] && d=$((d - 65536)); printf '%d ' $d; done)
[ "$wheel" = "120 -120 " ] || fail "wheel deltas: $wheel"
# Ctrl+A: a key-down of A (0x41) and the character 1.
grep -q '^WM_KEYDOWN 0x0100 65 ' "$log" || fail "no key-down of A"
grep -q '^WM_CHAR 0x0102 1 ' "$log" || fail "no character 1 for Ctrl+A"
# The held key repeats: key-downs of A with bit 30 of lParam set.
repeats=0
while read -r l; do
  (( (l >> 30) & 1 )) && repeats=$((repeats + 1))
done < <(grep '^WM_KEYDOWN 0x0100 65 ' "$log" | cut -d' ' -f4)
[ $repeats -ge 1 ] || fail "no repeated key-down"
grep -q '^WM_CHAR 0x0102 97 ' "$log" || fail "no character a"

# The picture: both halves in their colours, and the mark where the clicks went.
probe() { smoke_probe "$work/shot.png" "$1" "$2"; }
[ "$(probe 20 400)" = "#2060C0" ] || fail "left half: $(probe 20 400)"
[ "$(probe 1200 400)" = "#E0A020" ] || fail "right half: $(probe 1200 400)"
[ "$(probe 55 65)" = "#000000" ] || fail "mark: $(probe 55 65)"
[ "$(probe 45 55)" = "#2060C0" ] || fail "beside the mark: $(probe 45 55)"
[ "$(probe 1005 455)" = "#000000" ] || fail "drag end mark: $(probe 1005 455)"
# The windows it owns stay above it although it was activated (and clicked) after them.
[ "$(probe 850 200)" = "#30A050" ] || fail "dialog: $(probe 850 200)"
[ "$(probe 375 550)" = "#8040A0" ] || fail "palette: $(probe 375 550)"
echo "smoke: passed"
