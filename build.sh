#!/usr/bin/env bash
# The project's one entry point:
#   ./build.sh start      set up, build and start the program (any arguments are file paths)
#   ./build.sh test       set up, build and run every test
#   ./build.sh sanitize   the unit tests again under AddressSanitizer and UBSan
#   ./build.sh bench      build and run the benchmarks (arguments go to each benchmark program)
#   ./build.sh fuzz       build the fuzz programs with clang and run each one (FUZZ_SECONDS, 60)
#                         from the seed corpus that `./build.sh test` writes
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
    # The program and what it opens; the tests and benchmarks are not needed to start it.
    cmake --build build -j "$jobs" --target tarvolin tarvolin_data tarvolin_defaults qr_interface_fonts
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
    # The benchmark programs only: the folder also holds CMake's own files.
    # Cases run in random order, so that a change of the machine's load mid-run falls on all alike.
    for b in build/bench/*; do
      if [ -f "$b" ] && [ -x "$b" ]; then "$b" --benchmark_enable_random_interleaving=true "$@"; fi
    done
    ;;
  fuzz)
    scripts/setup
    configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQR_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build-fuzz -j "$jobs"
    seconds=${FUZZ_SECONDS:-60}
    # Programs that read parts load their skins from the data file of the plain build.
    export QR_FUZZ_DATA_FILE=$PWD/build/bin/Tarvolin.dta
    pids=() names=()
    for src in tests/fuzz/*.cpp; do
      [ -e "$src" ] || continue
      name=$(basename "$src" .cpp)
      seeds=build/fuzz-corpus/$name
      if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
        echo "fuzz: no seed corpus in $seeds; run ./build.sh test first" >&2
        exit 1
      fi
      # New inputs go to the work corpus; the seeds stay as the tests wrote them. Inputs that once
      # failed are kept in the repository and run first every time.
      work=build-fuzz/corpus/$name
      mkdir -p "$work" build-fuzz/artifacts
      regressions=()
      [ -d tests/fuzz/regressions/"$name" ] && regressions=(tests/fuzz/regressions/"$name")
      echo "fuzz: $name for ${seconds}s"
      build-fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$name"- \
        "$work" "$seeds" "${regressions[@]}" >build-fuzz/"$name".log 2>&1 &
      pids+=($!) names+=("$name")
    done
    status=0
    for i in "${!pids[@]}"; do
      if wait "${pids[$i]}"; then
        echo "fuzz: ${names[$i]} passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' \
          build-fuzz/"${names[$i]}".log | grep -o '[0-9]*$') runs)"
      else
        echo "fuzz: ${names[$i]} FAILED; end of build-fuzz/${names[$i]}.log:" >&2
        tail -n 60 build-fuzz/"${names[$i]}".log >&2
        status=1
      fi
    done
    exit $status
    ;;
  *)
    echo "usage: $0 start|test|sanitize|bench|fuzz [arguments]" >&2
    exit 2
    ;;
esac
