#!/usr/bin/env bash
# The built program running its two batch commands from the Tools menu, headless, with the
# folders answered by the script.
#   program_batch.sh PROGRAM COMPILER WORK-FOLDER
# "Update Localization..." with four folders writes the localized file and report.txt into the
# output folder: the unchanged text keeps its translation, the changed one takes the new English
# text and is listed. With one chooser cancelled it writes nothing. "Re-save Components..." with
# one folder stamps the interface version into the component record and ends with one alert,
# which Return answers. Every run ends with status 0 on Ctrl+Q; the inputs stay as they were.
set -uo pipefail
program=$1
compiler=$2
work=$3
source "$(dirname "$0")/program_support.sh"
program_prepare

# Builds a resource file from the source text on standard input.
build() {  # name file
  mkdir -p "$work/sources/$1" "$(dirname "$2")"
  cat >"$work/sources/$1/$1.dsrc"
  program_build "$work/sources/$1" "$2" "file $2"
}
# The listing line of one resource: type, id, attributes, size and digest.
entry() {  # file "'TYPE' ID"
  "$compiler" list "$1" | grep "^$2 " | cut -d' ' -f1-5
}

build en-old "$work/en-old/sub/texts.rsr" <<'SOURCE'
resource 'STR#' 1000
"Hello"
resource 'STR#' 1001
"Old words"
SOURCE
build en-new "$work/en-new/sub/texts.rsr" <<'SOURCE'
resource 'STR#' 1000
"Hello"
resource 'STR#' 1001
"New words"
SOURCE
build fr-old "$work/fr-old/sub/texts.rsr" <<'SOURCE'
resource 'STR#' 1000
"Bonjour"
resource 'STR#' 1001
"Vieux mots"
SOURCE
mkdir -p "$work/out" "$work/out-cancelled"

# A component record of 432 bytes whose last word is the interface version.
component() {  # version-byte
  echo "resource 'COMP' 128 hex"
  for _ in $(seq 12); do printf '00 %.0s' $(seq 36); echo; done | sed '$ s/00 00 00 00 $//'
  echo "00 00 00 $1"
}
component 64 | build components "$work/components/part.rsr"
component 66 | build expected "$work/expected.rsr"
snapshot() {
  find "$work/en-old" "$work/en-new" "$work/fr-old" -type f -exec sha256sum {} + | sort
}
inputs=$(snapshot)


# The Tools title, and its two items below it.
tools="click 222 12"
resave="click 260 34"
localize="click 260 48"

cat >"$work/localize.script" <<SCRIPT
settle
key space
settle
answer folder $work/en-old
answer folder $work/en-new
answer folder $work/fr-old
answer folder $work/out
$tools
settle
shot tools-menu
probe 300 41 #EDEDED 16
$localize
settle
key ctrl+q
expect-exit 100
SCRIPT
program_run localize "$work/localize.script"
output="$work/out/sub/texts.rsr"
[ -s "$output" ] || program_fail "no localized file"
[ -s "$work/out/report.txt" ] || program_fail "no report"
[ "$(entry "$output" "'STR#' 1000")" = "$(entry "$work/fr-old/sub/texts.rsr" "'STR#' 1000")" ] ||
  program_fail "the unchanged text lost its translation"
[ "$(entry "$output" "'STR#' 1001")" = "$(entry "$work/en-new/sub/texts.rsr" "'STR#' 1001")" ] ||
  program_fail "the changed text is not the new English one"
grep -q "RELOCALIZE" "$work/out/report.txt" || program_fail "the report lists nothing to translate again"
grep -q "sub/texts.rsr" "$work/out/report.txt" || program_fail "the report names no file"

cat >"$work/cancelled.script" <<SCRIPT
settle
key space
settle
answer folder $work/en-old
answer cancel
answer folder $work/fr-old
answer folder $work/out-cancelled
$tools
settle
$localize
settle
probe 640 400 #4D4D5E 40
key ctrl+q
expect-exit 100
SCRIPT
program_run cancelled "$work/cancelled.script"
[ -z "$(ls -A "$work/out-cancelled")" ] || program_fail "a cancelled chooser still wrote $(ls -A "$work/out-cancelled")"

cat >"$work/resave.script" <<SCRIPT
settle
key space
settle
answer folder $work/components
$tools
settle
$resave
settle
shot resave-alert
probe 640 400 #EDEDED 8
key return
settle
probe 640 400 #4D4D5E 40
key ctrl+q
expect-exit 100
SCRIPT
program_run resave "$work/resave.script"
[ "$(entry "$work/components/part.rsr" "'COMP' 128")" = "$(entry "$work/expected.rsr" "'COMP' 128")" ] ||
  program_fail "the component record does not carry the current version: $(entry "$work/components/part.rsr" "'COMP' 128")"

[ "$(snapshot)" = "$inputs" ] || program_fail "an input changed"
echo "program batch: passed"
