# What the Xvfb smoke scripts share; sourced by them, and inside Xvfb from $SMOKE_SUPPORT.

# Exits 77 (1 under CI=true) when one of the tools is missing.
smoke_require_tools() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "missing: ${missing[*]}" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
}

# The colour of one pixel of a picture, as #RRGGBB.
smoke_probe() {  # picture x y
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1
}

# A light pixel of a picture, as text on the dark menu bar is: its red is high.
smoke_light() {  # picture x y
  local c
  c=$(smoke_probe "$1" "$2" "$3")
  [ $((16#${c:1:2})) -ge 176 ]
}

# How many pixels of a rectangle of a picture have exactly the colour.
smoke_count_colour() {  # picture WxH+X+Y #RRGGBB
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Waits until the program made its ready file; kills it and fails when it ends or takes
# longer than 30 seconds (a loaded machine running the sanitizer build needs that long).
smoke_wait_ready() {  # pid ready-file
  for _ in $(seq 600); do
    [ -e "$2" ] && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  echo "the program did not get ready" >&2
  kill "$1" 2>/dev/null
  exit 1
}

# Inside Xvfb: waits until $SMOKE_WORK/log holds so many lines that match; fails after 30
# seconds.
smoke_wait_for_lines() {  # pattern count
  for _ in $(seq 600); do
    [ "$(grep -c "$1" "$SMOKE_WORK/log")" -ge "$2" ] && return 0
    sleep 0.05
  done
  echo "the program's log has fewer than $2 lines of '$1'" >&2
  exit 1
}

# Waits up to 30 s for the program to end and adds its status to the log; one that does not
# end is killed and the run fails.
smoke_wait_end() {  # pid log what-should-end-it
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$1" 2>/dev/null; then
    echo "the program did not end on $3" >&2
    kill "$1"
    exit 1
  fi
  wait "$1"
  echo "exit $?" >>"$2"
}

smoke_quit_with() {  # pid log key-name xdotool-arguments...
  xdotool "${@:4}"
  smoke_wait_end "$1" "$2" "$3"
}

smoke_quit_with_q() {  # pid log
  smoke_quit_with "$1" "$2" q type q
}

# Says what failed, shows the program's output files and exits 1.
smoke_fail_showing() {  # message file...
  echo "$1" >&2
  shift
  echo "--- program output:" >&2
  cat "$@" >&2 2>/dev/null
  exit 1
}

# The run under Xvfb succeeded and the program ended with status 0 (its log says "exit 0").
smoke_check_run() {  # status log fail-function
  [ "$1" -eq 0 ] || "$3" "the run under Xvfb failed ($1)"
  grep -qx "exit 0" "$2" || "$3" "the program did not end with status 0"
}

# Before Xvfb: checks the tools, makes the work folder afresh and exports what the script run
# inside Xvfb needs ($SMOKE_PROGRAM, $SMOKE_DATA, $SMOKE_WORK, $SMOKE_SUPPORT).
smoke_prepare_layer_program() {  # program data-file work-folder
  smoke_require_tools xvfb-run Xvfb xauth xdotool import convert
  rm -rf "$3"
  mkdir -p "$3"
  export SMOKE_PROGRAM=$1 SMOKE_DATA=$2 SMOKE_WORK=$3
  export SMOKE_SUPPORT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/smoke_support.sh"
}

# Inside Xvfb: starts $SMOKE_PROGRAM on the desktop back end, its output in $SMOKE_WORK/log and
# errors, and waits until it is ready and its window shows; its process id is left in $pid.
smoke_start_layer_program() {  # window-name
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_DATA" "$SMOKE_WORK/ready" >"$SMOKE_WORK/log" 2>"$SMOKE_WORK/errors" &
  pid=$!
  smoke_wait_ready $pid "$SMOKE_WORK/ready"
  timeout 10 xdotool search --sync --onlyvisible --name "$1" >/dev/null
  sleep 0.5
}

# Inside Xvfb: waits up to 5 seconds for a line of $SMOKE_WORK/log that matches, lets the
# screen settle and photographs it.
smoke_shoot_after() {  # log-pattern picture-name
  for _ in $(seq 100); do
    grep -q "$1" "$SMOKE_WORK/log" && break
    sleep 0.05
  done
  sleep 0.5
  import -window root "$SMOKE_WORK/$2"
}
