#!/usr/bin/env bash
# Every check distance of the rollback self-test over whole matches.
#
#   scripts/synctest-sweep.sh [GAME_BINARY]
#
# Plays, headless and undrawn, each under --synctest D for D from 1 to 8:
# the match input file of docs/battle-runner.md, and CPU-against-CPU matches at every level
# (0 to 4) with the fighters either way round, each as a quick battle and
# as a versus match (--versus: the plates under the gauges show the versus
# records, which the match's end counts), and versus matches of random
# inputs: 192 runs, each to the match's end (the random ones to their
# frame count). SWEEP_JOBS (default 3) run at a time under nice, each in a
# folder of its own under build/synctest-sweep/. Prints one line a run and
# ends non-zero when a run found a mismatch, stopped early or, but for the
# random ones, had no winner. Where the tree built its battle tests too
# (build/release/tests/battle_demo/battle_demo_tests, or the executable
# SWEEP_BATTLE_TESTS names), the training dummy's self-test at every
# distance from 1 to 15 runs last.
# The binary defaults to the Release tree's, build/release as for the
# benchmarks (cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
# && ninja -C build/release vrkgame); a sanitized one works too, some ten
# times slower. CI runs a few of these cases only.
set -uo pipefail
cd "$(dirname "$0")/.."
GAME=$(realpath "${1:-build/release/src/app/vrkgame}")
[ -x "$GAME" ] || { echo "no game binary at $GAME (build the Release tree first)" >&2; exit 2; }
OUT=$PWD/build/synctest-sweep
INPUTS=$PWD/tests/battle/data/match_inputs.txt
rm -rf "$OUT" && mkdir -p "$OUT"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null GAME OUT

{
  for versus in "" "--versus"; do
    tag=${versus:+versus_}
    for d in 1 2 3 4 5 6 7 8; do
      echo "${tag}match_d$d --battle demo_a,demo_b --inputs $INPUTS --synctest $d $versus"
    done
    for level in 0 1 2 3 4; do
      for fighters in demo_a,demo_b demo_b,demo_a; do
        for d in 1 2 3 4 5 6 7 8; do
          echo "${tag}cpu_level${level}_${fighters/,/_}_d$d --battle $fighters --cpu 1,2 --cpu-level $level --synctest $d --frames 30000 $versus"
        done
      done
    done
  done
  for seed in 3 5; do
    for d in 1 2 3 4 5 6 7 8; do
      echo "versus_random${seed}_d$d --battle demo_a,demo_b --random-inputs $seed --synctest $d --frames 6000 --versus"
    done
  done
} | sed 's/ *$//' > "$OUT/runs.txt"
# (xargs -L takes a line that ends in a blank as continued on the next: a
# quick battle's line, whose empty --versus left one, would run as a
# stray switch of the line after it.)

run() {
  local name=$1
  shift
  mkdir -p "$OUT/$name" && cd "$OUT/$name" || return
  nice "$GAME" --runtime-dir . --save . --no-draw "$@" > out.txt 2> err.txt
  local code=$?
  local summary verdict=ok
  summary=$(grep -h '^battle:\|^synctest:' out.txt | tr '\n' ' ')
  if [ $code -ne 0 ] || ! grep -q ' no mismatch' out.txt; then verdict=FAIL; fi
  # Random inputs need not decide the match within their frames.
  if [ "${name#versus_random}" = "$name" ] && grep -q 'winner none' out.txt; then verdict=FAIL; fi
  echo "$verdict $name (exit $code) $summary$(grep -h 'does not match' err.txt | head -1)"
}
export -f run

xargs -P "${SWEEP_JOBS:-3}" -L 1 bash -c 'run "$@"' _ < "$OUT/runs.txt" | tee "$OUT/results.txt"
# A run that never reported is a failure too, not a run fewer.
reported=$(wc -l < "$OUT/results.txt")
planned=$(wc -l < "$OUT/runs.txt")
if [ "$reported" -ne "$planned" ]; then
  echo "FAIL only $reported of the $planned runs reported" | tee -a "$OUT/results.txt"
fi
# The training dummy recorded and played back, at every distance, from the
# battle tests of the binary's tree.
DUMMY_TESTS=${SWEEP_BATTLE_TESTS:-$(dirname "$GAME")/../../tests/battle_demo/battle_demo_tests}
if [ -x "$DUMMY_TESTS" ]; then
  for d in $(seq 1 15); do
    if (cd "$(dirname "$DUMMY_TESTS")" && nice "$DUMMY_TESTS" --gtest_filter="Distances/TrainingDummySelfTest.*/D$d" \
          > "$OUT/dummy_d$d.txt" 2>&1) && grep -q '\[  PASSED  \] 1 test' "$OUT/dummy_d$d.txt"; then
      echo "ok dummy_d$d" | tee -a "$OUT/results.txt"
    else
      echo "FAIL dummy_d$d $(grep -h 'does not match\|Failure' "$OUT/dummy_d$d.txt" | head -1)" | tee -a "$OUT/results.txt"
    fi
  done
else
  echo "(no battle tests at $DUMMY_TESTS: the training dummy's distances are not swept)"
fi
failed=$(grep -c '^FAIL' "$OUT/results.txt")
echo "$(wc -l < "$OUT/results.txt") runs, $failed failed"
[ "$failed" -eq 0 ]
