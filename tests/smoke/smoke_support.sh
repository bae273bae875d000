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

# How many dark pixels, text's ink, a rectangle of a picture holds.
smoke_dark_pixels() {  # picture WxH+X+Y
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The file differs from its copy: a save has written it.
smoke_file_changed() {  # file copy
  ! cmp -s "$1" "$2"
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
# end is killed (by SIGKILL: one that hangs on its way out would not take SIGTERM) and the run
# fails.
smoke_wait_end() {  # pid log what-should-end-it
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$1" 2>/dev/null; then
    echo "the program did not end on $3" >&2
    kill -KILL "$1"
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

# This file's path, for the shell inside Xvfb to source.
SMOKE_SUPPORT_PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/smoke_support.sh"

# Before Xvfb: checks the tools, makes the work folder afresh and exports what the script run
# inside Xvfb needs ($SMOKE_PROGRAM, $SMOKE_DATA, $SMOKE_WORK, $SMOKE_SUPPORT).
smoke_prepare_layer_program() {  # program data-file work-folder
  smoke_require_tools Xvfb xauth mcookie xdotool import convert
  rm -rf "$3"
  mkdir -p "$3"
  export SMOKE_PROGRAM=$1 SMOKE_DATA=$2 SMOKE_WORK=$3 SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
}

# Before Xvfb, for the real program: checks the tools and exports what the run inside Xvfb
# needs ($SMOKE_PROGRAM, $SMOKE_WORK, $SMOKE_FILE, the file it opens, $SMOKE_SUPPORT) and the
# program's own folders in the work folder. The font cache stays where it was, so that each run
# does not build it again.
smoke_prepare_program() {  # program work-folder file
  smoke_require_tools Xvfb xauth mcookie xdotool import convert
  export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}"
  export HOME="$2" XDG_CONFIG_HOME="$2/config" TARVOLIN_RUNTIME_DIR="$2/runtime"
  export SMOKE_PROGRAM=$1 SMOKE_WORK=$2 SMOKE_FILE=$3 SMOKE_SUPPORT=$SMOKE_SUPPORT_PATH
}

# Inside smoke_xvfb: a client with the cookie gets through to the display.
smoke_x_reached() {
  xdotool getdisplaygeometry >/dev/null 2>&1
}

# Runs the script in a shell on an X server of its own, with this file sourced, and gives its
# status. The server is Xvfb with a 1280 x 800 screen unless other arguments are given, on a
# display number drawn at random far above the ones xvfb-run -a counts up from 99 (which can
# give two runs that start together one number, and then one talks to the other's server). Only
# the cookie made here lets clients in, so a client that gets through has reached this server;
# when none does within 30 s (the server lost the number to another and ended, or does not
# answer), another number is tried. The script finds the server's process id in $SMOKE_SERVER;
# the servers' output goes to $SMOKE_WORK/xvfb.log.
smoke_xvfb() {  # script [server-argument...]
  local script=$1 folder cookie server="" status
  shift
  [ $# -gt 0 ] || set -- -screen 0 1280x800x24
  folder=$(mktemp -d "${TMPDIR:-/tmp}/smoke-x.XXXXXX")
  cookie=$(mcookie)
  touch "$folder/auth"
  local -x XAUTHORITY=$folder/auth DISPLAY
  for _ in 1 2 3 4 5; do
    DISPLAY=":$((1000 + RANDOM % 30000))"
    xauth -q add "$DISPLAY" . "$cookie"
    Xvfb "$DISPLAY" -auth "$folder/auth" -nolisten tcp -noreset "$@" 2>>"$SMOKE_WORK/xvfb.log" &
    server=$!
    for _ in $(seq 300); do
      smoke_x_reached && break 2
      kill -0 $server 2>/dev/null || break
      sleep 0.1
    done
    echo "no client got through to the X server on $DISPLAY" >>"$SMOKE_WORK/xvfb.log"
    kill $server 2>/dev/null
    wait $server
    server=""
  done
  [ -n "$server" ] || smoke_fail_showing "no X server of its own could be started" "$SMOKE_WORK/xvfb.log"
  SMOKE_SERVER=$server bash -c "set -u; source \"\$SMOKE_SUPPORT\"; $script"
  status=$?
  kill $server 2>/dev/null
  wait $server
  rm -rf "$folder"
  return $status
}

# Inside Xvfb: runs the check until it holds, for at most the seconds given. When the time is
# up, or the program ($pid, when set) has ended, it says what did not show, stops the program
# and fails.
smoke_until() {  # seconds what check...
  local seconds=$1 what=$2
  local end=$((SECONDS + seconds)) logs=("$SMOKE_WORK"/*.log "$SMOKE_WORK/log" "$SMOKE_WORK/errors")
  shift 2
  until "$@"; do
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      smoke_fail_showing "the program ended before $what showed" "${logs[@]}"
    fi
    if [ $SECONDS -ge $end ]; then
      echo "$what did not show within $seconds s" >&2
      # The program ends before the X server goes with the shell.
      [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && smoke_wait_end "$pid" /dev/null SIGTERM
      smoke_fail_showing "the program was stopped" "${logs[@]}"
    fi
    sleep 0.05
  done
}

# Inside Xvfb: photographs the screen into $SMOKE_WORK/PICTURE and holds when each point given
# has its colour there.
smoke_screen_shows() {  # picture [x y colour]...
  local picture=$SMOKE_WORK/$1
  shift
  import -window root "$picture" || return 1
  while [ $# -ge 3 ]; do
    [ "$(smoke_probe "$picture" "$1" "$2")" = "$3" ] || return 1
    shift 3
  done
}

# Inside Xvfb: a window of that name is on the screen. xdotool fails when a window it walks
# through goes away meanwhile (the splash), so each try stands alone.
smoke_window_shows() {  # [name]
  xdotool search --onlyvisible --name "${1:-Tarvolin}" >/dev/null 2>&1
}

# Inside Xvfb: the window of that name has the keyboard.
smoke_window_has_focus() {  # name
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qx "$focus"
}

# Inside Xvfb: starts $SMOKE_PROGRAM on SDL with $SMOKE_FILE, its output in
# $SMOKE_WORK/desktop.log, and waits for its window; its process id is left in $pid.
smoke_start_program() {
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_FILE" >"$SMOKE_WORK/desktop.log" 2>&1 &
  pid=$!
  smoke_until 30 "the program's window" smoke_window_shows
}

# Inside Xvfb: starts the program on a resource file, waits until its window shows the file's
# first resource row (the type row selected, the row's size box drawn), double-clicks that row
# at (300, 119) and waits until the screen shows the colour at the point, which only the
# resource's editor gives there. The pictures are opened.png and editor.png.
smoke_open_first_row() {  # x y colour
  smoke_start_program
  smoke_until 60 "the resource window with its first row" smoke_screen_shows opened.png 88 120 '#00FFFF' 220 113 '#999999'
  xdotool mousemove 300 119 click --repeat 2 --delay 80 1
  smoke_until 30 "the editor ($3 at $1, $2)" smoke_screen_shows editor.png "$1" "$2" "$3"
}

# Inside Xvfb: starts $SMOKE_PROGRAM on the desktop back end, its output in $SMOKE_WORK/log and
# errors, and waits until it is ready and its window shows; its process id is left in $pid.
smoke_start_layer_program() {  # window-name
  TARVOLIN_PLATFORM=sdl "$SMOKE_PROGRAM" "$SMOKE_DATA" "$SMOKE_WORK/ready" >"$SMOKE_WORK/log" 2>"$SMOKE_WORK/errors" &
  pid=$!
  smoke_wait_ready $pid "$SMOKE_WORK/ready"
  smoke_until 10 "the window $1" smoke_window_shows "$1"
}

# Inside Xvfb: waits until a line of $SMOKE_WORK/log matches, then until the screen shows each
# colour at its point, and keeps that photograph in $SMOKE_WORK/PICTURE; fails after 30 s.
smoke_shoot_after() {  # log-pattern picture [x y colour]...
  local pattern=$1
  shift
  smoke_until 30 "the program's line '$pattern'" grep -q "$pattern" "$SMOKE_WORK/log"
  smoke_until 30 "the screen of $1" smoke_screen_shows "$@"
}
