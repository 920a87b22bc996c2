#!/usr/bin/env bash
# Compiler launcher of the test command's clang pass (GAME_COMPILE_CHECK):
# that pass only shows that the tree compiles with clang, and nothing it
# builds links or runs. So each compile stops after clang's semantic
# analysis, about a quarter less CPU than generating unoptimised code, and
# leaves an empty object behind for ninja and the archiver. The dependency
# file (-MD) is still written, so ninja rechecks only what changed. The
# precompiled header the checks read (game_check_pch, cmake/GameTargets.cmake)
# is the one compile that must write its output.
set -euo pipefail
out=
dep=
src=
prev=
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then out=$arg; fi
  if [ "$prev" = "-MF" ]; then dep=$arg; fi
  if [ "$prev" = "-c" ]; then src=$arg; fi
  prev=$arg
done
case "$out" in
  *.pch) exec "$@" ;;
esac
# The protocol code protoc generates is its own, not ours (the sanitized
# build compiles it with its warnings off): checking it here cost about a
# twentieth of this pass. Its object and an empty dependency list stand in.
case "$src" in
  */proto_gen/*.pb.cc)
    : > "$out"
    if [ -n "$dep" ]; then printf '%s:\n' "$out" > "$dep"; fi
    exit 0 ;;
esac
"$@" -fsyntax-only
if [ -n "$out" ]; then : > "$out"; fi
