#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds the fuzz tree with clang (build/fuzz: libraries with libFuzzer's edge
# counters, ASan and UBSan), then runs each target (all of them when none is
# named) for SECONDS (default 60), FUZZ_JOBS (default 3) at a time under nice.
# Each run starts from the target's seed corpus and kept crash inputs and
# grows its own corpus in build/fuzz/fuzz_out/TARGET/corpus, which later runs
# go on from. Prints per target the executions, the edges covered (all, and
# those in the game's libraries rather than the harness) and any crash, leak
# or time-out with the input that caused it. Exits non-zero if one was found.
#
# A crash input becomes a regression case by copying it to
# fuzz/<folder>/regressions/TARGET/ once the reader is fixed; the CTest smoke
# runs replay that folder from then on.
#
# The test command runs it on its clang tree for a few seconds a target
# (FUZZ_BUILD_DIR, already configured there, with FUZZ_OUT_DIR in the
# sanitized build's folder, whose smoke runs replay what it found) with
# FUZZ_BRIEF=1: no dependency check and no second pass for the library
# edges.
set -uo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

SECONDS_PER=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  SECONDS_PER=$1
  shift
fi
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
JOBS=${FUZZ_JOBS:-3}
BUILD_JOBS=${FUZZ_BUILD_JOBS:-4}
OUT=${FUZZ_OUT_DIR:-$BUILD/fuzz_out}
BRIEF=${FUZZ_BRIEF:-0}

if [ "$BRIEF" != 1 ]; then
  ./scripts/install-deps.sh || exit 1
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  # -O1 with line tables: fast enough to fuzz, and crash stacks name lines.
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DGAME_FUZZ=ON -DGAME_WERROR=ON -DGAME_BENCH=OFF >/dev/null || exit 1
fi
nice cmake --build "$BUILD" --target fuzz_all -j "$BUILD_JOBS" || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$BUILD"/fuzz_targets/*.txt; do
    targets+=("$(basename "$f" .txt)")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -f "$BUILD/fuzz_targets/$t.txt" ]; then
    echo "no fuzz target named $t (see $BUILD/fuzz_targets/)" >&2
    exit 2
  fi
done

# Crash stacks with file names and lines.
SYMBOLIZER=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${SYMBOLIZER:+:external_symbolizer_path=$SYMBOLIZER}"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Sums the edges of covered functions that live under src/: the game's own
# code the target reached, as opposed to the harness around it.
library_edges() {
  awk '/^COVERED_FUNC:/ {
         split($5, e, "/"); file = $NF
         if (file ~ /\/src\// && file !~ /^\/usr\//) sum += e[1]
       } END { print sum + 0 }'
}

run_one() {
  local name=$1
  local bin corpus regressions dict
  { read -r bin; read -r corpus; read -r regressions; read -r dict; } < "$BUILD/fuzz_targets/$name.txt"
  local out="$OUT/$name"
  mkdir -p "$out/corpus" "$out/crashes"
  local inputs=("$out/corpus")
  [ -d "$corpus" ] && inputs+=("$corpus")
  [ -d "$regressions" ] && inputs+=("$regressions")
  local args=(-max_total_time="$SECONDS_PER" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$out/crashes/")
  [ -f "$dict" ] && args+=(-dict="$dict")
  nice -n 10 "$bin" "${args[@]}" "${inputs[@]}" > "$out/log" 2>&1
  local rc=$?
  local execs cov crash lib
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/log" | tail -1 | awk '{print $2}')
  cov=$(grep -o 'cov: [0-9]*' "$out/log" | tail -1 | awk '{print $2}')
  crash=$(grep -o "Test unit written to .*" "$out/log" | tail -1 | sed 's/Test unit written to //')
  if [ $rc -eq 0 ] && [ "$BRIEF" = 1 ]; then
    printf '%-28s %10s execs  %6s edges  ok\n' "$name" "${execs:-?}" "${cov:-?}"
  elif [ $rc -eq 0 ]; then
    # One pass over the grown corpus with the covered functions listed.
    lib=$(nice -n 10 "$bin" -runs=0 -print_coverage=1 "${inputs[@]}" 2>&1 | library_edges)
    printf '%-28s %10s execs  %6s edges  %6s in libraries  ok\n' "$name" "${execs:-?}" "${cov:-?}" "$lib"
  else
    local what
    what=$(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-zA-Z-]+|runtime error: .*|ERROR: libFuzzer: [a-z-]+' "$out/log" | head -1)
    printf '%-28s %10s execs  %6s edges  FAILED: %s\n' "$name" "${execs:-?}" "${cov:-?}" "${what:-exit $rc}"
    printf '%-28s input: %s\n%-28s log:   %s\n' "" "${crash:-none saved}" "" "$out/log"
    if [ "$BRIEF" = 1 ]; then tail -n 30 "$out/log"; fi
  fi
  return $rc
}

echo "fuzzing ${#targets[@]} target(s) for ${SECONDS_PER}s each, $JOBS at a time"
failed=0
running=0
status_dir=$(mktemp -d)
trap 'rm -rf "$status_dir"' EXIT
for t in "${targets[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n
    running=$((running - 1))
  fi
  ( run_one "$t" || touch "$status_dir/$t" ) &
  running=$((running + 1))
done
wait
failed=$(find "$status_dir" -type f | wc -l)
if [ "$failed" -gt 0 ]; then
  echo "$failed target(s) failed"
  exit 1
fi
echo "no crash, leak or time-out"
