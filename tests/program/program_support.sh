# What the whole-program scripts share; sourced by them after they set $program and $work.

# Says what failed, shows the runs' logs and exits 1.
program_fail() {  # message
  echo "$(basename "$0" .sh): $*" >&2
  for f in "$work"/*.log; do [ -e "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }; done
  exit 1
}

# Runs the program headless on the script, its own folders in the work folder, pictures in
# $work/shots; fails unless it ends with status 0.
program_run() {  # name script [file...]
  local name=$1 script=$2
  shift 2
  env HOME="$work" XDG_CONFIG_HOME="$work/config" TARVOLIN_RUNTIME_DIR="$work/runtime" \
    TARVOLIN_PLATFORM=headless TARVOLIN_SCRIPT="$script" TARVOLIN_SHOTS="$work/shots" \
    timeout 60 "$program" "$@" >"$work/$name.log" 2>&1
  local status=$?
  [ $status -eq 0 ] || program_fail "the $name run ended with $status"
}

# The compiler's file of a source folder; fails naming what is missing.
program_build() {  # folder file what
  "$compiler" build "$1" "$2" >>"$work/compiler.log" 2>&1 || program_fail "no $3"
}

# The file unpacked into a fresh folder.
program_unpack() {  # file folder
  rm -rf "$2" && mkdir -p "$2"
  "$compiler" unpack "$1" "$2" >>"$work/compiler.log" 2>&1 || program_fail "$1 does not unpack"
}

# The script steps that wait for the first file's window and double-click its first resource
# row, at (300, 119), which opens the resource's editor.
program_open_row='settle
wait 400
settle
click 300 119 2
settle
wait 100
settle'

# A script of those steps followed by the steps on standard input.
program_editor_script() {  # file
  { echo "$program_open_row"; cat; } >"$1"
}

# A fresh work folder with the program's own folders.
program_prepare() {
  rm -rf "$work"
  mkdir -p "$work/config" "$work/runtime" "$work/shots"
  chmod 700 "$work/runtime"
}
