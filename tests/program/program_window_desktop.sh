#!/usr/bin/env bash
# The built program on the desktop back end under Xvfb, started with a resource file on its
# command line: its window comes up at the first stagger point with the first type row selected
# (photographed with import and probed), and Ctrl+Q ends the program with status 0. Skipped (77)
# when a tool is missing, unless CI=true.
#   program_window_desktop.sh PROGRAM COMPILER WORK-FOLDER
set -uo pipefail
program=$1
compiler=$2
work=$3
source "$(dirname "$0")/../smoke/smoke_support.sh"
smoke_require_tools xvfb-run Xvfb xauth xdotool import convert
rm -rf "$work"
mkdir -p "$work/sources" "$work/config" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
fail() {
  echo "program window: $*" >&2
  for f in "$work"/*.log; do [ -e "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }; done
  exit 1
}

cat >"$work/sources/sample.dsrc" <<'SOURCE'
resource 'STR#' 1000 name "Names"
"one"
"two"
resource 'TEXT' 1 name "Note" purgeable
41 42 43
resource 'ICON' 5 protected
00 01
SOURCE
sample="$work/Sample.rsr"
"$compiler" build "$work/sources" "$sample" >"$work/compiler.log" 2>&1 || fail "no sample file"

export SMOKE_PROGRAM=$program SMOKE_WORK=$work SMOKE_FILE=$sample
export SMOKE_SUPPORT="$(cd "$(dirname "$0")/../smoke" && pwd)/smoke_support.sh"
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TARVOLIN_RUNTIME_DIR="$work/runtime"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$SMOKE_SUPPORT"
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_FILE" >"$SMOKE_WORK/run.log" 2>&1 &
  pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name Tarvolin >/dev/null || { echo "no window" >&2; kill $pid; exit 1; }
  # The splash goes first; the document window then shows its first type row selected.
  for _ in $(seq 120); do
    import -window root "$SMOKE_WORK/window.png"
    [ "$(smoke_probe "$SMOKE_WORK/window.png" 88 120)" = "#00FFFF" ] && break
    sleep 0.25
  done
  smoke_quit_with $pid "$SMOKE_WORK/run.log" ctrl+q key ctrl+q
'
status=$?
smoke_check_run $status "$work/run.log" fail
row=$(smoke_probe "$work/window.png" 88 120)
[ "$row" = "#00FFFF" ] || fail "the first type row is $row, not selected"
content=$(smoke_probe "$work/window.png" 300 95)
[ "$content" = "#E4E2DE" ] || fail "the window's content beside the buttons is $content"
echo "program window: passed"
