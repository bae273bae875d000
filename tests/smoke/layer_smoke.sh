#!/usr/bin/env bash
# The layer window on the desktop back end under Xvfb: starts the layer smoke program on SDL,
# photographs the screen with ImageMagick and checks the windoid at its place and the desktop
# around it, then ends the program with q. Skipped (77) when a tool is missing, unless CI=true.
#   layer_smoke.sh PROGRAM DATA-FILE WORK-FOLDER
set -uo pipefail
program=$1
data=$2
work=$3

missing=()
for tool in xvfb-run Xvfb xauth xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
export SMOKE_PROGRAM=$program SMOKE_DATA=$data SMOKE_WORK=$work
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_DATA" "$SMOKE_WORK/ready" >"$SMOKE_WORK/log" 2>"$SMOKE_WORK/errors" &
  pid=$!
  for _ in $(seq 200); do
    [ -e "$SMOKE_WORK/ready" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -e "$SMOKE_WORK/ready" ]; then
    echo "the program did not get ready" >&2
    kill $pid 2>/dev/null
    exit 1
  fi
  timeout 10 xdotool search --sync --onlyvisible --name "Layer smoke" >/dev/null
  sleep 0.5
  import -window root "$SMOKE_WORK/shot.png"
  xdotool type q
  for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 $pid 2>/dev/null; then
    echo "the program did not end on q" >&2
    kill $pid
    exit 1
  fi
  wait $pid
  echo "exit $?" >>"$SMOKE_WORK/log"
'
status=$?
log=$work/log
fail() {
  echo "layer smoke: $*" >&2
  echo "--- program output:" >&2
  cat "$log" "$work/errors" >&2 2>/dev/null
  exit 1
}
[ $status -eq 0 ] || fail "the run under Xvfb failed ($status)"
grep -qx "exit 0" "$log" || fail "the program did not end with status 0"
read -r _ left top right bottom < <(grep '^WINDOID ' "$log") || fail "no windoid place"

probe() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1
}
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
echo "layer smoke: passed"
