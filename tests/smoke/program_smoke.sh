#!/usr/bin/env bash
# The real program, started as a user would.
#   program_smoke.sh headless PROGRAM WORK-FOLDER
#     A script sees the splash in the middle (#2C3B50), waits until it has closed, photographs
#     the empty desktop of the layer window (the default preferences' tinted gradient, #4D4D5E in
#     the middle) below the menu bar (the stem of the first title's "T" at 29,14) and quits with
#     Ctrl+Q: status 0. The first run makes
#     the user's folders and writes the preferences at the quit; the second reads them instead
#     of the defaults. Without its data file, and on the desktop back end without a display, it
#     says why and ends with 1.
#   program_smoke.sh desktop PROGRAM WORK-FOLDER
#     Under Xvfb on SDL: the window "Tarvolin" covers the whole screen and is photographed with
#     the same desktop and the menu bar's first title; a click on the Tools title opens its menu
#     and the application menu's "Preferences..." the preferences dialog (both photographed);
#     SIGTERM and Ctrl+Q each end it with 0. Skipped (77) when a tool is
#     missing, unless CI=true.
#   program_smoke.sh alert PROGRAM WORK-FOLDER
#     Under Xvfb on SDL, started with a damaged resource file: the error alert comes up in
#     the middle of the screen (its background #EDEDED), Return through xdotool answers it, the
#     desktop shows there again and Ctrl+Q ends the program with 0.
#   program_smoke.sh display-lost PROGRAM WORK-FOLDER
#     On SDL under an X server of its own that ends once the window shows: the program says the
#     display is lost and ends with 1 within 30 seconds, without a sanitizer's report.
set -uo pipefail
source "$(dirname "$0")/smoke_support.sh"
mode=$1
program=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "program smoke: $*" >&2
  for f in "$work"/*.log; do [ -e "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }; done
  exit 1
}

# The user's folders lie in the work folder; the font cache stays where it was, so that the
# program does not wait for fontconfig to build a new one.
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TARVOLIN_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$TARVOLIN_RUNTIME_DIR"
chmod 700 "$TARVOLIN_RUNTIME_DIR"

if [ "$mode" = headless ]; then
  support="$XDG_CONFIG_HOME/Tarvolin Software"
  preferences="$support/Tarvolin/Tarvolin Preferences"
  cat >"$work/quit.script" <<'SCRIPT'
settle
probe 640 400 #2C3B50
wait 400
settle
shot frame
probe 640 400 #4D4D5E
probe 29 14 #D1D1D6 24
key ctrl+q
expect-exit 100
SCRIPT
  TARVOLIN_PLATFORM=headless TARVOLIN_SCRIPT="$work/quit.script" TARVOLIN_SHOTS="$work" \
    timeout 60 "$program" >"$work/run.log" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "the scripted run ended with $status"
  [ -s "$work/frame.png" ] || fail "no picture of the frame"
  [ -s "$preferences" ] || fail "the first run wrote no preferences"
  [ "$(stat -c %a "$support")" = 700 ] || fail "the support folder is open to others"
  [ "$(stat -c %a "$support/Tarvolin")" = 700 ] || fail "the preferences folder is open to others"
  grep -q $'^MApP {\r$' "$preferences" || fail "the preferences hold no 'MApP' record"

  # A flag only a read file can carry over: a copy of the defaults would clear it again.
  sed -i 's/^ QTsk 0\r$/ QTsk 1\r/' "$preferences"
  grep -q $'^ QTsk 1\r$' "$preferences" || fail "the preferences hold no 'QTsk'"
  TARVOLIN_PLATFORM=headless TARVOLIN_SCRIPT="$work/quit.script" TARVOLIN_SHOTS="$work" \
    timeout 60 "$program" >"$work/again.log" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "the second run ended with $status"
  grep -q $'^ QTsk 1\r$' "$preferences" || fail "the second run did not keep the preferences it read"
  [ ! -e "$preferences.bad" ] || fail "the second run took its preferences for damaged"

  mkdir -p "$work/alone"
  cp "$program" "$work/alone/"
  TARVOLIN_PLATFORM=headless TARVOLIN_SCRIPT="$work/quit.script" \
    timeout 60 "$work/alone/$(basename "$program")" >"$work/alone.log" 2>&1
  status=$?
  [ $status -eq 1 ] || fail "without its data file the program ended with $status"
  grep -q "the start-up failed at the data file" "$work/alone.log" || fail "no reason given without the data file"

  env -u DISPLAY -u WAYLAND_DISPLAY TARVOLIN_PLATFORM=sdl timeout 60 "$program" >"$work/nodisplay.log" 2>&1
  status=$?
  [ $status -eq 1 ] || fail "without a display the program ended with $status"
  grep -q "the desktop cannot be shown" "$work/nodisplay.log" || fail "no reason given without a display"
  echo "program smoke: headless passed"
  exit 0
fi

if [ "$mode" = display-lost ]; then
  smoke_require_tools Xvfb xauth mcookie xdotool
  export SMOKE_PROGRAM=$program SMOKE_WORK=$work SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
  smoke_xvfb '
    TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" >"$SMOKE_WORK/desktop.log" 2>&1 &
    pid=$!
    smoke_until 30 "the program'"'"'s window" smoke_window_shows
    kill $SMOKE_SERVER
    smoke_wait_end $pid "$SMOKE_WORK/lost.status" "the lost display"
  '
  [ $? -eq 0 ] || fail "the run without its display failed"
  grep -qx "exit 1" "$work/lost.status" || fail "after the display went: $(cat "$work/lost.status")"
  grep -q "the connection to the display is lost" "$work/desktop.log" || fail "no word of the lost display"
  ! grep -q "Sanitizer" "$work/desktop.log" || fail "a sanitizer's report after the display went"
  echo "program smoke: display-lost passed"
  exit 0
fi

smoke_require_tools Xvfb xauth mcookie xdotool import convert

# The middle of the screen, and the alert's background colour.
export SMOKE_ALERT_AREA=360x120+460+340 SMOKE_ALERT_COLOUR='#EDEDED'
alert_pixels() {  # picture: how many pixels of the alert's background the middle holds
  smoke_count_colour "$1" "$SMOKE_ALERT_AREA" "$SMOKE_ALERT_COLOUR"
}

if [ "$mode" = alert ]; then
  printf 'not a resource file' >"$work/unreadable.rsr"
  export SMOKE_PROGRAM=$program SMOKE_WORK=$work
  export SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
  smoke_xvfb '
    alert_pixels() { smoke_count_colour "$1" "$SMOKE_ALERT_AREA" "$SMOKE_ALERT_COLOUR"; }
    TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_WORK/unreadable.rsr" >"$SMOKE_WORK/alert.log" 2>&1 &
    pid=$!
    smoke_until 30 "the program'"'"'s window" smoke_window_shows
    # The alert comes once the splash has gone and the file failed to open.
    alert_up() { import -window root "$SMOKE_WORK/alert.png" && [ "$(alert_pixels "$SMOKE_WORK/alert.png")" -gt 10000 ]; }
    alert_gone() { import -window root "$SMOKE_WORK/answered.png" && [ "$(alert_pixels "$SMOKE_WORK/answered.png")" -lt 100 ]; }
    smoke_until 60 "the alert in the middle of the screen" alert_up
    xdotool key Return
    smoke_until 30 "the desktop after Return answered the alert" alert_gone
    smoke_quit_with $pid "$SMOKE_WORK/alert.status" ctrl+q key ctrl+q
  '
  status=$?
  [ $status -eq 0 ] || fail "the run under Xvfb failed ($status)"
  grep -qx "exit 0" "$work/alert.status" || fail "after the alert: $(cat "$work/alert.status")"
  echo "program smoke: alert passed"
  exit 0
fi

export SMOKE_PROGRAM=$program SMOKE_WORK=$work
export SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
# Each step waits for what the one before it shows, not for a time.
smoke_xvfb '
  # Starts the program, waits for its window; the pid is in $pid.
  start() {
    TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" >"$SMOKE_WORK/$1.log" 2>&1 &
    pid=$!
    smoke_until 30 "the program'"'"'s window ($1)" smoke_window_shows
  }
  # Waits for the end of $pid and writes its status.
  finish() {
    smoke_wait_end $pid "$SMOKE_WORK/$1.status" "$1"
  }
  # Photographs the screen as NAME.png until the check holds of it, for up to 30 seconds; the
  # checks after the run say what is wrong when it never does.
  shoot_until() {  # name check
    for _ in $(seq 120); do
      import -window root "$SMOKE_WORK/$1.png"
      "$2" "$SMOKE_WORK/$1.png" && return 0
      sleep 0.25
    done
  }
  # The first paint may come a while after the window, the splash covers the middle for its
  # first 360 ticks, and the bar is filled after the start: the program takes keys once the
  # desktop and the first title show.
  desktop_up() { [ "$(smoke_probe "$1" 640 400)" = "#4D4D5E" ] && smoke_light "$1" 29 14; }
  tools_open() { smoke_light "$1" 300 41; }
  tools_closed() { ! smoke_light "$1" 300 41; }
  application_menu_open() { [ "$(smoke_probe "$1" 60 58)" != "$(smoke_probe "$SMOKE_WORK/key.png" 60 58)" ]; }
  preferences_up() { [ "$(smoke_probe "$1" 480 425)" = "#EDEDED" ]; }
  preferences_gone() { ! preferences_up "$1"; }
  start term
  shoot_until desktop desktop_up
  kill -TERM $pid
  finish term
  start key
  shoot_until key desktop_up
  xdotool search --onlyvisible --name Tarvolin getwindowgeometry --shell >"$SMOKE_WORK/geometry"
  xdotool mousemove 222 12 click 1
  shoot_until tools-menu tools_open
  xdotool key Escape
  shoot_until tools-closed tools_closed
  xdotool mousemove 52 12 click 1
  shoot_until application-menu application_menu_open
  xdotool mousemove 60 58 click 1
  shoot_until preferences preferences_up
  xdotool key Escape
  shoot_until preferences-closed preferences_gone
  xdotool key ctrl+q
  finish key
'
status=$?
[ $status -eq 0 ] || fail "the run under Xvfb failed ($status)"
grep -qx "exit 0" "$work/term.status" || fail "SIGTERM: $(cat "$work/term.status")"
grep -qx "exit 0" "$work/key.status" || fail "Ctrl+Q: $(cat "$work/key.status")"
colour=$(smoke_probe "$work/desktop.png" 640 400)
[ "$colour" = "#4D4D5E" ] || fail "the desktop is $colour"
grep -qx "WIDTH=1280" "$work/geometry" && grep -qx "HEIGHT=800" "$work/geometry" ||
  fail "the window does not cover the screen: $(tr '\n' ' ' <"$work/geometry")"
# Light text on the dark bar: the first title's "T", the bar beside the titles, a row of the
# Tools menu.
smoke_light "$work/desktop.png" 29 14 || fail "no first title in the menu bar: $(smoke_probe "$work/desktop.png" 29 14)"
! smoke_light "$work/desktop.png" 800 14 || fail "the menu bar is not drawn: $(smoke_probe "$work/desktop.png" 800 14)"
smoke_light "$work/tools-menu.png" 300 41 || fail "the Tools menu did not open: $(smoke_probe "$work/tools-menu.png" 300 41)"
# The preferences dialog in the middle, its background between the labels.
colour=$(smoke_probe "$work/preferences.png" 480 425)
[ "$colour" = "#EDEDED" ] || fail "no preferences dialog: $colour"
echo "program smoke: desktop passed"
