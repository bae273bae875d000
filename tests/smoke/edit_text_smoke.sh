#!/usr/bin/env bash
# The text field on the desktop back end under Xvfb: xdotool types into the field, a letter
# outside ASCII among the keys, and the field must hold that letter's Windows-1252 byte.
# Skipped (77) when a tool is missing, unless CI=true.
#   edit_text_smoke.sh PROGRAM WORK-FOLDER
set -uo pipefail
source "$(dirname "$0")/smoke_support.sh"
program=$1
work=$2

smoke_require_tools Xvfb xauth mcookie xdotool setxkbmap

rm -rf "$work"
mkdir -p "$work"
export SMOKE_PROGRAM=$program SMOKE_WORK=$work
export SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
smoke_xvfb '
  # A layout that holds the letter, so that xdotool need not map a key for it while typing: a
  # program slow to read the key (a loaded machine, the sanitizers) met that key unmapped again.
  setxkbmap -layout fr
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_WORK/ready" >"$SMOKE_WORK/log" 2>"$SMOKE_WORK/errors" &
  pid=$!
  smoke_wait_ready $pid "$SMOKE_WORK/ready"
  smoke_until 10 "the window EditSmoke" smoke_window_shows EditSmoke
  # A click on the window gives it the keyboard.
  xdotool mousemove 300 180 click 1
  smoke_until 10 "the keyboard on the window EditSmoke" smoke_window_has_focus EditSmoke
  xdotool type --delay 60 "aé1"
  # Each key is read by the program before Escape ends it.
  smoke_until 10 "the typed text in the field" grep -qx "FIELD 61 E9 31" "$SMOKE_WORK/log"
  smoke_quit_with $pid "$SMOKE_WORK/log" Escape key Escape
' -screen 0 1024x768x24
status=$?
log=$work/log
fail() { smoke_fail_showing "edit text smoke: $*" "$log" "$work/errors"; }
smoke_check_run $status "$log" fail
# a, é as its Windows-1252 byte 0xE9, 1.
grep -qx "TEXT 61 E9 31" "$log" || fail "the field holds: $(grep '^TEXT' "$log")"
