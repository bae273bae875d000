#!/usr/bin/env bash
# The project's one entry point:
#   ./build.sh start      set up, build and start the program (any arguments are file paths)
#   ./build.sh test       set up, build and run every test
#   ./build.sh sanitize   the unit tests again under AddressSanitizer and UBSan
#   ./build.sh bench      build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=${JOBS:-$(nproc)}

configure() {  # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

cmd=${1:-test}; [ $# -gt 0 ] && shift
case "$cmd" in
  start)
    scripts/setup
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs"
    exec build/bin/tarvolin "$@"
    ;;
  test)
    scripts/setup
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs" "$@"
    ;;
  sanitize)
    scripts/setup
    configure build-asan -DCMAKE_BUILD_TYPE=Debug -DQR_SANITIZE=ON
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs" "$@"
    ;;
  bench)
    scripts/setup
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs"
    for b in build/bench/*; do [ -x "$b" ] && "$b" "$@"; done
    ;;
  *)
    echo "usage: $0 start|test|sanitize|bench [arguments]" >&2
    exit 2
    ;;
esac
