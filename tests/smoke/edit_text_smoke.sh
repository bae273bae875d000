#!/usr/bin/env bash
# The text field on the desktop back end under Xvfb: xdotool types into the field, a letter
# outside ASCII among the keys, and the field must hold that letter's Windows-1252 byte.
# Skipped (77) when a tool is missing, unless CI=true.
#   edit_text_smoke.sh PROGRAM WORK-FOLDER
set -uo pipefail
program=$1
work=$2

missing=()
for tool in xvfb-run Xvfb xauth xdotool; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
export SMOKE_PROGRAM=$program SMOKE_WORK=$work
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_WORK/ready" >"$SMOKE_WORK/log" 2>"$SMOKE_WORK/errors" &
  pid=$!
  for _ in $(seq 600); do
    [ -e "$SMOKE_WORK/ready" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -e "$SMOKE_WORK/ready" ]; then
    echo "the program did not get ready" >&2
    kill $pid 2>/dev/null
    exit 1
  fi
  timeout 10 xdotool search --sync --onlyvisible --name EditSmoke >/dev/null
  # A click on the window gives it the keyboard.
  xdotool mousemove 300 180 click 1
  sleep 0.3
  xdotool type --delay 60 "aé1"
  sleep 0.3
  xdotool key Escape
  for _ in $(seq 600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 $pid 2>/dev/null; then
    echo "the program did not end on Escape" >&2
    kill $pid
    exit 1
  fi
  wait $pid
  echo "exit $?" >>"$SMOKE_WORK/log"
'
status=$?
log=$work/log
fail() {
  echo "edit text smoke: $*" >&2
  echo "--- program output:" >&2
  cat "$log" "$work/errors" >&2 2>/dev/null
  exit 1
}
[ $status -eq 0 ] || fail "the run under Xvfb failed ($status)"
grep -qx "exit 0" "$log" || fail "the program did not end with status 0"
# a, é as its Windows-1252 byte 0xE9, 1.
grep -qx "TEXT 61 E9 31" "$log" || fail "the field holds: $(grep '^TEXT' "$log")"
