#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer and
# warnings as errors, then runs every test (unit, conformance, end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
# CI's budget is CPU time (its runner may have two cores): every run ends by
# printing what it cost, build and tests together, pass or fail.
report_cpu_time() {
  # `times` must run in this shell, not in a pipeline's subshell, to see the
  # children it waited for.
  local t
  t=$(mktemp)
  times > "$t"
  tail -n 1 "$t" | awk '{
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    user = u[1] + u[2] / 60; sys = s[1] + s[2] / 60
    printf "CPU time of the test command: %.1f min (user %.1f + system %.1f)\n", user + sys, user, sys }'
  rm -f "$t"
}
trap report_cpu_time EXIT
# Let clones in other folders share one compiler cache. The test code
# compiles over a precompiled header (cmake/GameTargets.cmake), and ccache
# caches a compile that uses one only with this sloppiness (its manual's
# PRECOMPILED HEADERS): our header is GoogleTest and the standard library,
# which use neither __TIME__ nor our #defines.
# Depend mode keys the cache on the compiler's own dependency list (-MD),
# so a miss (a cold cache: every compile of a fresh CI machine) no longer
# runs the preprocessor once more first, about half a CPU-second a file.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_DEPEND=true
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/test}
# AddressSanitizer holds freed memory back (its quarantine) to catch use
# after free. Its default 256 MB means that allocation-heavy code (Mesa's
# shader compiler at every GL start-up, the script VM) keeps touching fresh
# pages: a 16 MB quarantine still catches a use soon after the free, at a
# third less CPU for the test runs. The build's data tools run sanitized too.
# The leak check's tracer reads each thread's dynamic TLS blocks from what
# it saw through __tls_get_addr; with this glibc it now and then takes a
# stale entry (a block of a library loaded and unloaded, e.g. a GL driver's
# helpers) and crashes at exit of a test that passed, always in the same
# shard of a given build. Not intercepting it drops those blocks as roots
# of the leak scan: a leak is still found, a false report at worst.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
# Every benchmark links here too, so one that stops linking fails the
# command; none runs (benchmarks are timed in Release, docs/testing.md).
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAME_SANITIZE=ON -DGAME_WERROR=ON -DGAME_BENCH=ON >/dev/null
fi
cmake --build "$BUILD"
# The tree must keep building with clang too: its libraries, fuzz harnesses
# and benchmarks compile in a second folder, without sanitizers, up to the
# end of clang's checks (GAME_COMPILE_CHECK: no code is generated). There
# library files compile eight to a unit, half the other builds' units, so a
# file that leans on another's include or `using namespace` in the sanitized
# build's unity units mostly fails here (cmake/GameTargets.cmake).
CLANG_BUILD=${CLANG_BUILD_DIR:-build/clang}
if ! grep -qs '^GAME_FUZZ:BOOL=OFF' "$CLANG_BUILD/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S . -B "$CLANG_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
    -DGAME_WERROR=ON -DGAME_BENCH=ON -DGAME_COMPILE_CHECK=ON -DGAME_FUZZ=OFF >/dev/null
fi
cmake --build "$CLANG_BUILD" --target game_libraries fuzz_objects bench_objects
# Every fuzz target searches for two seconds (FUZZ_SECONDS) from its corpus
# and kept crash inputs (scripts/fuzz.sh): a crash, a failed check of the
# harness or a time-out found there fails the command. Its programs build in
# a third folder: clang, unoptimised, with libFuzzer's edge counters and no
# sanitizers (the counters cost a compile about half again, the sanitizers
# more than twice that), in unity units, its libraries over the clang
# pass's precompiled header of the standard library, and only what the fuzz
# targets link. Generating code for every file alone there cost more than
# the rest of the clang pass together. The inputs the searches found go
# where the sanitized build's smoke runs replay them
# (cmake/GameTargets.cmake), which hold them to AddressSanitizer,
# UndefinedBehaviorSanitizer and the leak check.
FUZZ_CI_BUILD=${FUZZ_CI_BUILD_DIR:-build/fuzz-ci}
if [ ! -f "$FUZZ_CI_BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_CI_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
    -DGAME_WERROR=ON -DGAME_BENCH=OFF -DGAME_FUZZ=ON -DGAME_FUZZ_SANITIZE=OFF >/dev/null
fi
cmake --build "$FUZZ_CI_BUILD" --target fuzz_all
fuzz_failed=0
FUZZ_BUILD_DIR="$FUZZ_CI_BUILD" FUZZ_OUT_DIR="$BUILD/fuzz_out" FUZZ_JOBS="$(nproc)" FUZZ_BRIEF=1 \
  ./scripts/fuzz.sh "${FUZZ_SECONDS:-2}" || fuzz_failed=1
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
# Mesa's software rasteriser renders on the calling thread: its worker threads
# can be mid-exit when LeakSanitizer stops the world at process end, which
# crashes the leak checker (not the test) now and then. Its shader cache
# lives in the build folder: every GL start-up compiles the same shaders, a
# few CPU-seconds each under the sanitizers, which the first one leaves there
# for the rest (the cache's writer thread is joined at exit, before the leak
# check).
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DIR="$(cd "$BUILD" && pwd)/mesa-shader-cache" mesa_glthread=false
# The suppressions name modules, which need no symbols, and looking symbols
# up costs: without it a battle run of the game with a GL start-up took about
# 0.7 CPU-seconds less (the mean of 7 runs side by side). So the runs report addresses only (module + offset; a real leak is
# still found and fails its test), and a test that still fails is run once
# more at the end with symbols, for a readable report.
LSAN_SUPPRESS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS="$LSAN_SUPPRESS:symbolize=0"
# A failed test runs up to twice more: under heavy load LeakSanitizer's own
# tracer now and then dies at exit of a GL test, after the test passed, and
# on a loaded machine it has done so twice in a row. A real fault fails
# every run.
if ! ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:3; then
  echo "Running the failed tests again with symbols:"
  LSAN_OPTIONS="$LSAN_SUPPRESS" ctest --test-dir "$BUILD" --rerun-failed --output-on-failure --timeout 600 || true
  exit 1
fi
if [ "$fuzz_failed" -ne 0 ]; then
  echo "The fuzz search found a fault (above, after the fuzz build)."
  exit 1
fi
